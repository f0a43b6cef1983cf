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

}  // namespace s6
