// Helpers of the structure-writing scheme tests: geometries, per-socket page
// requests, and bit-serial references for the codes the structures carry.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchemeKit.h"

typedef std::vector<u8> Bytes;

inline BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 blocks, u32 pages, u32 main_words, u32 spare_words, u8 bus,
                                              u32 max_bad) {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = blocks;
  p.img_blocks = blocks;
  p.pages_per_block = pages;
  p.max_bad_blocks = max_bad;
  p.page_main_words = main_words;
  p.page_spare_words = spare_words;
  p.bus_width = bus;
  return p;
}

// What the scheme hands out for one page, per socket (empty: null pointer).
struct SocketPages {
  BadBlockMgr::DATA_MODE_E mode;
  std::vector<Bytes> page;  // four entries
};
inline SocketPages PagesOf(SchemeKit& kit, u32 block, u32 page) {
  ImagePageInfo req = kit.WholeWindow();
  SocketPages out;
  out.mode = BadBlockMgr::DATA_MODE_SINGLE;
  u8* p[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  kit.scheme->PageDataGet(block, page, out.mode, p, req);
  const u32 n = kit.PageBytes();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u8* q = out.mode == BadBlockMgr::DATA_MODE_SINGLE ? p[0] : p[s];
    out.page.push_back(q ? Bytes(q, q + n) : Bytes());
  }
  return out;
}

// The image bytes of one page.
inline Bytes ImagePage(const SchemeKit& kit, u32 block, u32 page) {
  const u64 at = ((u64)block * kit.params.pages_per_block + page) * kit.PageBytes();
  return Bytes(kit.host.image.begin() + (long)at, kit.host.image.begin() + (long)(at + kit.PageBytes()));
}

inline void PutLE(Bytes& b, u32 at, u32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (u8)(v >> (8 * i));
}
inline u32 GetLE(const Bytes& b, u32 at) {
  return (u32)b[at] | ((u32)b[at + 1] << 8) | ((u32)b[at + 2] << 16) | ((u32)b[at + 3] << 24);
}

// The list-page CRC bit by bit: remainder mod x^32 + 0x04C11DB7 of the message with
// its first 32 bits complemented, no zero bits appended, complemented.
inline u32 RefListCrc(const u8* d, u32 n) {
  u32 r = ~((u32)d[0] << 24 | (u32)d[1] << 16 | (u32)d[2] << 8 | d[3]);
  for (u32 i = 4; i < n; ++i)
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = r >> 31;
      r = (r << 1) | ((d[i] >> bit) & 1u);
      if (top) r ^= 0x04C11DB7u;
    }
  return ~r;
}

// First differing byte, for readable failures.
inline std::string FirstDiff(const Bytes& got, const Bytes& want) {
  if (got.size() != want.size()) return "size " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " vs " + std::to_string(want[i]);
  return "equal";
}
