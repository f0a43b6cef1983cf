#include "BBMgrRBALGE25.h"

#include <cstring>

#include "BBListCount.h"
#include "BBRbaMap.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "..\\BBMgr_RBA_LGE25"

BB_SCHEME_UNIT(BBMgrRBALGE25, "RBALGE25", 0x113, "..\\BBMgr_RBA_LGE25");

BBMgrRBALGE25::BBMgrRBALGE25(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_usRBAStart(0),
      m_usRBABlkAmount(0),
      m_usUBAStart(0),
      m_usUBABlkAmount(0),
      m_pBBTPage(),
      m_stBadBlkInfo(),
      m_dwBlockMap(),
      m_dwBBTBlock(0),
      m_dwBBTDupBlock(0),
      m_PBankpage(nullptr) {}

BBMgrRBALGE25::~BBMgrRBALGE25() {
  dbgprintf("BBMgrRBALGE25: dtor\n");
  rbamap::Release(*this, m_dwBlockMap, m_pBBTPage, m_PBankpage);
}

void BBMgrRBALGE25::Initialize() { InitializeAreas(1976, 1984, THIS_FILE); }

void BBMgrRBALGE25::InitializeAreas(u32 bbt_block, u32 rba_start, const char* file) {
  const u32 n = m_dev_blocks;
  m_usUBAStart = 0;
  m_dwBBTBlock = bbt_block;
  m_usRBAStart = rba_start;
  m_dwBBTDupBlock = bbt_block + 1;
  m_usUBABlkAmount = bbt_block;
  m_usRBABlkAmount = n - rba_start;
  rbamap::Post(*this, "Device Total Blocks=%d, Reserved Area Blocks = %d", (int)n, (int)(n - rba_start));
  rbamap::Post(*this, "User Block Start=%d", 0);
  rbamap::CheckGeometry(*this, m_usUBAStart, m_usRBAStart, m_usRBABlkAmount, __LINE__, file);
  rbamap::Prepare(*this, m_usRBABlkAmount, m_dwBlockMap, m_pBBTPage, 0x00, file);
  if (!m_PBankpage) m_PBankpage = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
  if (!m_PBankpage) Raise(EXC_CONFIG, __LINE__, file, "No Enough memory allocated\n");
  std::memset(m_PBankpage, 0x00, m_mainarea_sz_bytes);
  std::memset(m_PBankpage + m_mainarea_sz_bytes, 0xFF, m_spare_sz_bytes);
  SetSpareAreaValues(m_PBankpage, m_PBankpage + m_mainarea_sz_bytes);
  for (u32 b = m_dwBBTBlock; b < n; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
  m_api_p->BlockEnableSet(1, m_dwBBTBlock, true);
  dbgprintf("%d devices set enabled for BBT program\n", (int)m_dwBBTBlock);
  m_api_p->BlockEnableSet(1, m_dwBBTDupBlock, true);
  dbgprintf("%d devices set enabled for BBT duplicate program\n", (int)m_dwBBTDupBlock);
  m_api_p->BlockEnableUpdate();
}

void BBMgrRBALGE25::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  rbamap::Translate(*this, m_dwBlockMap, block_num, translated_block_nums, THIS_FILE);
}

u32 BBMgrRBALGE25::NumBlocksProgGet() { return m_usUBABlkAmount + 2; }

void BBMgrRBALGE25::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req) {
  rbamap::TableBlockPageData(*this, block_num, page, mode, page_p, req, m_dwBBTBlock, m_dwBBTDupBlock, m_pBBTPage,
                             m_PBankpage);
}

int BBMgrRBALGE25::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (!result) {
    MapBlocks();
    BMPBufferGenerate();
  }
  return result;
}

void BBMgrRBALGE25::MapBlocks() {
  const u32 n = m_dev_blocks;
  rbamap::MapBlocksBegin(*this, m_usRBAStart);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    BadBlkInfo& info = m_stBadBlkInfo[s];
    info.dwSignature = 0x8192A5A7;
    rbamap::ReportBlockZero(*this, s);
    rbamap::Replacements r;
    r.count = bblist::CountIn(*this, s, 0, m_dwBBTBlock - 1);
    // Replacements from the device's top down, in list order.
    rbamap::HandOut(*this, s, n - 1, m_usRBAStart - 1, m_usRBAStart - 1, false, r);
    info.dwBadBlkCnt = r.count;
    info.dwReDirectBlkIdx = r.next;
    dbgprintf("m_stBadBlkInfo[skt].dwBadBlkCnt : %4X (%4X)\n", (unsigned)r.count, (unsigned)r.entry);
    dbgprintf("m_stBadBlkInfo[skt].dwReDirectBlkIdx : %4X (%4X)\n", (unsigned)r.next, (unsigned)r.entry);
    u32* map = m_dwBlockMap[s];
    rbamap::FillMap(*this, s, map, m_usUBAStart, r, "Skt#%d: Reserved alloc Blk#%d to Blk#%d\n");
    // The table copies go to the lowest and highest good blocks of the band.
    u32 copy1 = m_dwBBTBlock;
    while (copy1 + 2 <= m_usRBAStart && rbamap::Listed(*this, s, copy1)) ++copy1;
    if (copy1 + 2 > m_usRBAStart) Raise(EXC_CONFIG, __LINE__, THIS_FILE, ".");
    u32 copy2 = m_usRBAStart - 1;
    while (copy2 > copy1 && rbamap::Listed(*this, s, copy2)) --copy2;
    if (copy2 <= copy1) Raise(EXC_CONFIG, __LINE__, THIS_FILE, ".");
    map[m_dwBBTBlock] = copy1;
    map[m_dwBBTDupBlock] = copy2;
    dbgprintf("%d ==> %d\n", (int)m_dwBBTBlock, (int)copy1);
    dbgprintf("%d ==> %d\n", (int)m_dwBBTDupBlock, (int)copy2);
    dbgprintf("fill a dwBlockMap End\n");
  }
}

void BBMgrRBALGE25::BMPBufferGenerate() {
  dbgprintf("BBMgrRBA4LGE::BMPBufferGenerate()\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_pBBTPage[s];
    const BadBlkInfo& info = m_stBadBlkInfo[s];
    rbamap::PutTablePage(*this, s, page, info.dwSignature, info.dwBadBlkCnt, info.dwReDirectBlkIdx, m_usRBAStart);
    SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
  }
}

// The sector code's parameters are the shared p_field_order (14), p_bch_level (4),
// p_oob_size (16) and p_partial_page_size (512).
void BBMgrRBALGE25::SetSpareAreaValues(u8* main, u8* spare) {
  const int n = (int)((p_oob_size + p_partial_page_size) * 8);
  const int k = n - (int)(p_field_order * p_bch_level);
  const int len = k / 8;
  const int nout = (int)(p_oob_size + p_partial_page_size) - len;
  rbamap::CodeSectors(*this, main, spare, true, [&](const u8* msg, u8* slot) {
    nand_calculate_ecc_BRCM_bch(msg, slot + 9, (int)p_field_order, n, k, (int)p_bch_level, len, nout);
  });
}
