// Pieces the RBA remap-table schemes share: per-socket block maps and table
// pages in host memory, the geometry checks, map translation and the table
// blocks' page data.
#pragma once
#include <functional>
#include <vector>

#include "BadBlockMgr.h"

namespace rbamap {

// Four maps of m_dev_blocks words (every byte 0xFF) and four whole pages
// (every byte `fill`); a null answer raises 553 "No Enough memory allocated\n".
void Allocate(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM], u8 fill, const char* file);
void Release(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM]);

// The four geometry checks, each 553: image past the device, user start past
// the device, RBA past the device (also a device no larger than the RBA start,
// whose RBA size would wrap), user start inside the RBA.
void CheckGeometry(const BadBlockMgr& m, u32 uba_start, u32 rba_start, u32 rba_amount, u32 line, const char* file);

// Result s = maps[s][block]; a block past the device raises 40.
void Translate(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32 block, u32 out[MAX_SOCKET_NUM],
               const char* file);

// The image's page; page 0 of either table block per socket from `pages`, the
// other pages of the table blocks from `fill` (image data when null).
void TableBlockPageData(BadBlockMgr& m, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                        u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req, u32 bbt, u32 dup,
                        u8* const pages[MAX_SOCKET_NUM], u8* fill);

// Replacements on socket index s from candidate `first` downward while the
// candidate stays above `rba_start`, one per listed block at or below `limit`,
// in list order; listed candidates are passed over. `cnt` grows by one per
// replacement and per candidate passed. Every entry's dwExtra starts as its own
// block; `given` tells which entries received one. Returns the next candidate;
// `missing` is the number of entries at or below `limit` left without one.
u32 HandOutDown(BadBlockMgr& m, int s, u32 first, u32 rba_start, u32 limit, u32& cnt, u32& missing,
                std::vector<bool>& given, const char* who);

// Whether socket index s lists the block.
bool Listed(const BadBlockMgr& m, int s, u32 block);

// Posts a formatted event-log line.
void Post(const BadBlockMgr& m, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Table page of socket index s: main area zeroed, then signature, count and
// redirect index and a {block, replacement} pair per listed block below
// `limit`, all 32-bit high byte first; the spare area all 0xFF.
void PutTablePage(const BadBlockMgr& m, int s, u8* page, u32 signature, u32 count, u32 redirect, u32 limit);

// Layout checks of an RBA at the device's end, UBA start U and second partition
// start L; `fail` gets the message of each check that does not hold.
void CheckUbaRbaLayout(u32 dev_blocks, u32 img_blocks, u32 rba_start, u32 rba_amount, u32 uba_start, u32 unlocked,
                       const std::function<void(const char*)>& fail);

}  // namespace rbamap
