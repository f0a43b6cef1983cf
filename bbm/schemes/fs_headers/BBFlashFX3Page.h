// The FlashFX 3.0 block-map page shared by the FlashFX 3.0 schemes, and the
// compact reserve map of the X-Loader and MarvelECC forms.
#pragma once
#include "BadBlockMgr.h"
#include "EccCommon.h"

namespace ffx3 {

const u32 kFree = 0xFFFFFFFFu;
const u32 kBadReserve = 0x7FFFFFFEu;
const u32 kMapBlock = 0x7FFFFFFFu;
const u32 kReplaces = 0x80000000u;
const u32 kFixedBytes = 32;  // page bytes before the map entries

// Map entries a page of `main` bytes holds.
inline u32 MapEntries(u32 main) { return main > kFixedBytes ? (main - kFixedBytes) / 4 : 0; }

// Header values before the parity bits are inserted.
struct Fields {
  u32 before;     // offsets 8 and 16: blocks before the reserve
  u32 size_code;  // offsets 12 and 20
  bool size_code16;  // parity of offset 12 on the 16-bit value (else on the 32-bit value)
  u32 reserve;    // offsets 26 and 28
};

// One map page of `size` bytes in stream order (little-endian fields, spare all
// 0xFF): signature, the fields with odd parity, copy marker, page size, map.
void WritePage(const ecc::EccHost& host, u8* page, u32 size, u32 main, const Fields& f, const u32* map,
               u32 entries, u32 copy);

// The compact reserve map of one socket, filled from entry 0: the top walk (bad
// blocks at the device end, then the two map blocks), then one entry per
// replacement in list order. Listed blocks below `first_replaced` are left alone;
// `entry_of` gives the entry of a replacement for bad block B. The replacement
// block goes to the list entry's extra word. Returns the lower map block; sets
// `overflow` when the map ran out of entries (the rest is not described) and
// `exhausted` when the map blocks or a replacement would fall below the reserve
// (the remaining bad blocks keep their own numbers).
u32 CompactMap(BadBlockMgr& m, int s, u32* map, u32 entries, u32 first_replaced, u32 last_block,
               u32 (*entry_of)(const ecc::EccHost&, u32 block, u32 base), const ecc::EccHost& host, u32 base,
               bool* overflow, bool* exhausted);

}  // namespace ffx3
