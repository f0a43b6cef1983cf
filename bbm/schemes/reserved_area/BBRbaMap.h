// Pieces the RBA remap-table schemes share: per-socket block maps and table
// pages in host memory, the geometry checks, the replacement hand-out, map
// translation, the table page and its sector codes, and the table blocks' page
// data.
#pragma once
#include <cstdarg>
#include <functional>
#include <vector>

#include "BadBlockMgr.h"

namespace rbamap {

// Four maps of m_dev_blocks words (every byte 0xFF) and four whole pages
// (every byte `fill`); a null answer raises 553 "No Enough memory allocated\n".
void Allocate(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM], u8 fill, const char* file);
void Release(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM]);
// The same, and then the fill page.
void Release(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM], u8*& fill);

// The four geometry checks, each 553: image past the device, user start past
// the device, RBA past the device (also a device no larger than the RBA start,
// whose RBA size would wrap), user start inside the RBA.
void CheckGeometry(const BadBlockMgr& m, u32 uba_start, u32 rba_start, u32 rba_amount, u32 line, const char* file);

// m_blk_bad_max lowered to the RBA size, the base Initialize, then Allocate.
void Prepare(BadBlockMgr& m, u32 rba_amount, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM], u8 fill,
             const char* file);

// Result s = maps[s][block]; a block past the device raises 40.
void Translate(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32 block, u32 out[MAX_SOCKET_NUM],
               const char* file);

// The image's page; page 0 of either table block per socket from `pages`, the
// other pages of the table blocks from `fill` (image data when null).
void TableBlockPageData(BadBlockMgr& m, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                        u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req, u32 bbt, u32 dup,
                        u8* const pages[MAX_SOCKET_NUM], u8* fill);

// The replacements of one socket: which list entries received one, the count
// of replacements and passed candidates, the next candidate and the list entry
// the hand-out stopped at.
struct Replacements {
  std::vector<bool> given;
  u32 count = 0;
  u32 next = 0;
  u32 entry = 0;
};

// Replacements on socket index s from candidate `first` downward while the
// candidate stays above `floor`, one per listed block at or below `limit`, in
// list order; listed candidates are passed over. `r.count` grows by one per
// candidate passed and, with `count_given`, per replacement. Every entry's
// dwExtra starts as its own block.
void HandOut(BadBlockMgr& m, int s, u32 first, u32 floor, u32 limit, bool count_given, Replacements& r);

// Entries at or below `limit` left without a replacement: posts "Found too many
// bad blocks" with the RBA size less one and reports socket index s. True when
// the host answered the report with false.
bool ReportUnserved(BadBlockMgr& m, int s, u32 limit, const Replacements& r, u32 rba_amount);

// Map of socket index s: block b to uba_start + b, then every entry that
// received a replacement to it, with the debug line `line` (socket, block,
// replacement) unless null.
void FillMap(const BadBlockMgr& m, int s, u32* map, u32 uba_start, const Replacements& r, const char* line);

// A table block listed on socket index s: posts "Not enough blocks for bad block
// table area" with `block` and reports the socket (the answer is not used).
void ReportTableArea(BadBlockMgr& m, int s, u32 block);

// Block 0 listed on socket index s: posts "0 block is bad block on DUT%d \n" and
// reports the socket (the answer is not used).
void ReportBlockZero(BadBlockMgr& m, int s);

// The debug lines a MapBlocks run opens with.
void MapBlocksBegin(const BadBlockMgr& m, u32 rba_start);

// Debug listing of every map entry that differs from its block.
void DumpMaps(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM]);

// Debug lines of 16 bytes each: at most `lines` of them, within `bytes` bytes.
void DumpLines(const u8* p, u32 lines, u32 bytes);

// The base check, then MapBlocks and BMPBufferGenerate when it passed; the
// result of MapBlocks, or of the base check when it failed.
template <class Scheme>
int ReadNotify(Scheme& m) {
  int result = m.BadBlockMgr::BadBlocksReadNotify();
  if (!result) {
    result = m.MapBlocks();
    m.BMPBufferGenerate();
  }
  return result;
}

// Whether socket index s lists the block.
bool Listed(const BadBlockMgr& m, int s, u32 block);

// Posts a formatted event-log line.
void Post(const BadBlockMgr& m, const char* format, ...) __attribute__((format(printf, 2, 3)));
void VPost(const BadBlockMgr& m, const char* format, va_list ap) __attribute__((format(printf, 2, 0)));

// Table of socket index s in `bytes` bytes, zeroed first: signature, count and
// redirect index, 32-bit high byte first, then a {block, replacement} pair per
// listed block below `limit`, each word written by `put`.
void PutTable(const BadBlockMgr& m, int s, u8* table, u32 bytes, u32 signature, u32 count, u32 redirect, u32 limit,
              void (*put)(u8*, u32));

// Table page of socket index s: the table above in the main area, every word
// high byte first; the spare area all 0xFF.
void PutTablePage(const BadBlockMgr& m, int s, u8* page, u32 signature, u32 count, u32 redirect, u32 limit);

// The BCH messages of a page: for each 512-byte sector of the main area whose
// 16-byte spare slot fits, 512 bytes of the sector (0xFF past the main area)
// followed by spare bytes 16i .. 16i+8 (`with_spare`) or nine bytes 0xFF; `code`
// gets the 521-byte message and the sector's spare slot.
void CodeSectors(const BadBlockMgr& m, const u8* main, u8* spare, bool with_spare,
                 const std::function<void(const u8* msg, u8* slot)>& code);

// Layout checks of an RBA at the device's end, UBA start U and second partition
// start L; `fail` gets the message of each check that does not hold.
void CheckUbaRbaLayout(u32 dev_blocks, u32 img_blocks, u32 rba_start, u32 rba_amount, u32 uba_start, u32 unlocked,
                       const std::function<void(const char*)>& fail);

}  // namespace rbamap
