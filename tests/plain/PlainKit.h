// Geometries and small references shared by the plain-scheme tests.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SchemeKit.h"

namespace plain {

// 64 blocks of 4 pages, 16 + 4 words of 16 bits, 6 bad blocks allowed.
inline BadBlockMgr::BB_SCHEME_PARAMS Small() { return SchemeKit::SmallGeometry(); }
// The same with 64 spare words (the large-page schemes test only the spare size).
inline BadBlockMgr::BB_SCHEME_PARAMS Spare64() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.page_main_words = 32;
  p.page_spare_words = 64;
  return p;
}
// 16 blocks of 128 pages: the pages the MLC schemes leave out all exist.
inline BadBlockMgr::BB_SCHEME_PARAMS Mlc() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.dev_blocks = p.img_blocks = 16;
  p.pages_per_block = 128;
  p.max_bad_blocks = 3;
  return p;
}
// Small on an 8-bit bus.
inline BadBlockMgr::BB_SCHEME_PARAMS Byte() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.bus_width = 8;
  return p;
}
// 8-bit bus, 2048 + 64 bytes per page: the page-check scheme's geometry.
inline BadBlockMgr::BB_SCHEME_PARAMS Mtk() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.dev_blocks = p.img_blocks = 32;
  p.pages_per_block = 2;
  p.max_bad_blocks = 4;
  p.page_main_words = 2048;
  p.page_spare_words = 64;
  p.bus_width = 8;
  return p;
}

// The skip placement stated plainly: logical block L goes to the (L + 1)-th block
// not in the set.
inline u32 NthGoodBlock(const std::set<u32>& bad, u32 logical) {
  u32 good = 0;
  for (u32 p = 0;; ++p) {
    if (bad.count(p)) continue;
    if (good++ == logical) return p;
  }
}

typedef std::vector<std::pair<std::string, u32>> Settings;

inline void Apply(SchemeKit& kit, const Settings& settings) {
  for (const auto& s : settings) kit.Set(s.first, s.second);
}

// Whether the event log holds the lines in this order (others may lie between).
inline bool PostedInOrder(const std::vector<std::string>& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& l : log)
    if (at < lines.size() && l == lines[at]) ++at;
  return at == lines.size();
}

}  // namespace plain
