// The partition schemes of the MediaTek family (file-transfer format and FDM
// 4.5): settings, buffers, maps, translation and the generated pages they share.
#pragma once
#include <functional>

#include "MtkFdmLayout.h"

namespace mtkfdm {

// The members both schemes keep, by reference.
struct Scheme {
  BadBlockMgr& m;
  const char* file;
  u32 parts;
  u32* part_start;
  u32* part_size;
  u32* part_code_flag;
  u32* part_table_flag;  // 1 = the code partition starts with a mapping table
  u32* part_logical;     // of the file-system partition: its logical blocks
  u32** maps;
  u8** pages;
  u32** regions;
  u32& code_parts;
  u32& fs_start;
  u32& region_num;
  u32& logical_blk_num;
  u8& fs_area;
  u32& failed;
};

// Spare regeneration of a generated page: buffer, file-system page, value.
using SpareFn = std::function<void(u8*, bool, u32)>;

// Reads the `n_kinds` settings "MTK Partition N <kind>" of each partition into
// `dest`; a Start past the device (other than 0xFFFFFFFF) raises EXC_CONFIG.
void ReadPartitions(const Scheme& v, const char* const* kinds, u32* const* dest, int n_kinds);

// The file-system area from the first partition that is not code; `trace`
// posts the debug line. Regions past the device raise EXC_CONFIG.
void FindFileSystem(const Scheme& v, bool trace);

// Per socket: block map, page buffer and region counts; then the programming
// selection.
void PrepareSockets(const Scheme& v);

// After the power-up scan: the base check, the file-system check, then
// `map_blocks`. True stops the job.
int AfterBadBlocksRead(const Scheme& v, const std::function<int()>& map_blocks);

// Each socket's map with `code` laying out the code area.
int MapBlocks(const Scheme& v, bool trace, const std::function<void(int, u32*)>& code);

// Per socket the mapped block; an unmapped one gives the last block.
void Translate(const Scheme& v, u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]);

// Each socket gets its own copy of the image page (page_p[0]), written by `fill`.
void PerSocket(const Scheme& v, u8* page_p[MAX_SOCKET_NUM], BadBlockMgr::DATA_MODE_E& mode,
               const std::function<void(int, u8*)>& fill);

// Ten partition-list entries for partitions first .. first + 9; the tag is
// "ENFB" for table flag 1 and, with `resb`, "RESB" for 2.
void ListEntries(const Scheme& v, int s, u8* buf, u32 first, bool resb);

// The generated pages after the base PageDataGet: boot page, then below the
// file-system area `code_page` (true when it served the page) or the
// mapping-table pages, then the pattern pages (`trace` posts their line).
void GeneratePage(const Scheme& v, u32 block_num, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                  u8* page_p[MAX_SOCKET_NUM], const SpareFn& spare, bool trace,
                  const std::function<bool()>& code_page);

}  // namespace mtkfdm
