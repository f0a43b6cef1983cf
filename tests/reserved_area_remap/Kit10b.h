// Geometries and helpers of the relocation and remap scheme tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SchemeKit.h"

namespace s10b {

typedef std::vector<std::pair<std::string, u32>> Settings;

inline void Apply(SchemeKit& kit, const Settings& s) {
  for (const auto& kv : s) kit.Set(kv.first, kv.second);
}

// 2048 + 64 byte pages on an 8-bit or 16-bit bus.
inline BadBlockMgr::BB_SCHEME_PARAMS Large(u8 bus, u32 blocks = 1024, u32 pages = 4) {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = blocks;
  p.img_blocks = blocks;
  p.pages_per_block = pages;
  p.max_bad_blocks = 20;
  p.page_main_words = bus == 8 ? 2048 : 1024;
  p.page_spare_words = bus == 8 ? 64 : 32;
  p.bus_width = bus;
  return p;
}

// 512 + 16 byte pages.
inline BadBlockMgr::BB_SCHEME_PARAMS Small512(u8 bus, u32 blocks = 64, u32 pages = 32) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Large(bus, blocks, pages);
  p.page_main_words = bus == 8 ? 512 : 256;
  p.page_spare_words = bus == 8 ? 16 : 8;
  return p;
}

inline std::vector<u8> Hex(std::initializer_list<int> v) {
  std::vector<u8> r;
  for (int x : v) r.push_back((u8)x);
  return r;
}

inline std::vector<u8> Slice(const std::vector<u8>& v, size_t at, size_t n) {
  return std::vector<u8>(v.begin() + at, v.begin() + at + n);
}

// The image bytes of logical page (block, page).
inline std::vector<u8> ImagePage(const SchemeKit& kit, u32 block, u32 page) {
  const u32 pb = kit.PageBytes();
  const size_t at = ((size_t)block * kit.params.pages_per_block + page) * pb;
  return std::vector<u8>(kit.host.image.begin() + at, kit.host.image.begin() + at + pb);
}

inline bool Logged(const SchemeKit& kit, const std::string& line) {
  for (const auto& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}

inline u32 FailMask(const SchemeKit& kit) {
  u32 m = 0;
  for (const auto& r : kit.host.fail_reports) m |= r.mask;
  return m;
}

// The block numbers deselected from programming (kind 1, off), in call order.
inline std::vector<u32> Deselected(const SchemeKit& kit) {
  std::vector<u32> r;
  for (const auto& c : kit.host.block_enable_sets)
    if (c.kind == 1 && !c.on) r.push_back(c.block);
  return r;
}

}  // namespace s10b
