// The UBI partition table read from the image's first block, shared by the UBI
// partition schemes: entries, selection, per-socket maps over the image's logical
// blocks, blank regions that receive only an erase-counter header page.
#pragma once
#include "BadBlockMgr.h"

namespace ubi {

const u32 kEntries = 15;
const u32 kCountAt = 4;
const u32 kEntriesAt = 512;
const u32 kFlagsAt = 752;

struct Entry {
  u32 LStart, LSize, PStart, PSize;
};
struct Region {
  u32 start, end;
};

// The table and layout state of a UBI scheme.
struct Layout {
  Entry m_table[kEntries];
  Region m_Blank_info[kEntries];
  u8 IsUBIFS[kEntries];
  u32 m_num_partitions;
  u32 m_used;  // entries converted (up to the first with LSize 0)
  u32 m_tot_img_blks;
  u32 m_tot_real_img_blks;
  u32 m_head_count;
  bool Ubi(u32 i) const { return i < m_used && IsUBIFS[i] == 1; }
  // The UBI entry whose data holds the logical block, or kEntries.
  u32 DataEntry(u32 block) const;
  u32 BlankEntry(u32 block) const;
};

// Reads the table, makes the selection; raises on a table outside the layout.
// With `spill`, a blank region past the image is cut at its end, block 0 is
// selected to take one header, and *spill is set.
void ReadTable(BadBlockMgr& m, Layout& t, const char* file, u8* spill = nullptr);
// One socket's map (m_img_blocks entries).
void MapSocket(const BadBlockMgr& m, const Layout& t, int s, u32* map, const char* file);
// The generated erase-counter header page of an entry with image sequence `seq`.
void BuildHeader(const BadBlockMgr& m, u8* page, const u8 seq[4]);
// The spare codes of a header page (four 521-byte messages).
void CalculateSpareData(u8* page);

}  // namespace ubi
