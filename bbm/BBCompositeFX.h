// Pieces shared by the managers that put a front scheme and the FlashFX 4.1
// scheme side by side on one device.
#pragma once
#include "BadBlockMgr.h"

namespace bbcomposite {

// Registry identifier of the FlashFX scheme behind the front area.
const u32 kFlashFXId = 0xd2;

// Written at the start of the spare area of both block-map pages.
const u8 kSignature[8] = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

// A construction record from the manager's own geometry.
inline BadBlockMgr::BB_SCHEME_PARAMS OwnParams(const BadBlockMgr& m) {
  BadBlockMgr::BB_SCHEME_PARAMS p;
  p.dev_blocks = m.m_dev_blocks;
  p.img_blocks = m.m_img_blocks;
  p.pages_per_block = m.m_pages_per_block;
  p.max_bad_blocks = m.m_blk_bad_max;
  p.page_main_words = m.m_page_size;
  p.page_spare_words = m.m_spare_sz_words;
  p.api_p = m.m_api_p;
  p.bus_width = (u8)m.m_bus_width;
  p.die_avail_start = m.m_die_avail_start;
  p.die_data_start = m.m_die_data_start;
  p.die_avail_end = m.m_die_avail_end;
  p.die_data_end = m.m_die_data_end;
  p.dev_avail_bytes = m.m_dev_avail_bytes;
  return p;
}

// Signature over the FlashFX scheme's own page buffers; pages pointing into the
// image are left alone, and a spare area shorter than the signature takes what fits.
inline void StampSignature(const BadBlockMgr& m, BadBlockMgr::DATA_MODE_E mode, u8* page_p[MAX_SOCKET_NUM]) {
  if (mode != BadBlockMgr::DATA_MODE_PER_SOCKET) return;
  const u32 n = m.m_spare_sz_bytes < sizeof kSignature ? m.m_spare_sz_bytes : (u32)sizeof kSignature;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!page_p[s]) continue;
    for (u32 i = 0; i < n; ++i) page_p[s][m.m_mainarea_sz_bytes + i] = kSignature[i];
  }
}

}  // namespace bbcomposite
