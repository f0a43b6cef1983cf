#include "BBPlainPatterns.h"

namespace BBPlain {

u32 ListedIn(const BadBlockMgr& m, int s, u32 low, u32 high) {
  u32 n = 0;
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  if (!list) return 0;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
    const u32 b = list[i].dwBlock;
    if (low <= b && b <= high) ++n;
  }
  return n;
}

bool ListedOnAny(const BadBlockMgr& m, u32 block) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (ListedIn(m, s, block, block)) return true;
  return false;
}

u32 SkipFrom(const BadBlockMgr& m, int s, u32 block, u32 low) {
  u32 candidate = block;
  u32 n;
  do {
    n = ListedIn(m, s, low, candidate);
    low = candidate + 1;
    candidate += n;
  } while (n != 0);
  return candidate;
}

bool FailSocket(FlashProgAPI* api, int s, const char* line) {
  if (!api) return true;
  api->Post2EvtLog(line);
  return api->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1);
}

void DeselectRange(FlashProgAPI* api, u32 first, u32 end, bool update) {
  if (!api) return;
  for (u32 b = first; b < end; ++b) api->BlockEnableSet(1, b, false);
  if (update) api->BlockEnableUpdate();
}

}  // namespace BBPlain
