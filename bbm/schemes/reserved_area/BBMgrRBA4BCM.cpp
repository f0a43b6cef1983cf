#include "BBMgrRBA4BCM.h"

#include <cstring>
#include <vector>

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
  if (m_blk_bad_max > m_usRBABlkAmount) m_blk_bad_max = m_usRBABlkAmount;
  BadBlockMgr::Initialize();
  rbamap::Allocate(*this, m_dwBlockMap, m_pBBTPage, 0x00, THIS_FILE);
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

int BBMgrRBA4BCM::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (!result) {
    result = MapBlocks();
    BMPBufferGenerate();
  }
  return result;
}

int BBMgrRBA4BCM::MapBlocks() {
  const u32 n = m_dev_blocks;
  int result = 0;
  dbgprintf("MapBlocks()\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) dbgprintf("BadBlockNum[%d] = %d\n", s, (int)m_bb_listed[s]);
  dbgprintf("m_usRBAStart#%d\n", (int)m_usRBAStart);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int d = SocketNumChange(s + 1);
    BadBlkTable* list = m_bb_list[s];
    const u32 listed = m_bb_listed[s];
    BadBlkInfo& info = m_stBadBlkInfo[s];
    info.dwSignature = 0x8192A5A7;
    u32 cnt = 0, missing = 0;
    std::vector<bool> given;
    const u32 j = rbamap::HandOutDown(*this, s, n - 1, m_usRBAStart, m_dwBBTBlock, cnt, missing, given, THIS_FILE);
    info.dwBadBlkCnt = cnt;
    info.dwReDirectBlkIdx = j;
    dbgprintf("m_stBadBlkInfo[skt].dwBadBlkCnt : %4X (%4X)\n", (unsigned)cnt, (unsigned)listed);
    dbgprintf("m_stBadBlkInfo[skt].dwReDirectBlkIdx : %4X (%4X)\n", (unsigned)j, (unsigned)listed);
    // A bad block left without a replacement would receive data: the socket fails.
    if (missing) {
      rbamap::Post(*this, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", (int)listed, d,
                   (int)(m_usRBABlkAmount - 1));
      if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
    }
    u32* map = m_dwBlockMap[s];
    for (u32 b = 0; b < n; ++b) map[b] = m_usUBAStart + b;
    for (u32 i = 0; i < listed; ++i) {
      if (!given[i]) continue;
      map[list[i].dwBlock] = list[i].dwExtra;
      dbgprintf("Skt#%d: Rererved alloc Blk#%d to Blk#%d\n", d, (int)list[i].dwBlock, (int)list[i].dwExtra);
    }
    dbgprintf("fill a dwBlockMap End\n");
    u32 copy1 = m_dwBBTBlock;
    while (copy1 + 1 < n && rbamap::Listed(*this, s, copy1)) ++copy1;
    u32 copy2 = m_dwBBTDupBlock;
    while (copy2 > 0 && rbamap::Listed(*this, s, copy2)) {
      --copy2;
      if (copy2 <= copy1) {
        rbamap::Post(*this, "Not enough blocks for bad block table area %d on DUT%d \n", (int)copy2, d);
        m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1);
      }
    }
    map[m_dwBBTBlock] = copy1;
    map[m_dwBBTDupBlock] = copy2;
  }
  dbgprintf("============Bad Block ReAlocate Debug Log============\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    dbgprintf("SOCKET = %d\n", SocketNumChange(s + 1));
    for (u32 b = 0; b < n; ++b)
      if (m_dwBlockMap[s][b] != b) dbgprintf("Log Block#%d\t Phy Block#%d\n", (int)b, (int)m_dwBlockMap[s][b]);
    dbgprintf("-------------------------\n");
  }
  dbgprintf("============Bad Block ReAlocate Debug Log============\n");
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
    for (u32 line = 0; line < 10 && 16 * line + 16 <= m_page_sz_bytes; ++line) {
      dbgprintf("0x%8Xh : ", (unsigned)(16 * line));
      for (u32 b = 0; b < 16; ++b) dbgprintf("%3X", page[16 * line + b]);
      dbgprintf("\n");
    }
    dbgprintf("================================================================\n");
  }
}

void BBMgrRBA4BCM::SetSpareAreaValues(u8* main, u8* spare) {
  const u32 sectors = (m_mainarea_sz_bytes + 511) / 512;
  for (u32 i = 0; i < sectors; ++i) {
    if (16 * i + 16 > m_spare_sz_bytes) break;
    u8 msg[521];
    std::memset(msg, 0xFF, sizeof msg);
    const u32 have = m_mainarea_sz_bytes - 512 * i < 512 ? m_mainarea_sz_bytes - 512 * i : 512;
    std::memcpy(msg, main + 512 * i, have);
    u8 parity[7];
    CalculateECC(msg, parity, 4224, 4172, 4, 521, 7);
    std::memcpy(spare + 16 * i + 9, parity, 7);
  }
}
