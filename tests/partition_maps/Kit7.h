// Geometries and partition settings shared by the partition-map scheme tests.
#pragma once
#include <string>
#include <vector>

#include "SchemeKit.h"

namespace s7 {

struct Part {
  u32 start, end, length;
};
const u32 kEmpty = 0xFFFFFFFFu;

// 64 blocks of 4 pages, 256 + 8 words of 16 bits: a 512-byte main area, 16 spare bytes.
inline BadBlockMgr::BB_SCHEME_PARAMS Small() {
  BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::SmallGeometry();
  p.page_main_words = 256;
  p.page_spare_words = 8;
  p.max_bad_blocks = 12;
  return p;
}
// The module's device: 1024 blocks, 1024 + 32 words, 16-bit.
inline BadBlockMgr::BB_SCHEME_PARAMS Device() { return SchemeKit::DeviceGeometry(); }
// 8-bit bus, 512 + 16 bytes.
inline BadBlockMgr::BB_SCHEME_PARAMS Byte512() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.bus_width = 8;
  p.page_main_words = 512;
  p.page_spare_words = 16;
  return p;
}
// A geometry with the given main and spare words.
inline BadBlockMgr::BB_SCHEME_PARAMS Pages(u32 main_words, u32 spare_words, u8 bus = 16) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.page_main_words = main_words;
  p.page_spare_words = spare_words;
  p.bus_width = bus;
  return p;
}

// "<prefix> Partition <n> ..." for slots [0, slots): the given partitions first,
// the rest empty (Start -1).
inline void SetParts(SchemeKit& kit, const std::vector<Part>& parts, const char* prefix = "QMP", u32 first = 1,
                     u32 slots = 16) {
  for (u32 j = 0; j < slots; ++j) {
    const Part p = j < parts.size() ? parts[j] : Part{kEmpty, kEmpty, 0};
    const std::string n = std::string(prefix) + " Partition " + std::to_string(j + first) + " ";
    kit.Set(n + "Start", p.start);
    kit.Set(n + "End", p.end);
    kit.Set(n + "Length", p.length);
  }
}

// One "ALG_MBBS: Partition <j> ..." slot.
struct Slot {
  u32 start, length, size;
};
// The Start, Length and Size settings of slots 0 .. slots.size() - 1.
inline void SetMbbs(SchemeKit& kit, const std::vector<Slot>& slots) {
  for (u32 j = 0; j < slots.size(); ++j) {
    const std::string n = "ALG_MBBS: Partition " + std::to_string(j) + " ";
    kit.Set(n + "Start", slots[j].start);
    kit.Set(n + "Length", slots[j].length);
    kit.Set(n + "Size", slots[j].size);
  }
}

// Program-selection calls as (block, on) pairs.
inline std::vector<std::pair<u32, bool>> Selection(const SchemeKit& kit, u32 kind = 1) {
  std::vector<std::pair<u32, bool>> v;
  for (const auto& c : kit.host.block_enable_sets)
    if (c.kind == kind) v.push_back({c.block, c.on});
  return v;
}
// Descending block run [hi .. lo] switched off.
inline void OffDown(std::vector<std::pair<u32, bool>>& v, u32 hi, u32 lo) {
  for (u32 b = hi + 1; b-- > lo;) v.push_back({b, false});
}

// The table up to and including the end code (at most `limit` codes).
inline std::vector<u16> Codes(const u16* t, u32 limit = 4096) {
  std::vector<u16> v;
  for (u32 i = 0; t && i < limit; ++i) {
    v.push_back(t[i]);
    if (t[i] == 15) break;
  }
  return v;
}
// n codes: zero but the given ones and the end code at n - 1.
inline std::vector<u16> Table(u32 n, std::vector<std::pair<u32, u16>> set) {
  std::vector<u16> v(n, 0);
  v[n - 1] = 15;
  for (auto& e : set) v[e.first] = e.second;
  return v;
}

}  // namespace s7
