// Geometries and page requests of the scheme tests: what a scheme hands out for
// one page, per socket, and the image bytes of a page.
#pragma once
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
