// The "dBBM5.00" reserve header of the FlashFX 3.3 schemes: reserve sizing, block
// selection, header-block search, replacements and the header itself.
#pragma once
#include "BadBlockMgr.h"

namespace dlhdr {

const u32 kFixedBytes = 48;  // header bytes before the table
const u32 kHeaderBlockFlag = 0x10000000u;
const u32 kChunk = 512;  // bytes one spare-area chunk code covers
// Signature bytes in the spare area of the header pages.
const u8 kSpareSig[4] = {0x42, 0x64, 0xD9, 0x12};

// Reflected CRC-32 of the header (table form, complemented).
u32 Crc(const u8* data, u32 length);

// R from "BB: max allowed" when below the device size, else (N x per1024) >> 10.
u32 ReserveSize(BadBlockMgr& m, u32 per1024);

// Notices, deselection of the image blocks in the last R device blocks (but the
// header block), selection of the header block.
void SelectBlocks(BadBlockMgr& m, u32 R, u32 header_logical);

// Lowers the candidate past every listed block equal to it, pass by pass; true
// when the search ends at or below `floor` (below it when `inclusive`).
bool SearchDown(const BadBlockMgr& m, int s, u32& value, u32 floor, bool inclusive);

// Replacement blocks of one socket's list from the device end down, past both
// header blocks and every listed block; blocks above `floor` keep their own
// number. A replacement below `floor` would overwrite image data: the socket is
// reported failed instead. False when that report was refused.
bool AssignReplacements(BadBlockMgr& m, int s, u32 floor, u32 hdr_a, u32 hdr_b);

// One socket's header: `bytes` bytes in the page buffer's order (pairs exchanged
// on a 16-bit bus); `named` is the block named at offset 36.
void BuildHeader(BadBlockMgr& m, int s, u8* h, u32 bytes, u32 RA, u32 serial, u32 named, u32 hdr_a, u32 hdr_b);

// Page p of the header over the image page: `out` gets the image page, then its
// main area the header bytes p x main .. (p + 1) x main - 1.
void HeaderPage(const BadBlockMgr& m, u8* out, const u8* image_page, const u8* header, u32 page);

// The complemented three-byte software code of each chunk of the `main` bytes
// of `page`, low byte first, three bytes a chunk from `codes` on.
void PutChunkCodes(const u8* page, u32 main, u8* codes);

}  // namespace dlhdr
