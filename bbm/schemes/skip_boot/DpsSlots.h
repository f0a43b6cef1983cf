// The i.MX boot structure in the work space: five slots, slot 0 the image's
// structure and slot s + 1 socket index s's patched copy, and the boot entries
// the structure lists.
#pragma once
#include "BadBlockMgr.h"

namespace dps {

// Offset of entry k in a structure; entries past byte 512 lie `gap` bytes further.
inline u32 EntryAt(u32 k, u32 gap) { return 96 + 48 * k + (96 + 48 * k > 512 ? gap : 0); }

// Logical block m_dev_blocks - m_blk_bad_max - boot, where the reserve before the
// top `boot` blocks starts; 0 when they take the whole device.
u32 ReserveStart(const BadBlockMgr& m, u32 boot);

// The work space into `ws`, with room for five slots of `bytes`, and slot 0 read
// from the image's block m_dev_blocks - boot (`block_bytes` a block). When the
// space is too small, `ws` becomes null and 545 is raised (false).
bool TakeSlots(BadBlockMgr& m, u8*& ws, u32 bytes, u32 block_bytes, u32 boot, const char* file);

// Slot 0 into slots 1 to 4.
void CopySlots(u8* ws, u32 bytes);

// Offset of entry k in the scheme's structure.
typedef u32 (*EntryOffset)(u32 k);

// Entries {index, block} from the words at at(k) + 4 and + 8 of `slot`.
template <class Entry>
void ReadEntries(const u8* slot, Entry* entries, u32 count, EntryOffset at) {
  for (u32 k = 0; k < count; ++k) {
    entries[k].index = le32_get(slot + at(k) + 4);
    entries[k].block = le32_get(slot + at(k) + 8);
  }
}

// A socket's slot: the physical block of logical `reserve` at byte 52, the
// socket's list count at 68, and the block of each used entry moved to its
// physical block (free entries, index 255, and blocks past the device keep the
// image's number).
template <class Entry>
void PatchSlot(const BadBlockMgr& m, int s, u8* slot, const u32* map, u32 reserve, const Entry* entries, u32 count,
               EntryOffset at) {
  le32_put(slot + 52, map[reserve]);
  le32_put(slot + 68, m.m_bb_listed[s]);
  for (u32 k = 0; k < count; ++k) {
    if (entries[k].index == 255 || entries[k].block >= m.m_dev_blocks) continue;
    le32_put(slot + at(k) + 8, map[entries[k].block]);
  }
}

}  // namespace dps
