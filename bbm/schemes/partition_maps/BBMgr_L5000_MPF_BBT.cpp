#include "BBMgr_L5000_MPF_BBT.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define L5000_FILE "BBMgr_L5000_MPF_BBT"

BB_SCHEME_UNIT(BBMgr_L5000_MPF_BBT, "L5000 Multiple Partition style", 0x75, "..\\BBMgr_L5000_MPF_BBT");

const qmp::Rules BBMgr_L5000_MPF_BBT::kRules = {"SMP", qmp::kSlots, true, true,
                                                "Not enough blocks in partition %d on SKT %d \n"};

namespace {
#define SMP(f)                                                                                                  \
  {                                                                                                             \
    "SMP Partition 1 " f, "SMP Partition 2 " f, "SMP Partition 3 " f, "SMP Partition 4 " f,                     \
        "SMP Partition 5 " f, "SMP Partition 6 " f, "SMP Partition 7 " f, "SMP Partition 8 " f,                 \
        "SMP Partition 9 " f, "SMP Partition 10 " f, "SMP Partition 11 " f, "SMP Partition 12 " f,              \
        "SMP Partition 13 " f, "SMP Partition 14 " f, "SMP Partition 15 " f, "SMP Partition 16 " f              \
  }
const char* const kStart[qmp::kSlots] = SMP("Start");
const char* const kEnd[qmp::kSlots] = SMP("End");
const char* const kLength[qmp::kSlots] = SMP("Length");
#undef SMP
const u8 kSignature[4] = {0xBB, 0xBB, 0xAC, 0xAC};
const u8 kTailCode[7] = {0x80, 0x1E, 0x86, 0xEC, 0x1F, 0x84, 0x90};
const u32 kSecondSignatureAt = 2084;
const u32 kTailCodeAt = 2105;
}  // namespace

BBMgr_L5000_MPF_BBT::BBMgr_L5000_MPF_BBT(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      QMP_MEMBERS_INIT,
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName(),
      m_pFirstPage(nullptr),
      m_pSecondPage() {
  dbgprintf("BBMgr_L5000_MPF_BBT: ctor\n");
}

BBMgr_L5000_MPF_BBT::~BBMgr_L5000_MPF_BBT() {
  dbgprintf("BBMgr_L5000_MPF_BBT: dtor\n");
  qmp::Release(*this);
  delete[] m_pFirstPage;
  m_pFirstPage = nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pSecondPage[s];
    m_pSecondPage[s] = nullptr;
  }
}

void BBMgr_L5000_MPF_BBT::SwapEndianBuff(u8* buffer, u32 bytes) {
  for (u32 i = 0; i + 1 < bytes; i += 2) {
    const u8 t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}

void BBMgr_L5000_MPF_BBT::MakeSpare(u8* page) const {
  for (u32 k = 0; k < 4; ++k) CalculateECC(page + 519 * k + 512, page + 519 * k, 512);
  CalculateECC(page + kTailCodeAt, page + 2076, 29);
}

void BBMgr_L5000_MPF_BBT::ResetSecondPage(u8* page) const {
  std::memset(page, 0xFF, m_page_sz_bytes);
  std::memcpy(page + kSecondSignatureAt, kSignature, 4);
  std::memcpy(page + kTailCodeAt, kTailCode, 7);
}

void BBMgr_L5000_MPF_BBT::Initialize() {
  dbgprintf("BBMgr_L5000_MPF_BBT: Initialize\n");
  BadBlockMgr::Initialize();
  // The table pages are laid out for 2048 + 64 bytes.
  if (m_mainarea_sz_bytes != 2048 || m_page_sz_bytes != kPageBytes)
    Raise(EXC_CONFIG, __LINE__, L5000_FILE, "Page Size is not supported");
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    m_szPartStartName[j] = kStart[j];
    m_szPartEndName[j] = kEnd[j];
    m_szPartLengthName[j] = kLength[j];
  }
  if (!m_pFirstPage) {
    dbgprintf("Write the signature in the 1st page of the last block.\n");
    m_pFirstPage = new (std::nothrow) u8[m_page_sz_bytes];
    if (!m_pFirstPage) Raise(EXC_CONFIG, __LINE__, L5000_FILE, "Not Enough Available Memory.");
    std::memset(m_pFirstPage, 0xFF, m_page_sz_bytes);
    m_pFirstPage[DataAt(3)] = 0x00;
    for (u32 i = 0; i < 4; ++i) m_pFirstPage[DataAt(28 + i)] = kSignature[i];
    MakeSpare(m_pFirstPage);
    if (m_dev_word_size == 2) SwapEndianBuff(m_pFirstPage, m_page_sz_bytes);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pSecondPage[s]) continue;
    dbgprintf("Write the signature in the 2nd page of the last block.\n");
    m_pSecondPage[s] = new (std::nothrow) u8[m_page_sz_bytes];
    if (!m_pSecondPage[s]) Raise(EXC_CONFIG, __LINE__, L5000_FILE, "Not Enough Available Memory.");
    ResetSecondPage(m_pSecondPage[s]);
  }
  const qmp::Layout l = qmp::SlotsOf(*this, qmp::kSlots);
  for (u32 j = 0; j < qmp::kSlots; ++j)
    qmp::ReadSlot(*this, l, j, m_szPartStartName[j], m_szPartEndName[j], m_szPartLengthName[j], L5000_FILE);
  qmp::CheckLayout(*this, l, L5000_FILE);
  qmp::SelectByGaps(*this, l, kRules.tail, kRules.update);
  m_api_p->BlockEnableSet(1, m_dev_blocks - 1, true);
  m_api_p->BlockEnableUpdate();
  qmp::AllocMaps(*this, m_dwBlockMap, L5000_FILE);
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), L5000_FILE);
}

int BBMgr_L5000_MPF_BBT::BadBlocksReadNotify() {
  dbgprintf("BBMgr_L5000_MPF_BBT: BadBlocksReadNotify\n");
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int stop = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_list[s] ? m_bb_listed[s] : 0;
    u32 run = 0;
    for (u32 i = 1; i < n; ++i) {
      run = m_bb_list[s][i].dwBlock - m_bb_list[s][i - 1].dwBlock == 1 ? run + 1 : 0;
      if (run < 3) continue;
      char line[64];
      std::snprintf(line, sizeof line, "There are 4 bad blocks straight on SKT %d \n", SocketNumChange(s + 1));
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) stop = 1;
      break;
    }
  }
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_L5000_MPF_BBT::MapBlocks() {
  dbgprintf("BBMgr_L5000_MPF_BBT: MapBlocks\n");
  const qmp::MapRules rules = {kRules.shortage, 0, false, 0};
  const u32 last = m_dev_blocks - 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_list[s] ? m_bb_listed[s] : 0;
    if (u8* page = m_pSecondPage[s]) {
      ResetSecondPage(page);
      for (u32 i = 0; i < n; ++i)
        if (m_bb_list[s][i].dwBlock < kEntryBlocks) page[DataAt(2 * m_bb_list[s][i].dwBlock + 1)] = 0x3F;
      MakeSpare(page);
      if (m_dev_word_size == 2) SwapEndianBuff(page, m_page_sz_bytes);
    }
    qmp::MapSocket(*this, qmp::SlotsOf(*this, qmp::kSlots), s, m_dwBlockMap[s], m_dwPartBadBlocks[s], rules,
                   L5000_FILE);
    // The table block: the highest good block, counted down from the last.
    u32 p = last;
    for (u32 i = n; i-- > 0 && m_bb_list[s][i].dwBlock == p && p > 0;) {
      --p;
      if (p < m_dev_blocks - kTableBlocks) {
        char line[72];
        std::snprintf(line, sizeof line, "There is no block for the bad block table on SKT %d. \n", SocketNumChange(s + 1));
        bbcommon::FailSocket(*this, line, s, 0, 1);
      }
    }
    if (m_dwBlockMap[s]) m_dwBlockMap[s][last] = p;
  }
}

void BBMgr_L5000_MPF_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                      ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num != m_dev_blocks - 1 || page > 1) return;
  if (page == 0) {
    dbgprintf("BBMgr_L5000_MPF_BBT: PageDataGet : 1st page\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pFirstPage;
    return;
  }
  dbgprintf("BBMgr_L5000_MPF_BBT: PageDataGet : 2nd page\n");
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pSecondPage[s];
}
