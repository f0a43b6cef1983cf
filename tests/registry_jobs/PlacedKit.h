// Small helpers for the structure checks of the registry rows: page bytes,
// the plain skip translation and a socket's listed bad blocks.
#pragma once
#include <algorithm>
#include <functional>
#include <vector>

#include "RegistryRow.h"

namespace rows {

const u32 kDevBlocks = 1024, kPageBytes = 2112;

using Page = std::vector<u8>;

inline Page Blank() { return Page(kPageBytes, 0xFF); }

inline void Put32Le(Page& p, u32 at, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[at + i] = (u8)(v >> (8 * i));
}
inline void Put16Be(Page& p, u32 at, u32 v) { p[at] = (u8)(v >> 8), p[at + 1] = (u8)v; }
inline void Put32Be(Page& p, u32 at, u32 v) { Put16Be(p, at, v >> 16), Put16Be(p, at + 2, v); }

inline void Put16Le(Page& p, u32 at, u32 v) { p[at] = (u8)v, p[at + 1] = (u8)(v >> 8); }

// The plain skip translation: the logical block moved past every bad block at
// or below it, until stable.
inline u32 Skip(const std::vector<u32>& bad, u32 logical) {
  u32 p = logical, before = ~0u;
  while (p != before) {
    before = p;
    p = logical + (u32)std::count_if(bad.begin(), bad.end(), [&](u32 b) { return b <= before; });
  }
  return p;
}

// The skip translation from first block `from`: the bad blocks at or above it count.
inline u32 SkipFrom(const std::vector<u32>& bad, u32 from, u32 logical) {
  std::vector<u32> above;
  for (u32 b : bad)
    if (b >= from) above.push_back(b);
  return Skip(above, logical);
}

// Each listed bad block of a socket in order, as the page lists them.
inline std::vector<u32> Listed(const Devices& d, unsigned dut) {
  std::vector<u32> v = d.FactoryBad()[dut];
  std::sort(v.begin(), v.end());
  return v;
}

inline void SwapPairs(Page& p) {
  for (u32 i = 0; i + 1 < p.size(); i += 2) std::swap(p[i], p[i + 1]);
}

// The two highest good blocks of a socket, highest first.
inline void TopGood(const std::vector<u32>& bad, u32 (&at)[2]) {
  u32 b = kDevBlocks;
  for (u32& a : at) {
    do --b;
    while (std::count(bad.begin(), bad.end(), b));
    a = b;
  }
}

// The ICERA header and bitmap pages of both ICERA forms, `coded` adding the
// spare codes to a page in the target's byte order.
void IceraPagesCoded(Devices& d, bool last_block, const std::function<Page(Page)>& coded);

// The Monahans relocation table (20 reserved blocks) on the last page of block
// 0, the image's spare bytes under it.
void MonahansTable(Devices& d);
// The same with `reserved` pool blocks below `top`.
std::function<void(Devices&)> MonahansTableOf(u32 reserved, u32 top);

// Further structure checks, one file a family group.
void AddPlacedChecksSkipMapsTables(std::vector<Row>& rows);
void AddPlacedChecksMtkRbaFs(std::vector<Row>& rows);

}  // namespace rows
