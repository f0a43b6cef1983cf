// Shared set-up of the partition skip tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchemeKit.h"

namespace s6 {

struct Part {
  u32 start, end, length;  // pages, as the host holds them
};

// "SMP Partition Number" and each partition's three settings.
inline void SetParts(SchemeKit& kit, const std::vector<Part>& parts) {
  kit.Set("SMP Partition Number", (u32)parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
    kit.Set(n + "Start", parts[i].start);
    kit.Set(n + "End", parts[i].end);
    kit.Set(n + "Length", parts[i].length);
  }
}

// Partition of whole blocks [first, last] with `blocks` blocks of data.
inline Part Blocks(const SchemeKit& kit, u32 first, u32 last, u32 blocks) {
  const u32 ppb = kit.params.pages_per_block;
  return Part{first * ppb, last * ppb + ppb - 1, blocks * ppb};
}

// Blocks left in the program selection.
inline std::vector<u32> Selected(const SchemeKit& kit) {
  std::vector<u32> v;
  for (u32 b = 0; b < kit.params.dev_blocks; ++b)
    if (kit.host.BlockSelected(1, b)) v.push_back(b);
  return v;
}

inline std::vector<u32> Range(u32 first, u32 last) {
  std::vector<u32> v;
  for (u32 b = first; b <= last; ++b) v.push_back(b);
  return v;
}

inline std::vector<u32> Cat(std::vector<u32> a, const std::vector<u32>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Byte offset of an image page.
inline s64 ImageAt(const SchemeKit& kit, u32 block, u32 page) {
  return ((s64)block * kit.params.pages_per_block + page) * kit.PageBytes();
}

// 2048-byte main areas with 64 spare bytes on an 8-bit bus.
inline BadBlockMgr::BB_SCHEME_PARAMS SgGeometry(u32 blocks, u32 max_bad) {
  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::SmallGeometry();
  g.dev_blocks = blocks;
  g.img_blocks = blocks;
  g.pages_per_block = 4;
  g.max_bad_blocks = max_bad;
  g.page_main_words = 2048;
  g.page_spare_words = 64;
  g.bus_width = 8;
  return g;
}

// The 2112 bytes the scheme hands out for socket index s (empty for no page),
// over the whole image.
inline std::vector<u8> SgPage(SchemeKit& kit, u32 block, u32 page, int s) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(block, page, mode, pages, req);
  const u8* p = mode == BadBlockMgr::DATA_MODE_SINGLE ? pages[0] : pages[s];
  return p ? std::vector<u8>(p, p + 2112) : std::vector<u8>();
}

struct Slot {
  u32 start, end, length;  // blocks
};

// The 64 QMP settings with attributes; slots past the list are empty.
inline void SetQmp(SchemeKit& kit, const std::vector<Slot>& slots) {
  for (u32 j = 0; j < 16; ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    const Slot sl = j < slots.size() ? slots[j] : Slot{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    kit.Set(n + "Start", sl.start);
    kit.Set(n + "End", sl.end);
    kit.Set(n + "Length", sl.length);
    kit.Set(n + "Attribute", 0);
  }
}

}  // namespace s6
