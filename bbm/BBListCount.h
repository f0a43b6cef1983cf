// Counts over the per-socket bad-block lists that the zone, partition and
// boot-area schemes judge by.
#pragma once
#include "BadBlockMgr.h"

namespace bblist {

// Entries of socket s's list with low <= block <= high (unsigned).
u32 CountIn(const BadBlockMgr& m, int s, u32 low, u32 high);

// True when any socket lists the block.
bool ListedOnAny(const BadBlockMgr& m, u32 block);

}  // namespace bblist
