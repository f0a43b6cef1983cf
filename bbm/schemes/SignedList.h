// Pieces of the signed bad-block list page of the Techsonic layouts.
#pragma once
#include "BadBlockMgr.h"

namespace signedlist {

// Allocates each missing page buffer of `bytes` bytes; 553 without memory or when
// a page cannot hold the list head.
void Allocate(const BadBlockMgr& m, u8* pages[MAX_SOCKET_NUM], u32 bytes, const char* file);

// min(m_img_blocks, m_dev_blocks - offset - m_blk_bad_max), 0 when nothing is left.
u32 ImageBlocks(const BadBlockMgr& m, u32 offset);

// The page filled with FF, the 13-byte signature at 0 and 00 at 13.
void Head(u8* page, u32 bytes, const u8 signature[13]);

// The socket's listed bad blocks, 16-bit little-endian, from byte `at` on; the
// entries that would pass the page end are left out.
void List(const BadBlockMgr& m, int s, u8* page, u32 bytes, u32 at);

}  // namespace signedlist
