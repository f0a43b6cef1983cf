// The read-time judgement of the per-socket bad-block lists: too many bad
// blocks, a bad block 0, a bad block in the "Required good block area".
#pragma once
#include "BadBlockMgr.h"

namespace bblist {

// Per socket: a list past m_blk_bad_max + 1 entries posts "To many bad blocks
// on Skt%d, need:%d blocks" and is cut to m_blk_bad_max entries; otherwise the
// first entry in list order that is block 0 (when `block_zero_fails`) or lies
// in the required-good range posts its message. Each message fails the socket
// (READ, 1 << s, 0, 1). 1 when the host answered a report with false, else 0.
int JudgeLists(BadBlockMgr& m, bool block_zero_fails);

}  // namespace bblist
