#include "BBListCount.h"

#include "BBSchemeCommon.h"

namespace bblist {

u32 CountIn(const BadBlockMgr& m, int s, u32 low, u32 high) {
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  if (!list) return 0;
  u32 n = 0;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
    const u32 b = list[i].dwBlock;
    if (low <= b && b <= high) ++n;
  }
  return n;
}

bool ListedOnAny(const BadBlockMgr& m, u32 block) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (bbcommon::IsListed(m, s, block)) return true;
  return false;
}

}  // namespace bblist
