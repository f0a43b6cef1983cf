#include "BBMgr_MPF_BTTS.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define BTSS_FILE "BBMgr_Skip_MPF_BTSS"

BB_SCHEME_UNIT(BBMgr_MPF_BTTS, "Skip MPF BTSS", 0xED, "..\\BBMgr_Skip_MPF_BTSS");

namespace {
#define ATTR(n) "QMP Partition " #n " Attribute"
const char* const kAttributeNames[qmp::kSlots] = {ATTR(1),  ATTR(2),  ATTR(3),  ATTR(4),  ATTR(5),  ATTR(6),
                                                  ATTR(7),  ATTR(8),  ATTR(9),  ATTR(10), ATTR(11), ATTR(12),
                                                  ATTR(13), ATTR(14), ATTR(15), ATTR(16)};
#undef ATTR
const u8 kListSignature[4] = {0xBA, 0xDD, 0xB1, 0x0C};
const u8 kStatSignature[4] = {'S', 'T', 'A', 'T'};
}  // namespace

BBMgr_MPF_BTTS::BBMgr_MPF_BTTS(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_dev_word_size * m_page_size),
      m_dwPageBytes(m_page_sz_bytes),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartAttribute(),
      m_dwPartBadBlocks(),
      m_dwBlockMap(),
      m_szPartStartName(),
      m_szPartEndName(),
      m_szPartLengthName(),
      m_szPartAttributeName(),
      m_dwWorkSpaceSize(0),
      m_pWorkSpace(nullptr) {}

BBMgr_MPF_BTTS::~BBMgr_MPF_BTTS() {
  dbgprintf("BBMgr_MPF_BTTS: dtor\n");
  qmp::FreeMaps(*this, m_dwBlockMap);
}

void BBMgr_MPF_BTTS::Initialize() {
  BadBlockMgr::Initialize();
  // The pages are laid out for a 2048-byte main area and 64 spare bytes.
  if (m_dwMainBytes != kMainBytes || m_spare_sz_bytes < kSpareMin)
    Raise(EXC_CONFIG, __LINE__, BTSS_FILE, "Page Size is not supported");
  if (m_blk_bad_max > kListMax) Raise(EXC_CONFIG, __LINE__, BTSS_FILE, "Too many bad blocks for the list page.");
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    m_szPartStartName[j] = qmp::kStartNames[j];
    m_szPartEndName[j] = qmp::kEndNames[j];
    m_szPartLengthName[j] = qmp::kLengthNames[j];
    m_szPartAttributeName[j] = kAttributeNames[j];
  }
  const u32 dev = m_dev_blocks;
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    SFValueGetPrivate(m_szPartStartName[j], &m_dwPartStart[j], __LINE__, BTSS_FILE);
    SFValueGetPrivate(m_szPartEndName[j], &m_dwPartEnd[j], __LINE__, BTSS_FILE);
    SFValueGetPrivate(m_szPartLengthName[j], &m_dwPartLength[j], __LINE__, BTSS_FILE);
    SFValueGetPrivate(m_szPartAttributeName[j], &m_dwPartAttribute[j], __LINE__, BTSS_FILE);
    m_dwPartSize[j] = m_dwPartEnd[j] - m_dwPartStart[j] + 1;
    if (m_dwPartEnd[j] > dev && m_dwPartEnd[j] != qmp::kEmpty)
      Raise(EXC_CONFIG, __LINE__, BTSS_FILE, "Partition End Address exceeds device size.");
  }
  for (u32 b = 0; b < dev; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableSet(1, 0, true);
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    if (!IsPartitionUsed(j)) continue;
    const u32 start = m_dwPartStart[j];
    const u32 end = start + m_dwPartLength[j];
    if ((s32)start < 0 || start > dev) Raise(EXC_CONFIG, __LINE__, BTSS_FILE, "Partition Start Address is invalid value.");
    // Data blocks past End could not be placed.
    if ((s32)end < 0 || end > dev || end < start || (m_dwPartLength[j] && m_dwPartEnd[j] < end - 1))
      Raise(EXC_CONFIG, __LINE__, BTSS_FILE, "Partition Length is invalid value.");
    for (u32 b = start; b < end; ++b) m_api_p->BlockEnableSet(1, b, true);
  }
  m_api_p->BlockEnableUpdate();
  m_pWorkSpace = nullptr;
  m_dwWorkSpaceSize = m_api_p->WorkSpaceGet(&m_pWorkSpace);
  if (!m_pWorkSpace || m_dwWorkSpaceSize < kWorkSpaceMin || m_dwWorkSpaceSize < 8 * m_dwPageBytes)
    Raise(EXC_DATABASE, __LINE__, BTSS_FILE, "Work Space not large enough, check Database !!!");
  qmp::AllocMaps(*this, m_dwBlockMap, BTSS_FILE);
}

void BBMgr_MPF_BTTS::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

void BBMgr_MPF_BTTS::MapBlocks() {
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, nullptr, qmp::kSlots};
  const qmp::MapRules rules = {"Not enough blocks in partition %d on DUT%d \n", 0, false, 0};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    qmp::MapSocket(*this, l, s, m_dwBlockMap[s], m_dwPartBadBlocks[s], rules, BTSS_FILE);
    // The list pages always go to the first block of the device.
    if (m_dwBlockMap[s] && m_dwBlockMap[s][0] == qmp::kEmpty) m_dwBlockMap[s][0] = 0;
  }
}

int BBMgr_MPF_BTTS::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  if (!m_pWorkSpace) return stop;
  std::memset(m_pWorkSpace, 0xFF, m_dwWorkSpaceSize);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildPages(s);
  return stop;
}

void BBMgr_MPF_BTTS::BuildPages(int s) {
  u32 n = m_bb_list[s] ? m_bb_listed[s] : 0;
  if (n > m_blk_bad_max) n = m_blk_bad_max;
  u8* list = ListPage(s);
  std::memcpy(list, kListSignature, 4);
  be16_put(list + 4, (u16)n);
  for (u32 i = 0; i < n; ++i) be16_put(list + 6 + 2 * i, (u16)m_bb_list[s][i].dwBlock);
  // The CRC's bytes come exchanged: stored this way they read low byte first.
  be16_put(list + 6 + 2 * n, (u16)CalcCRC(list, 6 + 2 * n));

  u8* stat = StatPage(s);
  std::memcpy(stat, kStatSignature, 4);
  be16_put(stat + 4, (u16)n);
  be16_put(stat + 6, 1);
  be16_put(stat + 8, 1);
  std::memset(stat + 10, 0, 6);
  std::memset(stat + 1266, 0, 4);
  be16_put(stat + 2020, (u16)CalcCRC(stat, 2020));

  CalcECC(list, list + kMainBytes);
  CalcECC(stat, stat + kMainBytes);
}

void BBMgr_MPF_BTTS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  if (block_num != 0 || page > 3 || !m_pWorkSpace) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = page == 3 ? StatPage(s) : ListPage(s);
}
