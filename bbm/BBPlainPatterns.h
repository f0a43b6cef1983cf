// Small shared steps of the zone, partition and boot-area schemes: counting a
// socket's listed bad blocks in a range, the skip walk from a lower bound, the
// socket-fail report and the deselection of a block range.
#pragma once
#include "BadBlockMgr.h"

namespace BBPlain {

// Entries of socket s's list with low <= block <= high (unsigned).
u32 ListedIn(const BadBlockMgr& m, int s, u32 low, u32 high);

// True when any socket lists the block.
bool ListedOnAny(const BadBlockMgr& m, u32 block);

// The skip walk: from candidate `block` and lower bound `low`, move the candidate on
// by the listed blocks the last step newly covered, until none is covered.
u32 SkipFrom(const BadBlockMgr& m, int s, u32 block, u32 low);

// Posts the line, reports socket index s failed with operation 6 (mask 1 << s, 0, 1);
// false when the host answered false (asked to stop).
bool FailSocket(FlashProgAPI* api, int s, const char* line);

// Deselects blocks [first, end) from programming in ascending order; then
// BlockEnableUpdate when `update`.
void DeselectRange(FlashProgAPI* api, u32 first, u32 end, bool update);

}  // namespace BBPlain
