// Where the skip family's layouts put a block, worked out from the formats
// alone: upward past bad blocks from a start, and downward from the last block.
#pragma once
#include <algorithm>
#include <vector>

#include "types.h"

namespace skipmodel {

typedef std::vector<u32> Blocks;

inline bool Listed(const Blocks& bad, u32 b) { return std::find(bad.begin(), bad.end(), b) != bad.end(); }

// The n-th (from 0) block at or after `from` that is not bad.
inline u32 Good(const Blocks& bad, u32 from, u32 n) {
  for (u32 p = from;; ++p)
    if (!Listed(bad, p) && n-- == 0) return p;
}

// Logical block t of the device's top blocks on `blocks` blocks, placed downward
// past the bad blocks: the last one on the highest good block, the one below on
// the second highest, and so on.
inline u32 TopDown(const Blocks& bad, u32 t, u32 blocks) {
  u32 r = t, c = blocks - 1, k;
  do {
    k = 0;
    for (u32 e : bad) k += e >= r && e <= c;
    c = r - 1;
    r -= k;
  } while (k != 0);
  return r;
}

}  // namespace skipmodel
