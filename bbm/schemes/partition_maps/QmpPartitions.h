// The QMP partition pattern the partition-map schemes share: partition settings,
// program selection by gaps, per-socket block maps, the reserve check and the
// special bad-block mark table. Each scheme keeps its own members; these helpers
// work on views of them.
#pragma once
#include <cstddef>

#include "BadBlockMgr.h"

namespace qmp {

const u32 kEmpty = 0xFFFFFFFFu;
const u32 kSlots = 16;

enum Field { START = 0, END = 1, LENGTH = 2 };

// "QMP Partition 1 Start" ... "QMP Partition 16 Length".
extern const char* const kStartNames[kSlots];
extern const char* const kEndNames[kSlots];
extern const char* const kLengthNames[kSlots];

// "<prefix> Partition <number> Start|End|Length".
void FormatName(char* buf, size_t len, const char* prefix, u32 number, Field f);

// A scheme's partition members.
struct Layout {
  u32* start;
  u32* end;
  u32* length;
  u32* size;
  u32* pad;  // may be null when the scheme keeps no gaps
  u32 slots;
  bool Used(u32 j) const { return start[j] != kEmpty; }
  u64 DataEnd(u32 j) const { return (u64)start[j] + length[j]; }
};

// Reads Start, End and Length of slot j (required, in that order), sets its size
// and refuses an End past the device (553).
void ReadSlot(BadBlockMgr& m, const Layout& l, u32 j, const char* start_name, const char* end_name,
              const char* length_name, const char* file);
// The same for every slot with names "<prefix> Partition <j + first> ...".
void ReadSlots(BadBlockMgr& m, const Layout& l, const char* prefix, u32 first, const char* file);

// Refuses (553 "Partition layout is invalid.") used slots behind an empty one,
// partitions out of order or overlapping, a Length past the End, and data past
// the device: the gap counts of the selection would turn negative.
void CheckLayout(const BadBlockMgr& m, const Layout& l, const char* file);

// Program selection by gaps, slots from the last down: `tail` takes the blocks
// behind a used last slot's data out first; `update` calls BlockEnableUpdate once
// per slot. Without any partition every block leaves.
void SelectByGaps(const BadBlockMgr& m, const Layout& l, bool tail, bool update);

// Allocates each null map (m_dev_blocks entries, host memory); 553 without memory.
void AllocMaps(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], const char* file);
void FreeMaps(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM]);

// Map entry of a logical block; unplaced past the device.
inline u32 MapEntry(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], int s, u32 block) {
  return maps[s] && block < m.m_dev_blocks ? maps[s][block] : kEmpty;
}

struct MapRules {
  const char* shortage;       // "%d ... %d" event-log line: slot, displayed socket
  u32 lead;                   // physical candidate starts this many blocks below Start
  bool signed_shortage;       // count - reserve compared as a signed value
  u32 first_slot;             // slots below are not mapped here
};

// One socket's map over every used slot: counts the listed bad blocks of each
// partition into bad[j], fails the socket when they exceed the reserve, and places
// the partition's logical blocks on the blocks the socket does not list.
void MapSocket(const BadBlockMgr& m, const Layout& l, int s, u32* map, u32* bad, const MapRules& rules,
               const char* file);
// The same over the slots from rules.first_slot on, leaving the other map entries
// and counts as they are.
void MapSlots(const BadBlockMgr& m, const Layout& l, int s, u32* map, u32* bad, const MapRules& rules,
              const char* file);

// The special bad-block mark table of n codes (host memory, end code last) filled
// from "Special BB Mark Valid", "Bad Block Marker Offset" and "Bad Block Mark Masks".
// The table is stored in `table` before any setting is judged, so the owner
// releases it also after a raise.
void MarkTable(const BadBlockMgr& m, u16*& table, u32 n, const char* file);
// A table of n codes (room for `bytes`, 0 = 2n) with the given nonzero codes.
struct Code {
  u16 index, code;
};
void FixedTable(const BadBlockMgr& m, u16*& table, u32 n, u32 bytes, const Code* codes, u32 count, const char* file);
// The bus word size must be 1 or 2 (553 otherwise).
void CheckWordSize(const BadBlockMgr& m, const char* file, u32 line);

// Main-area bytes of a page.
inline u32 MainBytes(const BadBlockMgr& m) { return m.m_page_size * m.m_dev_word_size; }
// Spare bytes of a page: the length of the mark table.
inline u32 SpareBytes(const BadBlockMgr& m) { return m.m_spare_sz_words * m.m_dev_word_size; }

}  // namespace qmp
