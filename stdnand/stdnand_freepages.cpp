// Free-page skipping: pages of all 0xFF bytes left out of the program passes.
#include "StdNand.h"

namespace {
// Highest block examined so far; kept for the life of the module.
u32 g_FreePageBlockCounter = 0;
}  // namespace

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
  if (g_FreePageBlockCounter > block) {
    ++g_FreePageBlockCounter;
    return 1;
  }
  g_FreePageBlockCounter = block;
  if (!m_bSkipFreePages && !m_bSkipLastFreeSpace) return 1;
  if (block >= m_ImgBlocks || !m_pPageFreeStatus || !m_pBlockLastFreeSpaceBgnPage) return 1;
  for (u32 p = 0; p < m_PagesPerBlock; ++p) {
    const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, p);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
    u8* pages[STDNAND_SOCKETS] = {};
    m_bb_mgr_p->PageDataGet(block, p, mode, pages, impi);
    if (mode == BadBlockMgr::DATA_MODE_SINGLE && pages[0]) CheckPageFree(pages[0], block, p, (u16)words);
  }
  if (m_bSkipLastFreeSpace) {
    for (u32 p = m_PagesPerBlock; p-- > 0;) {
      const u32 bit = block * m_PagesPerBlock + p;
      if (!(m_pPageFreeStatus[bit / 8] & (1u << (bit % 8)))) break;
      m_pBlockLastFreeSpaceBgnPage[block] = (u16)p;
    }
  }
  return 1;
}

bool StdNand::SkipPageAsFree(u32 block, u32 page) {
  if (block >= m_ImgBlocks || page >= m_PagesPerBlock) return false;
  if (m_bSkipFreePages) {
    if (!m_pPageFreeStatus) return false;
    const u32 bit = block * m_PagesPerBlock + page;
    return (m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1u;
  }
  if (m_bSkipLastFreeSpace) return m_pBlockLastFreeSpaceBgnPage && m_pBlockLastFreeSpaceBgnPage[block] <= page;
  return false;
}
