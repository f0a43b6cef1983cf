#include "BBFlashFX3Init.h"

#include <cstdio>

namespace ffx3 {

void InitBegin(BBFlashFX3Mgr& m) {
  m.m_blk_bad_max = (m.m_dev_blocks * 24) >> 10;
  m.BadBlockMgr::Initialize();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m.m_bb_listed[s] = 0;
}

void MapBlocksSelect(BBFlashFX3Mgr& m) {
  if (!m.m_api_p) return;
  m.m_api_p->BlockEnableSet(1, m.m_UBABlocks, true);
  m.m_api_p->BlockEnableSet(1, m.m_UBABlocks + 1, true);
  m.m_api_p->BlockEnableUpdate();
}

void PostUserDataSize(const BBFlashFX3Mgr& m) {
  if (!m.m_api_p) return;
  const u32 words = m.m_page_size + (m.m_prog_spare == 1 ? m.m_spare_sz_words : 0);
  char line[64];
  std::snprintf(line, sizeof line, "Max user data size = %d bytes",
                (int)(words * m.m_dev_word_size * m.m_UBABlocks * m.m_pages_per_block));
  m.m_api_p->Post2EvtLog(line);
}

}  // namespace ffx3
