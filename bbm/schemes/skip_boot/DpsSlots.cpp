#include "DpsSlots.h"

#include <cstring>

#include "BBSchemeCommon.h"

namespace dps {

u32 ReserveStart(const BadBlockMgr& m, u32 boot) {
  const u64 used = (u64)m.m_blk_bad_max + boot;
  return used < m.m_dev_blocks ? (u32)(m.m_dev_blocks - used) : 0;
}

bool TakeSlots(BadBlockMgr& m, u8*& ws, u32 bytes, u32 block_bytes, u32 boot, const char* file) {
  const u32 ws_bytes = m.m_api_p->WorkSpaceGet(&ws);
  if (!ws || ws_bytes < 5 * bytes) {
    ws = nullptr;
    bbcommon::Raise(m, EXC_DATABASE, __LINE__, file, "Work Space not large enough, check Database !!!");
    return false;
  }
  u8* dst = ws;
  const u64 at = (u64)block_bytes * (m.m_dev_blocks - boot);
  m.m_api_p->ImageBufGet(at, &dst, bytes);
  m.ImageSpanDeclare(at, bytes, true);
  return true;
}

void CopySlots(u8* ws, u32 bytes) {
  for (u32 s = 1; s <= MAX_SOCKET_NUM; ++s) std::memcpy(ws + s * bytes, ws, bytes);
}

}  // namespace dps
