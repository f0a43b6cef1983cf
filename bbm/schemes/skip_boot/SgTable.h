// The SG two-copy bad-block table: per socket a header page and a bitmap page in
// each copy, copy 1 in the highest good block and copy 2 in the next one down.
#pragma once
#include "BBMgr_Skip.h"
#include "BadBlockMgr.h"

namespace sgtable {

// Work space bytes every scheme of the table asks for at least.
const u32 kWorkSpaceMin = 33792;
const u32 kUnplaced = 0xFFFFFFFFu;

// Page image of socket s: copy 0 or 1, page 0 (header) or 1 (bitmap).
inline u8* Page(u8* ws, u32 page_bytes, int s, u32 copy, u32 page) {
  return ws + (u32)s * 4 * page_bytes + copy * 2 * page_bytes + page * page_bytes;
}

// 2048 main-area words on an 8-bit bus and a spare area of at least 16 bytes;
// the bitmap of the device's blocks must fit one main area. Raises 553 "Not
// supported NAND GEOMETRY ".
void CheckGeometry(const BadBlockMgr& m, const char* file);

// Work space of at least kWorkSpaceMin bytes and of four page images per socket;
// raises 545 with `text` (none: the work-space sentence alone) otherwise.
u8* WorkSpace(const BadBlockMgr& m, u32 page_bytes, const char* text, const char* file);

// Header bytes [0, zeroed) 0x00, everything else of the four page images FF.
void Clear(u8* ws, u32 page_bytes, u32 zeroed);

// The physical block of top logical block t (m_dev_blocks - 1 or - 2): the
// (m_dev_blocks - 1 - t)-th good block counted down from the top; kUnplaced when
// the socket has none left.
u32 TopBlock(const BadBlockMgr& m, int s, u32 t);

// Headers and bitmaps of socket s from its list (the images cleared before).
void Build(const BadBlockMgr& m, u8* ws, u32 page_bytes, int s);

// The eight Hamming codes of a page image's main area into spare bytes 0 to 15.
void HammingCodes(u8* page, u32 main_bytes);

// Headers and bitmaps of socket s (as Build), then each of its four page images
// passed to `code`.
template <class Code>
void BuildCoded(const BadBlockMgr& m, u8* ws, u32 page_bytes, int s, Code code) {
  Build(m, ws, page_bytes, s);
  for (u32 copy = 0; copy < 2; ++copy)
    for (u32 page = 0; page < 2; ++page) code(Page(ws, page_bytes, s, copy, page));
}

// Reads the setting "Hardware ECC" into *hardware_ecc and posts "ECC config for
// BBT %d \n", formatted into `msg` (`size` bytes).
void ReadHardwareEcc(BadBlockMgr& m, u32* hardware_ecc, char* msg, u32 size, const char* file);

// Both table blocks selected for programming, the selection updated.
void SelectTable(const BadBlockMgr& m);

// Page `page` of a table block (m_dev_blocks - 1: copy 0, - 2: copy 1) from the
// work space: each socket's image of page `page % 2`, null where the socket's map
// leaves the block unplaced. False, nothing set, for any other block, for pages
// from `pages` on and without a work space.
bool TablePageGet(const BadBlockMgr& m, u8* ws, u32 page_bytes, u32* const maps[MAX_SOCKET_NUM], u32 block_num,
                  u32 page, u32 pages, BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]);

}  // namespace sgtable

namespace sgtable {

// Maps top logical blocks m_dev_blocks - 1 and - 2 of every socket onto its two
// highest good blocks. A socket without them, or whose blocks below the table
// (`below` logical blocks from 0, entries kUnplaced ignored) reach them, is
// reported failed with its count and 0x4444.
void MapTop(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u32 below);

}  // namespace sgtable

namespace sgtable {

// Every socket's map unplaced, then the data blocks below the spare pool as the
// plain skip places them (translated through `scratch`).
void MapData(BBMgr_Skip& m, u32* maps[MAX_SOCKET_NUM], u32 scratch[MAX_SOCKET_NUM]);

// The top `boot` logical blocks of socket s onto its highest good blocks; a socket
// without them, or whose block below `reserve` reaches them, is reported failed
// with its count and 0x4444 (true).
bool MapBoot(const BadBlockMgr& m, int s, u32* map, u32 reserve, u32 boot);

}  // namespace sgtable
