#include "SignedList.h"

#include <cstring>
#include <new>

#include "BBSchemeCommon.h"

namespace signedlist {

namespace {
const u32 kHeadBytes = 20;
}

void Allocate(const BadBlockMgr& m, u8* pages[MAX_SOCKET_NUM], u32 bytes, const char* file) {
  if (bytes < kHeadBytes) {
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Page too small for the bad block list.");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (pages[s]) continue;
    pages[s] = new (std::nothrow) u8[bytes];
    if (!pages[s]) {
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Not Enough Available Memory.");
      return;
    }
    std::memset(pages[s], 0xFF, bytes);
  }
}

u32 ImageBlocks(const BadBlockMgr& m, u32 offset) {
  const u64 used = (u64)offset + m.m_blk_bad_max;
  const u32 c = used < m.m_dev_blocks ? (u32)(m.m_dev_blocks - used) : 0;
  return m.m_img_blocks < c ? m.m_img_blocks : c;
}

void Head(u8* page, u32 bytes, const u8 signature[13]) {
  std::memset(page, 0xFF, bytes);
  std::memcpy(page, signature, 13);
  page[13] = 0;
}

void List(const BadBlockMgr& m, int s, u8* page, u32 bytes, u32 at) {
  for (u32 i = 0; i < m.m_bb_listed[s] && at + 2 <= bytes; ++i, at += 2) {
    const u32 b = m.m_bb_list[s][i].dwBlock;
    page[at] = (u8)b;
    page[at + 1] = (u8)(b >> 8);
  }
}

}  // namespace signedlist
