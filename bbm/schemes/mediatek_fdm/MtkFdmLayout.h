// Pieces the MediaTek flash-disk-manager schemes share: the MTK and Version 2
// spare layouts of generated pages, the region layout of the file-system area
// and bounded byte writers for page buffers.
#pragma once
#include <functional>

#include "BadBlockMgr.h"

namespace mtkfdm {

// Main-area sectors covered by generated spare bytes: four on a 2048-word page
// (two for a file-system page), else one. Sectors not held wholly by the main
// area are left out.
u32 SectorCount(const BadBlockMgr& m, bool fs_page);

// MTK layout: 4-byte ECC of each sector, the little-endian value of a
// file-system page, or the spare sum of a code page (last two spare bytes).
void SetSpareMTK(const BadBlockMgr& m, u8* page, bool fs_page, u32 value);
// Version 2 layout: two 3-byte ECC2 codes per sector slot, and on a file-system
// page the 2-byte code of the slot's first eight bytes.
void SetSpareVer2(const BadBlockMgr& m, u8* page, bool fs_page);

// The WCT form of both layouts: sectors follow the main-area bytes (four on a
// 2048-byte main area, for either page kind); `with_value` writes the value of
// a file-system page in the MTK layout.
void SetSpareWCT(const BadBlockMgr& m, u8* page, bool fs_page, u32 value, bool with_value);
void SetSpareWCTVer2(const BadBlockMgr& m, u8* page, bool fs_page);

// Writers into the main area of a page buffer; bytes past the main area are dropped.
void PutMain32(const BadBlockMgr& m, u8* page, u32 at, u32 v);
void PutMain16(const BadBlockMgr& m, u8* page, u32 at, u16 v);
void PutMainBytes(const BadBlockMgr& m, u8* page, u32 at, const u8* src, u32 n);
void FillMain(const BadBlockMgr& m, u8* page, u32 at, u8 v, u32 n);

// Bytes of one image block.
u64 ImageBlockBytes(const BadBlockMgr& m);

// Listed bad blocks of socket s in [first, first + count).
u32 BadIn(const BadBlockMgr& m, int s, u32 first, u32 count);

// Entry of a map, 0xFFFFFFFF for a block outside the device or without a map.
inline u32 MapAt(const BadBlockMgr& m, const u32* map, u32 block) {
  return map && block < m.m_dev_blocks ? map[block] : 0xFFFFFFFFu;
}

// The file-system area: R regions of 256 blocks from F, a pattern block first
// in each region, the L data blocks placed by the logical table (big-endian
// words of the image block F + L + R).
struct FsArea {
  bool present;
  u32 F, L, R;
};

// Regions reaching past the device raise EXC_CONFIG (553).
void CheckRegions(const BadBlockMgr& m, const FsArea& fs, const char* file);

// The socket check of the file-system area: more listed bad blocks in the R
// regions than 244 x R - L (unsigned) posts the line and fails the socket (its
// bit set in `failed`). Returns true when a failure report was answered false.
bool CheckFileSystem(const BadBlockMgr& m, u32 F, u32 L, u32 R, u32& failed);

// Logical blocks below F by skipping from block 0 (those that stay on the device).
void SkipCodeArea(const BadBlockMgr& m, int s, u32* map, u32 F);

// End of the last of `code_parts` code partitions, at most F (F without one).
u32 CodeEnd(const u32* part_start, const u32* part_size, u32 code_parts, u32 F);

// Each socket's map: `code` lays out the code area, then with a file-system
// area a code block below `code_end` placed at or past F fails the socket, and
// the area is mapped with the per-region bad-block counts (a table
// value past the socket's capacity fails the socket). Sockets in `failed` get
// no file-system map. A table the image does not hold, or one that overfills a
// region, raises EXC_INTERNAL (552). `trace` posts the debug lines. Returns true
// when a failure report was answered false.
bool MapSockets(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32* const regions[MAX_SOCKET_NUM],
                const FsArea& fs, u32 code_end, u32 failed, bool trace, const char* file,
                const std::function<void(int, u32*)>& code);

// Frees each socket's block map (host memory), page buffer and region counts.
void ReleaseBuffers(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM],
                    u32* regions[MAX_SOCKET_NUM]);

// Programming selection: the start block of each of the first `code_parts`
// partitions on the device; with a file-system area also its R region blocks
// after F + L, and the blocks between the last code partition and F and past
// F + L + R deselected.
void SelectBlocks(const BadBlockMgr& m, const u32* part_start, const u32* part_size, u32 code_parts, bool fs_area,
                  u32 F, u32 L, u32 R);

}  // namespace mtkfdm
