// The structure blocks a scheme has the engine program ahead of the image, so
// that they are written also when the image ends before them.
#pragma once
#include "BadBlockMgr.h"

namespace preprog {

// Entry `index` of the `count` blocks in `blocks`: the logical block, with its
// physical block on every socket; 0xFFFFFFFF past the list.
inline u32 Block(BadBlockMgr& m, const u32* blocks, u32 count, u32 index, u32 translated[MAX_SOCKET_NUM]) {
  if (index >= count) return 0xFFFFFFFFu;
  m.BlockNumTranslate(blocks[index], translated);
  return blocks[index];
}

// The same for `count` consecutive logical blocks from `first`.
inline u32 Run(BadBlockMgr& m, u32 first, u32 count, u32 index, u32 translated[MAX_SOCKET_NUM]) {
  if (index >= count) return 0xFFFFFFFFu;
  m.BlockNumTranslate(first + index, translated);
  return first + index;
}

// The same for the device's top `count` blocks, from the last block down.
inline u32 Top(BadBlockMgr& m, u32 count, u32 index, u32 translated[MAX_SOCKET_NUM]) {
  if (index >= count || index >= m.m_dev_blocks) return 0xFFFFFFFFu;
  m.BlockNumTranslate(m.m_dev_blocks - 1 - index, translated);
  return m.m_dev_blocks - 1 - index;
}

}  // namespace preprog
