// Pieces the flash-table schemes share: the partition settings, the shortage
// report and skip mapping,
// the page copy and byte exchange of the table read-back, and the hand-over of
// the bad blocks read from the tables. Raises name the caller's file.
#pragma once
#include "BadBlockMgr.h"

namespace bbtable {

// Reads "QMP Partition <j + 1> Start", "... End" and "... Length" (required)
// straight into slot j of the arrays and sets its size, End - Start + 1.
void ReadSlot(BadBlockMgr& m, u32 j, u32* start, u32* end, u32* length, u32* size, const char* file);

// Posts `text` (a "%d ... %d" line: slot, displayed socket number) and reports
// socket index s failed (READ, 1 << s, 0, 1).
void FailShort(const BadBlockMgr& m, int s, const char* text, u32 slot);

// Skip mapping of [start, end] on socket index s into `map`: each block takes the
// next candidate the listed blocks (passed in list order) leave free. With
// `keep_past_device` the blocks pushed past the device keep their entries. End at
// or past the device raises EXC_ASSERT `end_assert`, a negative Start "assert
// failed: logBlock>=0"; false then, nothing mapped.
bool SkipMap(const BadBlockMgr& m, int s, u32 start, u32 end, u32* map, bool keep_past_device,
             const char* end_assert, const char* file);

// Exchanges the two bytes of every 16-bit unit.
void SwapEndianBuff(u8* buf, u32 bytes);

// Page words to bytes: width 16 high-order byte first, width 8 the low-order
// byte; 0 words is a whole page, width 0 the bus width. Another width raises 553
// "Flexmemcpy Error\n".
void Flexmemcpy(const BadBlockMgr& m, u8* dst, const u16* src, u32 words, u32 width, const char* file);

// The bad blocks read from the tables (`info`, a socket mask per block) into
// `scan`; false when no table was found. Each socket in the job without a table
// of its own fails: "Fresh and Reprogram devices are mixed %x", 0x4242.
bool GetBadBlockInfo(const BadBlockMgr& m, u8* scan, s32 found_page, const u8* info,
                     const u32 found_block[MAX_SOCKET_NUM]);

}  // namespace bbtable
