// Shared helpers of the reserved-area scheme tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../plain/PageKit.h"

inline BadBlockMgr::BB_SCHEME_PARAMS Geo(u32 blocks, u32 pages, u32 main_words, u32 spare_words, u8 bus) {
  return Geometry(blocks, pages, main_words, spare_words, bus, 20);
}

// RBA/UBA settings of the family.
inline void Areas(SchemeKit& kit, u32 rba_start, u32 rba_blocks, u32 uba_start, u32 unlocked) {
  kit.Set("RBA area: Start block", rba_start);
  kit.Set("RBA area: Number of blocks", rba_blocks);
  kit.Set("UBA area: Start block", uba_start);
  kit.Set("Unlocked area: Start block", unlocked);
}

// The ID, Attribute, Start and Length settings of partition n of an XSR list.
inline void XsrPartition(SchemeKit& kit, u32 n, u32 id, u32 attr, u32 start, u32 length) {
  const std::string p = "Partition " + std::to_string(n) + " ";
  kit.Set(p + "ID", id);
  kit.Set(p + "Attribute", attr);
  kit.Set(p + "Start", start);
  kit.Set(p + "Length", length);
}

// The areas of the XSR partition-list tests, partition starts in blocks.
inline void XsrBase(SchemeKit& kit) {
  Areas(kit, 240, 16, 2, 100);
  kit.Set("Partition Table Format start size", 0);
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
