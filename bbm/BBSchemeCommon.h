// Building blocks the plain schemes share: the skip walk, the block counts,
// special bad-block mark tables, socket-fail reports, block deselection and the
// "Bad Block Marker Offset" setting. Every helper takes the scheme it works for;
// raises name the caller's line and file.
#pragma once
#include "BadBlockMgr.h"

namespace bbcommon {

// End code of a special bad-block mark table.
constexpr u16 kMarkEnd = 15;

// The code under which a word of a mark table reads a mark on its own: the even
// code of the same compare (whole word 2, low byte 4, high byte 6). The engine
// ORs even codes, so a block whose table names several words is bad when any of
// them reads marked (a factory mark sits in one word only), and an image page
// for a mark page must leave every one of them unmarked.
constexpr u16 OwnMarkCode(u16 compare) {
  return compare >= 1 && compare <= 6 ? (u16)((compare + 1u) & ~1u) : compare;
}

// Raises through the scheme's host (ExcErrorMsg without one); does not return
// with a host.
void Raise(const BadBlockMgr& m, u32 code, u32 line, const char* file, const char* message);

// Whether socket index s lists the block among its m_bb_listed entries.
bool IsListed(const BadBlockMgr& m, int s, u32 block);

// Takes the sockets of `mask` (bit s = socket index s) out of a page: the mode
// becomes per socket and their pointers null. An empty mask changes nothing.
void DropPages(BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], u32 mask);

// ---- Skip walk ----

// Physical block of a logical block on socket index s: counted from the first
// block, past every listed bad block at or below the candidate, until stable.
u32 SkipWalk(const BadBlockMgr& m, int s, u32 block, u32 first);

// Which sockets a result at or beyond m_dev_blocks is an error for.
enum RangeCheck { CHECK_ALL_SOCKETS, CHECK_ACTIVE_SOCKETS };

// The skip translation of all four sockets; a result past the device raises
// EXC_BLOCK_RANGE (40), no message, on the sockets the policy names. Sockets of
// `left_out` (bit s = socket index s) whose walk ends past the device keep
// `block` and raise nothing.
void SkipTranslate(const BadBlockMgr& m, u32 block, u32 out[MAX_SOCKET_NUM], u32 first, RangeCheck check,
                   u32 line, const char* file, u32 left_out = 0);

// Reports each socket whose skip walk from block 0 puts `block` at or past
// `limit` failed with its listed count and 0x4444; returns the socket-index mask
// of those sockets.
u32 FailShortSockets(const BadBlockMgr& m, u32 block, u32 limit);

// min(m_img_blocks, m_dev_blocks - m_blk_bad_max), the difference unsigned.
u32 SkipBlockCount(const BadBlockMgr& m);
// min(m_img_blocks, m_dev_blocks).
u32 PlainBlockCount(const BadBlockMgr& m);

// ---- Special bad-block mark tables ----

// A table of `entries` codes in host memory (`bytes` bytes, at least 2 x entries;
// 0 = exactly that), every entry 0 but the last, which holds the end code.
// No memory raises EXC_CONFIG (553) "Not Enough Available Memory.".
u16* MarkTableNew(const BadBlockMgr& m, u32 entries, u32 line, const char* file, u32 bytes = 0);
// Gives a table back to the host; the pointer becomes null.
void MarkTableFree(const BadBlockMgr& m, u16*& table);

// ---- Socket failure ----

// Posts the line (none when null), then reports socket index s failed with
// operation READ, mask 1 << s and the given address and value. Returns the host's
// answer (false: the host asks to stop).
bool FailSocket(const BadBlockMgr& m, const char* post, int s, u32 address, u32 value);

// ReportBadBlock of a scheme with a range that must be good: each socket of the
// mask counts the block as found; inside [start, start + count) the socket is
// reported failed at once (READ, 1 << s, block x 4096 + 2048, 0) and the block is
// not listed, elsewhere it is listed as the base does. `who` names the class in
// the debug line. 1 when the host answered a report with false, else 0; before
// Initialize EXC_ASSERT (32) "not intialized".
int ReportBadBlockRequiredGood(BadBlockMgr& m, u16 socket_mask, u32 block, u32 start, u32 count, const char* who,
                               u32 line, const char* file);

// ---- Image data ----

// Refuses an image that holds data in logical block `slot`, a block the scheme's
// own structure takes: a byte other than FF on any of its pages raises
// EXC_DATA_SIZE (41) "User data image size exceeds maximum available size (%d
// bytes provided, %d bytes max)" with the image bytes up to the last such page
// and `slot` blocks. A slot at or past the image's blocks passes.
void RefuseImageDataIn(const BadBlockMgr& m, u32 slot, u32 line, const char* file);

// ---- Block selection ----

// Deselects blocks [first, end) from programming (kind 1), in ascending order;
// `only_selected` skips blocks the host has not selected; `update` applies the
// changes with BlockEnableUpdate afterwards. An empty range deselects nothing.
void DeselectBlocks(const BadBlockMgr& m, u32 first, u32 end, bool only_selected, bool update);

// ---- Settings ----

// "Bad Block Marker Offset" = 1 asks for `offset_for_one` on 2048-word pages
// (stored in m_bb_mark_offset); on another page size it raises EXC_CONFIG (553)
// "Invalid setting for "BB Marker Offset"". Any other value, or none, changes nothing.
void MarkerOffsetSetting(BadBlockMgr& m, u32 offset_for_one, u32 line, const char* file);

}  // namespace bbcommon
