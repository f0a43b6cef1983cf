#include "BBMgrHYUNDAI.h"

#include <cstring>

#include "BBRbaMap.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "..\\BBMgr_HyundaiTelecom"

BB_SCHEME_UNIT(BBMgrHYUNDAI, "HYUNDAI", 0xda, "..\\BBMgr_HyundaiTelecom");

namespace {
const u32 kSpareImage = 64;
}  // namespace

BBMgrHYUNDAI::BBMgrHYUNDAI(BB_SCHEME_CTOR_ARGS)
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

BBMgrHYUNDAI::~BBMgrHYUNDAI() {
  dbgprintf("BBMgrHYUNDAI: dtor\n");
  rbamap::Release(*this, m_dwBlockMap, m_pBBTPage);
}

void BBMgrHYUNDAI::Initialize() {
  const u32 n = m_dev_blocks;
  m_usRBABlkAmount = (n / 1024) * 20;
  m_usRBAStart = n - m_usRBABlkAmount - 2;
  m_usUBAStart = 0;
  m_usUBABlkAmount = m_usRBAStart;
  // The two table copies sit in the device's last two blocks.
  m_dwBBTBlock = n - 2;
  m_dwBBTDupBlock = n - 1;
  dbgprintf("%d , %d \n", (int)m_dwBBTBlock, (int)m_dwBBTDupBlock);
  rbamap::Post(*this, "Device Total Blocks=%d, Reserved Area Blocks = %d", (int)n, (int)m_usRBABlkAmount);
  rbamap::Post(*this, "User Block Start=%d", 0);
  // Below 1024 blocks there is no reserved area; block numbers are 16-bit.
  if (m_usRBABlkAmount == 0 || n > 0x10000)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "RBA area exceeds device size.");
  rbamap::CheckGeometry(*this, m_usUBAStart, m_usRBAStart, m_usRBABlkAmount, __LINE__, THIS_FILE);
  rbamap::Prepare(*this, m_usRBABlkAmount, m_dwBlockMap, m_pBBTPage, 0xFF, THIS_FILE);
  m_api_p->BlockEnableSet(1, m_dwBBTBlock, true);
  dbgprintf("%d devices set enabled for BBT program\n", (int)m_dwBBTBlock);
  m_api_p->BlockEnableSet(1, m_dwBBTDupBlock, true);
  dbgprintf("%d devices set enabled for BBT program\n", (int)m_dwBBTDupBlock);
  m_api_p->BlockEnableUpdate();
  for (u32 b = m_usRBAStart; b < n - 2; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
}

void BBMgrHYUNDAI::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  rbamap::Translate(*this, m_dwBlockMap, block_num, translated_block_nums, THIS_FILE);
}

void BBMgrHYUNDAI::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                               ImagePageInfo& req) {
  rbamap::TableBlockPageData(*this, block_num, page, mode, page_p, req, m_dwBBTBlock, m_dwBBTDupBlock, m_pBBTPage,
                             nullptr);
}

int BBMgrHYUNDAI::BadBlocksReadNotify() { return rbamap::ReadNotify(*this); }

int BBMgrHYUNDAI::MapBlocks() {
  const u32 n = m_dev_blocks;
  int result = 0;
  rbamap::MapBlocksBegin(*this, m_usRBAStart);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    BadBlkInfo& info = m_stBadBlkInfo[s];
    info.dwSignature = 0x817E;
    rbamap::Replacements r;
    rbamap::HandOut(*this, s, n - 3, m_usRBAStart, m_usRBAStart, true, r);
    dbgprintf("dwBadBlkCnt : %4X \n", (unsigned)r.count);
    info.dwBadBlkCnt = SwapEndian((u16)r.count);
    dbgprintf("m_stBadBlkInfo[skt].dwBadBlkCnt : %4X (%4X)\n", (unsigned)info.dwBadBlkCnt, (unsigned)r.count);
    // A bad block left without a replacement would receive data: the socket fails.
    if (rbamap::ReportUnserved(*this, s, m_usRBAStart, r, m_usRBABlkAmount)) result = 1;
    u32* map = m_dwBlockMap[s];
    rbamap::FillMap(*this, s, map, m_usUBAStart, r, "Skt#%d: Rererved alloc Blk#%d to Blk#%d\n");
    dbgprintf("fill a dwBlockMap End\n");
    dbgprintf("dwDeviceBlk : %d\n", (int)m_dwBBTBlock);
    for (u32 b : {m_dwBBTBlock, m_dwBBTDupBlock})
      if (rbamap::Listed(*this, s, b)) rbamap::ReportTableArea(*this, s, b);
    map[m_dwBBTBlock] = m_dwBBTBlock;
    map[m_dwBBTDupBlock] = m_dwBBTDupBlock;
  }
  rbamap::DumpMaps(*this, m_dwBlockMap);
  return result;
}

void BBMgrHYUNDAI::BMPBufferGenerate() {
  dbgprintf("BBMgrRBA4LGE::BMPBufferGenerate()\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page = m_pBBTPage[s];
    const BadBlkInfo& info = m_stBadBlkInfo[s];
    std::memset(page, 0xFF, m_mainarea_sz_bytes);
    dbgprintf("BBMgrRBA4LGE::Make BadBlock Table Data\n");
    be16_put(page, info.dwSignature);
    be16_put(page + 2, info.dwBadBlkCnt);
    u32 at = 4;
    for (u32 i = 0; i < m_bb_listed[s] && at + 4 <= m_mainarea_sz_bytes; ++i) {
      const BadBlkTable& e = m_bb_list[s][i];
      if (e.dwBlock >= m_dwBBTBlock) continue;
      const u32 repl = e.dwExtra != e.dwBlock ? e.dwExtra : 0;
      le16_put(page + at, (u16)e.dwBlock);
      le16_put(page + at + 2, (u16)repl);
      at += 4;
    }
    SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
    dbgprintf("=========== Bad Block Information Page View ===================\n");
    rbamap::DumpLines(page, 10, m_mainarea_sz_bytes);
    dbgprintf("=========== Bad Block Information Spare View ===================\n");
    rbamap::DumpLines(page + m_mainarea_sz_bytes, 4, m_spare_sz_bytes);
    dbgprintf("================================================================\n");
  }
}

void BBMgrHYUNDAI::SetSpareAreaValues(u8* main, u8* spare) {
  u8 image[kSpareImage];
  std::memset(image, 0xFF, sizeof image);
  if (m_mainarea_sz_bytes >= 512) Calculate_ECC(main, image + 6);
  // A smaller spare area takes what fits of the 64-byte image.
  std::memcpy(spare, image, m_spare_sz_bytes < kSpareImage ? m_spare_sz_bytes : kSpareImage);
}
