// The partition settings and the shortage report of the multi bad-block scheme
// partitions: "ALG_MBBS: Partition <j> Start|Length|Size", slots from 0.
#pragma once
#include "QmpPartitions.h"

namespace mbbs {

// Reads slot j's Start, Length and Size (each only after the one before was
// there); a missing one empties the slot (every field 0xFFFFFFFF). A Length past
// the Size, a Start inside the slot before (from slot 2 on) and an End past the
// device raise 553 before the slot is stored. End = Start + Size - 1.
void ReadSlot(BadBlockMgr& m, const qmp::Layout& l, u32 j, const char* file);

// The shortage line: slot, displayed socket number.
extern const char* const kShortage;

// Reports slot a short of good blocks on socket index s.
void FailSlot(const BadBlockMgr& m, int s, u32 a);

}  // namespace mbbs
