#include "BBMgr_Skip_ECC_BL.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define ECCBL_FILE "BBMgr_Skip_ECC_BL"

BB_SCHEME_UNIT(BBMgr_Skip_ECC_BL, "Skip ECC BL", 0x105, "..\\BBMgr_Skip_ECC_BL");

const qmp::Rules BBMgr_Skip_ECC_BL::kRules = {"QMP", qmp::kSlots, true, true,
                                              "Not enough blocks in partition %d on SKT %d \n"};

BBMgr_Skip_ECC_BL::BBMgr_Skip_ECC_BL(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_pBlockTable(),
      m_pTablePage(),
      m_pSpecialBBmark(nullptr),
      m_dwPad(),
      m_dwBlockMap(),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName() {}

BBMgr_Skip_ECC_BL::~BBMgr_Skip_ECC_BL() {
  dbgprintf("BBMgr_Skip_ECC_BL: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pBlockTable[s] && m_api_p) m_api_p->MemFree(m_pBlockTable[s]);
    if (m_pTablePage[s] && m_api_p) m_api_p->MemFree(m_pTablePage[s]);
    m_pBlockTable[s] = m_pTablePage[s] = nullptr;
  }
  qmp::Release(*this);
}

void BBMgr_Skip_ECC_BL::Initialize() {
  BadBlockMgr::Initialize();
  // Eight 256-byte ECC chunks and their spare bytes: a 2048 + 64 byte page.
  if (m_mainarea_sz_bytes != kMainBytes || m_spare_sz_bytes < 64)
    Raise(EXC_CONFIG, __LINE__, ECCBL_FILE, "Page Size is not supported");
  // The code bytes of block 0 page 0 stand in the first spare word, a 16-bit
  // device's bad-block mark: its next scan would find block 0 bad.
  if (m_dev_word_size != 1)
    Raise(EXC_CONFIG, __LINE__, ECCBL_FILE, "The block 0 ECC lies on the bad-block mark of a 16-bit device.");
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, ECCBL_FILE);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBlockTable[s]) {
      m_pBlockTable[s] = static_cast<u8*>(m_api_p->MemAlloc(kTableBytes));
      if (!m_pBlockTable[s]) Raise(EXC_CONFIG, __LINE__, ECCBL_FILE, "Not Enough Available Memory.");
      std::memset(m_pBlockTable[s], 0xFF, kTableBytes);
    }
    if (!m_pTablePage[s]) {
      m_pTablePage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_bytes + 100));
      if (!m_pTablePage[s]) Raise(EXC_CONFIG, __LINE__, ECCBL_FILE, "Not Enough Available Memory.");
      std::memset(m_pTablePage[s], 0xFF, m_page_bytes + 100);
    }
  }
  // Built as the pattern does; the engine is not offered it.
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), ECCBL_FILE);
}

void BBMgr_Skip_ECC_BL::MapBlocks() { qmp::MapAll(*this, kRules, ECCBL_FILE); }

int BBMgr_Skip_ECC_BL::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBlockTable[s]) continue;
    for (u32 k = 0; k < kTableEntries; ++k) m_pBlockTable[s][k] = (u8)qmp::MapEntry(*this, m_dwBlockMap, s, k + 1);
  }
  return stop;
}

void BBMgr_Skip_ECC_BL::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                    ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (block_num != 0 || page != 0) return;
  const u8* image = page_p[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = m_pTablePage[s];
    if (!buf || !m_pBlockTable[s] || !image) continue;
    std::memset(buf, 0xFF, m_page_bytes);
    std::memcpy(buf, image, m_mainarea_sz_bytes);
    std::memcpy(buf + kTableAt, m_pBlockTable[s], kTableEntries);
    u8* spare = buf + m_mainarea_sz_bytes;
    for (u32 j = 0; j < m_mainarea_sz_bytes / 256; ++j)
      SmartMediaEcc21(buf + 256 * j, spare + 4 * j + 1, spare + 4 * j, spare + 4 * j + 2);
    page_p[s] = buf;
  }
  mode = DATA_MODE_PER_SOCKET;
}
