// Free-page skipping: pages of all 0xFF bytes left out of the program passes.
#include "StdNand.h"

namespace {
// Highest block examined so far, and the window its examination came from: the
// bitmap belongs to that image and window.
u32 g_FreePageBlockCounter = 0;
const u8* g_FreePageWindowData = nullptr;
u64 g_FreePageWindowOffset = 0;

bool PageBit(const u8* map, u32 bit) { return (map[bit / 8] >> (bit % 8)) & 1u; }
}  // namespace

void StdNandFreePagesReset(StdNand& e) {
  g_FreePageBlockCounter = 0;
  g_FreePageWindowData = nullptr;
  g_FreePageWindowOffset = 0;
  const u32 blocks = e.m_ImgBlocks;
  if (e.m_pPageFreeStatus)
    for (u32 i = 0; i < (blocks * e.m_PagesPerBlock + 7u) / 8u; ++i) e.m_pPageFreeStatus[i] = 0;
  if (e.m_pBlockLastFreeSpaceBgnPage)
    for (u32 b = 0; b < blocks; ++b) e.m_pBlockLastFreeSpaceBgnPage[b] = 0xFFFF;
}

int StdNand::CheckPageFree(u8* data, u32 block, u32 page, u16 words) {
  if (!m_bSkipFreePages && !m_bSkipLastFreeSpace) return 1;
  // Blocks beyond the image have no entry in the bitmap.
  if (!m_pPageFreeStatus || block >= m_ImgBlocks || page >= m_PagesPerBlock) return 1;
  const u16 n = (u16)(words * (m_DataWidth / 8u));
  for (u32 i = 0; i < n; ++i)
    if (data[i] != 0xFF) return 1;
  const u32 bit = block * m_PagesPerBlock + page;
  m_pPageFreeStatus[bit / 8] |= (u8)(1u << (bit % 8));
  return 1;
}

int StdNand::CheckBlockFreePages(ImagePageInfo& impi, u32 block) {
  // Another window: its blocks are examined afresh.
  if (impi.beg_data_p != g_FreePageWindowData || impi.WindowOffset() != g_FreePageWindowOffset) {
    g_FreePageWindowData = impi.beg_data_p;
    g_FreePageWindowOffset = impi.WindowOffset();
    g_FreePageBlockCounter = 0;
  }
  if (g_FreePageBlockCounter > block) {
    ++g_FreePageBlockCounter;
    return 1;
  }
  g_FreePageBlockCounter = block;
  if (!m_bSkipFreePages && !m_bSkipLastFreeSpace) return 1;
  if (block >= m_ImgBlocks || !m_pPageFreeStatus || !m_pBlockLastFreeSpaceBgnPage) return 1;
  // What an earlier examination of this block found no longer stands.
  for (u32 p = 0; p < m_PagesPerBlock; ++p) {
    const u32 bit = block * m_PagesPerBlock + p;
    m_pPageFreeStatus[bit / 8] &= (u8) ~(1u << (bit % 8));
  }
  m_pBlockLastFreeSpaceBgnPage[block] = 0xFFFF;
  for (u32 p = 0; p < m_PagesPerBlock; ++p) {
    const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
    u8* pages[STDNAND_SOCKETS] = {};
    m_bb_mgr_p->PageDataGet(block, p, mode, pages, impi);
    if (mode == BadBlockMgr::DATA_MODE_SINGLE && pages[0]) CheckPageFree(pages[0], block, p, (u16)words);
  }
  if (m_bSkipLastFreeSpace) {
    for (u32 p = m_PagesPerBlock; p-- > 0;) {
      if (!PageBit(m_pPageFreeStatus, block * m_PagesPerBlock + p)) break;
      m_pBlockLastFreeSpaceBgnPage[block] = (u16)p;
    }
  }
  return 1;
}

bool StdNand::SkipPageAsFree(u32 block, u32 page) {
  if (block >= m_ImgBlocks || page >= m_PagesPerBlock) return false;
  if (m_bSkipFreePages) return m_pPageFreeStatus && PageBit(m_pPageFreeStatus, block * m_PagesPerBlock + page);
  if (m_bSkipLastFreeSpace) return m_pBlockLastFreeSpaceBgnPage && m_pBlockLastFreeSpaceBgnPage[block] <= page;
  return false;
}
