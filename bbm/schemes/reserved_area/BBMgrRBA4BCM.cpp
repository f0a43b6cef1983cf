#include "BBMgrRBA4BCM.h"

#include <cstring>

#include "BBRbaMap.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "..\\BBMgr_RBA4BCM"

BB_SCHEME_UNIT(BBMgrRBA4BCM, "BCM Rererved Style", 0xc1, "..\\BBMgr_RBA4BCM");

BBMgrRBA4BCM::BBMgrRBA4BCM(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_usRBAStart(0),
      m_usRBABlkAmount(0),
      m_usUBAStart(0),
      m_usUBABlkAmount(0),
      m_pBBTPage(),
      m_stBadBlkInfo(),
      m_dwBlockMap(),
      m_dwBBTBlock(0),
      m_dwBBTDupBlock(0) {}

BBMgrRBA4BCM::~BBMgrRBA4BCM() {
  dbgprintf("BBMgrRBA4BCM: dtor\n");
  rbamap::Release(*this, m_dwBlockMap, m_pBBTPage);
}

void BBMgrRBA4BCM::Initialize() {
  const u32 n = m_dev_blocks;
  m_usRBABlkAmount = (n / 1024) * 32;
  m_usRBAStart = n - m_usRBABlkAmount;
  m_usUBAStart = 0;
  m_usUBABlkAmount = m_usRBAStart;
  m_dwBBTBlock = m_usRBAStart - (m_mainarea_sz_bytes > 2048 ? 16 : 32);
  m_dwBBTDupBlock = m_usRBAStart - 1;
  rbamap::Post(*this, "Device Total Blocks=%d, Reserved Area Blocks", (int)n);
  rbamap::Post(*this, "User Block Start=%d", 0);
  // A device below 1024 blocks has no reserved area and no room below it.
  if (m_usRBABlkAmount == 0 || m_usRBAStart < 32)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "RBA area exceeds device size.");
  rbamap::CheckGeometry(*this, m_usUBAStart, m_usRBAStart, m_usRBABlkAmount, __LINE__, THIS_FILE);
  rbamap::Prepare(*this, m_usRBABlkAmount, m_dwBlockMap, m_pBBTPage, 0x00, THIS_FILE);
  m_api_p->BlockEnableSet(1, m_dwBBTBlock, true);
  m_api_p->BlockEnableSet(1, m_dwBBTDupBlock, true);
  dbgprintf("%d & %d devices set enabled for BBT program", (int)m_dwBBTBlock, (int)m_dwBBTDupBlock);
  m_api_p->BlockEnableUpdate();
  for (u32 b = m_usRBAStart; b < n; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
}

void BBMgrRBA4BCM::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  rbamap::Translate(*this, m_dwBlockMap, block_num, translated_block_nums, THIS_FILE);
}

void BBMgrRBA4BCM::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                               ImagePageInfo& req) {
  rbamap::TableBlockPageData(*this, block_num, page, mode, page_p, req, m_dwBBTBlock, m_dwBBTDupBlock, m_pBBTPage,
                             nullptr);
}

int BBMgrRBA4BCM::BadBlocksReadNotify() { return rbamap::ReadNotify(*this); }

int BBMgrRBA4BCM::MapBlocks() {
  const u32 n = m_dev_blocks;
  int result = 0;
  rbamap::MapBlocksBegin(*this, m_usRBAStart);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 listed = m_bb_listed[s];
    BadBlkInfo& info = m_stBadBlkInfo[s];
    info.dwSignature = 0x8192A5A7;
    rbamap::Replacements r;
    rbamap::HandOut(*this, s, n - 1, m_usRBAStart, m_dwBBTBlock, true, r);
    info.dwBadBlkCnt = r.count;
    info.dwReDirectBlkIdx = r.next;
    dbgprintf("m_stBadBlkInfo[skt].dwBadBlkCnt : %4X (%4X)\n", (unsigned)r.count, (unsigned)listed);
    dbgprintf("m_stBadBlkInfo[skt].dwReDirectBlkIdx : %4X (%4X)\n", (unsigned)r.next, (unsigned)listed);
    // A bad block left without a replacement would receive data: the socket fails.
    if (rbamap::ReportUnserved(*this, s, m_dwBBTBlock, r, m_usRBABlkAmount)) result = 1;
    u32* map = m_dwBlockMap[s];
    rbamap::FillMap(*this, s, map, m_usUBAStart, r, "Skt#%d: Rererved alloc Blk#%d to Blk#%d\n");
    dbgprintf("fill a dwBlockMap End\n");
    u32 copy1 = m_dwBBTBlock;
    while (copy1 + 1 < n && rbamap::Listed(*this, s, copy1)) ++copy1;
    u32 copy2 = m_dwBBTDupBlock;
    while (copy2 > 0 && rbamap::Listed(*this, s, copy2)) {
      --copy2;
      if (copy2 <= copy1) rbamap::ReportTableArea(*this, s, copy2);
    }
    map[m_dwBBTBlock] = copy1;
    map[m_dwBBTDupBlock] = copy2;
  }
  rbamap::DumpMaps(*this, m_dwBlockMap);
  return result;
}

void BBMgrRBA4BCM::BMPBufferGenerate() {
  dbgprintf("BBMgrRBA4LGE::BMPBufferGenerate()\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_pBBTPage[s];
    const BadBlkInfo& info = m_stBadBlkInfo[s];
    rbamap::PutTablePage(*this, s, page, info.dwSignature, info.dwBadBlkCnt, info.dwReDirectBlkIdx, m_dwBBTBlock);
    SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
    dbgprintf("=========== Bad Block Information Page View ===================\n");
    rbamap::DumpLines(page, 10, m_page_sz_bytes);
    dbgprintf("================================================================\n");
  }
}

void BBMgrRBA4BCM::SetSpareAreaValues(u8* main, u8* spare) {
  rbamap::CodeSectors(*this, main, spare, false, [](const u8* msg, u8* slot) {
    u8 parity[7];
    CalculateECC(msg, parity, 4224, 4172, 4, 521, 7);
    std::memcpy(slot + 9, parity, 7);
  });
}
