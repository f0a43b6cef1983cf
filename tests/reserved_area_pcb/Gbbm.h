// Shared helpers of the reserved-area scheme tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchemeKit.h"

typedef std::vector<u8> Bytes;

inline BadBlockMgr::BB_SCHEME_PARAMS Geo(u32 blocks, u32 pages, u32 main_words, u32 spare_words, u8 bus) {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = blocks;
  p.img_blocks = blocks;
  p.pages_per_block = pages;
  p.max_bad_blocks = 20;
  p.page_main_words = main_words;
  p.page_spare_words = spare_words;
  p.bus_width = bus;
  return p;
}

// RBA/UBA settings of the family.
inline void Areas(SchemeKit& kit, u32 rba_start, u32 rba_blocks, u32 uba_start, u32 unlocked) {
  kit.Set("RBA area: Start block", rba_start);
  kit.Set("RBA area: Number of blocks", rba_blocks);
  kit.Set("UBA area: Start block", uba_start);
  kit.Set("Unlocked area: Start block", unlocked);
}

struct SocketPages {
  BadBlockMgr::DATA_MODE_E mode;
  std::vector<Bytes> page;  // four entries, empty for a null pointer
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

inline Bytes ImagePage(const SchemeKit& kit, u32 block, u32 page) {
  const u64 at = ((u64)block * kit.params.pages_per_block + page) * kit.PageBytes();
  return Bytes(kit.host.image.begin() + (long)at, kit.host.image.begin() + (long)(at + kit.PageBytes()));
}

inline Bytes Slice(const Bytes& b, u32 at, u32 n) { return Bytes(b.begin() + at, b.begin() + at + n); }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const Bytes& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}
inline Bytes Fill(u32 n, u8 v) { return Bytes(n, v); }
inline Bytes Swapped(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}
inline bool HasLine(const SchemeKit& kit, const std::string& line) {
  for (const std::string& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}
