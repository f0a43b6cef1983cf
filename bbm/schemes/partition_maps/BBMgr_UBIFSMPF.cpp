#include "BBMgr_UBIFSMPF.h"

#include "BBSchemeRegistry.h"

BB_SCHEME_UNIT(BBMgr_UBIFSMPF, "UBIFS Multiple Partition Style", 0x11A, "..\\BBMgr_UBIFS");

int BBMgr_UBIFSMPF::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_UBIFSMPF::MapBlocks() {
  BBMgr_HUMAXUBI::MapBlocks();
  if (!m_bSpillBlock0) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_dwBlockMap[s]) m_dwBlockMap[s][0] = m_bb_listed[s] == 0 ? m_dev_blocks - 1 : 0xFFFFFFFFu;
}

void BBMgr_UBIFSMPF::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  u32 i = ubi::kEntries;
  if (block_num == 0 && m_bSpillBlock0 && m_img_blocks > 0)
    i = m_layout.BlankEntry(m_img_blocks - 1);
  else if (block_num != 0)
    i = m_layout.BlankEntry(block_num);
  if (i >= ubi::kEntries) return;
  if (page != 0 || !m_pHeaderPage[i]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    page_p[s] = m_dwBlockMap[s] && m_dwBlockMap[s][block_num] != 0xFFFFFFFFu ? m_pHeaderPage[i] : nullptr;
}
