/*
 * Lays out a device as header copies, boot-code copies with spare blocks, and file-system
 * partitions, and carries the bad-block list in a bitmap page of the header copies. Initialize
 * reads the settings, derives how many bad blocks a region can absorb and allocates the page
 * buffers; the other methods depend on those results. Translation skips bad blocks within a
 * region, and BadBlocksReadNotify fails sockets whose regions overflow. On read-back, the copies'
 * bitmaps are merged into one array with a byte per block and a bit per socket, which is handed
 * over after the last copy.
 */
#include "BBIceraPages.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "LM_Phapi.h"
#include "dbgport.h"

namespace {
const char* const kStartSetting[BBIceraBase::kParts] = {
    "ICERA: Filesystem Start Block", "ICERA: Filesystem 2nd Partition Start Block",
    "ICERA: Filesystem 3rd Partition Start Block", "ICERA: Filesystem 4th Partition Start Block",
    "ICERA: Filesystem 5th Partition Start Block"};
const char* const kBlocksSetting[BBIceraBase::kParts] = {
    "ICERA: Filesystem 1st Partition Blocks", "ICERA: Filesystem 2nd Partition Blocks",
    "ICERA: Filesystem 3rd Partition Blocks", "ICERA: Filesystem 4th Partition Blocks",
    "ICERA: Filesystem 5th Partition Blocks"};
}  // namespace

BBIceraBase::BBIceraBase(BB_SCHEME_CTOR_ARGS, const char* name)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwTableIndex(-1),
      m_BadBlockInfo_p(nullptr),
      m_dwNumHeaderCpy(4),
      m_dwMaxBBallowedWithinHeaderArea(0),
      m_dwBootCodeBlocks(1),
      m_dwBootCodeCopies(4),
      m_dwImageFSStartBlock(16),
      m_dwFSPartStart(),
      m_dwFSPartBlocks(),
      m_dwFSPartBBMax(),
      m_dwBootSpareBlocks(0),
      m_pHeaderPage(),
      m_pBitmapPage(),
      m_pEccPage(),
      m_dwCopiesRead(),
      m_dwCopiesBad(),
      m_name(name) {}

// The buffers come from m_api_p, so without it there is nothing to give back.
BBIceraBase::~BBIceraBase() {
  if (m_api_p) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (m_pHeaderPage[s]) m_api_p->MemFree(m_pHeaderPage[s]);
      if (m_pBitmapPage[s]) m_api_p->MemFree(m_pBitmapPage[s]);
      if (m_pEccPage[s]) m_api_p->MemFree(m_pEccPage[s]);
    }
    if (m_BadBlockInfo_p) m_api_p->MemFree(m_BadBlockInfo_p);
  }
}

// Leaves m_blk_bad_max blocks free for skipping: an image of 1000 blocks on a device of 1024 with
// 40 allowed bad blocks is cut to 984. The result is 0 when the allowance covers the whole device.
u32 BBIceraBase::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

u32 BBIceraBase::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBIceraBase::FindFSPartition(u32 block) {
  for (u32 n = 0; n < kParts; ++n)
    if (PartInUse(n) && block >= m_dwFSPartStart[n] && block - m_dwFSPartStart[n] < m_dwFSPartBlocks[n]) return (int)n;
  return -1;
}

// The order matters: partition starts and lengths come first, then the bad-block budgets made from
// them, then the boot spare, and the blocks to disable last. A raise returns early and leaves the
// later steps undone.
void BBIceraBase::Initialize() {
  dbgprintf("%s::Initialize ()\n", m_name);
  dbgprintf("m_mainarea_sz_bytes = #%d, m_spare_sz_bytes = #%d, m_page_sz_bytes = #%d\n", (int)m_mainarea_sz_bytes,
            (int)m_spare_sz_bytes, (int)m_page_sz_bytes);
  BadBlockMgr::Initialize();
  m_dwNumHeaderCpy = 4;
  m_dwBootCodeBlocks = 1;
  m_dwBootCodeCopies = 4;
  m_dwImageFSStartBlock = 16;
  m_dwMaxBBallowedWithinHeaderArea = 0;
  u32 v = 0;
  if (m_api_p->SFValueGet("ICERA: Header Copies", &v)) m_dwNumHeaderCpy = v;
  if (m_api_p->SFValueGet("ICERA: Boot Code Blocks", &v)) m_dwBootCodeBlocks = v;
  if (m_api_p->SFValueGet("ICERA: Boot Code Copies", &v)) m_dwBootCodeCopies = v;
  if (m_api_p->SFValueGet("ICERA: Filesystem Start Block", &v)) m_dwImageFSStartBlock = v;
  if (m_api_p->SFValueGet("ICERA: Max BB in Header Area", &v)) m_dwMaxBBallowedWithinHeaderArea = v;
  // Header copies and the file system start inside the device.
  if (m_dwNumHeaderCpy >= m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, m_name, "Header copies exceed the device.");
    return;
  }
  if (m_dwImageFSStartBlock >= m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, m_name, "Filesystem start block error");
    return;
  }
  // Signed arithmetic keeps 0 - 1 from wrapping, so a header count of 0 or 1 is refused as well.
  // With 4 copies at most 2 may be bad, which leaves at least two good ones.
  if ((s64)m_dwMaxBBallowedWithinHeaderArea >= (s64)m_dwNumHeaderCpy - 1) {
    Raise(EXC_CONFIG, __LINE__, m_name, "Too many BB allowed in header area!");
    return;
  }

  const u32 P = NumBlocksProgGet();
  for (u32 n = 0; n < kParts; ++n) {
    u32 start = P;
    if (n == 0) {
      start = m_dwImageFSStartBlock;
    } else if (m_api_p->SFValueGet(kStartSetting[n], &v) && v > m_dwFSPartStart[n - 1] && v < P) {
      start = v;
    }
    // A missing or out-of-order setting leaves the start at P, which marks the partition unused.
    // Later ones then end up unused too, as no value can be both above P and below it.
    m_dwFSPartStart[n] = start;
    const u32 room = start < P ? P - start : 0;
    m_dwFSPartBlocks[n] = room;
    // Without a usable count the partition runs to P. A partition followed by another one
    // therefore needs its count set, or the budget below turns negative and raises.
    if (m_api_p->SFValueGet(kBlocksSetting[n], &v) && v != 0 && v < room) m_dwFSPartBlocks[n] = v;
  }
  for (u32 n = 0; n < kParts; ++n) {
    m_dwFSPartBBMax[n] = (s32)m_blk_bad_max;
    if (!PartInUse(n)) continue;
    for (u32 k = 0; k < kParts; ++k) {
      // Starts in use ascend, so the first match is the next partition. The last partition finds
      // none and keeps m_blk_bad_max as its budget.
      if (!(m_dwFSPartStart[k] < P && m_dwFSPartStart[k] > m_dwFSPartStart[n])) continue;
      // The budget is the gap between the end of the data and the next start: start 16 with 100
      // blocks and a next start of 130 gives 130 - 116 = 14 bad blocks.
      const s64 budget = (s64)m_dwFSPartStart[k] - ((s64)m_dwFSPartStart[n] + m_dwFSPartBlocks[n]);
      if (budget < 0) {
        dbgprintf("ERROR, current FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n",
                  (int)n, (int)m_dwFSPartStart[n], (int)m_dwFSPartBlocks[n], (int)budget);
        dbgprintf("ERROR, next FS partition[#%d], start blok = #%d\n", (int)k, (int)m_dwFSPartStart[k]);
        Raise(EXC_CONFIG, __LINE__, m_name, "FS partition settings overlapped!");
        return;
      }
      m_dwFSPartBBMax[n] = (s32)budget;
      break;
    }
  }
  // Computed in 64 bits so that large settings cannot wrap and pass the check. The defaults give 4
  // + 1 * 4 = 8, which leaves 16 - 8 = 8 spare blocks for boot code.
  const u64 boot_end = (u64)m_dwNumHeaderCpy + (u64)m_dwBootCodeBlocks * m_dwBootCodeCopies;
  if (m_dwImageFSStartBlock < boot_end) {
    Raise(EXC_CONFIG, __LINE__, m_name, "Filesystem start block error");
    return;
  }
  m_dwBootSpareBlocks = m_dwImageFSStartBlock - (u32)boot_end;
  // The bitmap page has one bit per device block.
  if ((u64)m_dev_blocks > 8ull * m_mainarea_sz_bytes) {
    Raise(EXC_CONFIG, __LINE__, m_name, "Device blocks exceed the bad block bitmap.");
    return;
  }

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Buffers from an earlier Initialize are kept; only missing ones are allocated.
    u8** bufs[3] = {&m_pHeaderPage[s], &m_pBitmapPage[s], &m_pEccPage[s]};
    for (u8** b : bufs) {
      if (!*b) *b = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
      if (!*b) {
        Raise(EXC_CONFIG, __LINE__, m_name, "Not Enough Available Memory.");
        return;
      }
    }
  }
  // Spare blocks and gaps between partitions are room for shifted data, not data of their own, so
  // these image blocks are disabled.
  for (u32 b = m_dwImageFSStartBlock - m_dwBootSpareBlocks; b < m_dwImageFSStartBlock; ++b)
    m_api_p->BlockEnableSet(1, b, false);
  for (u32 b = m_dwImageFSStartBlock; b < P; ++b)
    if (FindFSPartition(b) < 0) m_api_p->BlockEnableSet(1, b, false);

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bb_listed[s] = 0;
  if (m_img_blocks > m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, m_name, "Image blks exceed device blks");
    return;
  }
  if (m_blk_bad_max >= m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, m_name, "UBA start block is in RBA area.");
    return;
  }
  m_api_p->BlockEnableUpdate();
  if (!m_BadBlockInfo_p) m_BadBlockInfo_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
  if (!m_BadBlockInfo_p) {
    Raise(EXC_ASSERT, __LINE__, m_name, "assert failed: m_BadBlockInfo_p");
    return;
  }
  dbgprintf("%s:\n", m_name);
  dbgprintf("m_dwNumHeaderCpy = #%d, m_dwMaxBBallowedWithinHeaderArea = #%d\n", (int)m_dwNumHeaderCpy,
            (int)m_dwMaxBBallowedWithinHeaderArea);
  dbgprintf("m_dwBootCodeBlocks = #%d, m_dwBootCodeCopies = #%d, m_dwImageFSStartBlock = #%d\n",
            (int)m_dwBootCodeBlocks, (int)m_dwBootCodeCopies, (int)m_dwImageFSStartBlock);
  for (u32 n = 0; n < kParts; ++n)
    if (PartInUse(n))
      dbgprintf("FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", (int)n,
                (int)m_dwFSPartStart[n], (int)m_dwFSPartBlocks[n], (int)m_dwFSPartBBMax[n]);
}

// Header copies stay at their own numbers, since the read-back looks for them there. Other blocks
// skip from the start of their own region, so bad blocks in one partition do not move the next
// one.
void BBIceraBase::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  if (block_num < m_dwNumHeaderCpy) return;
  if (block_num < m_dwImageFSStartBlock) {
    BlockNumTranslate_Skip(block_num, translated_block_nums, m_dwNumHeaderCpy);
    return;
  }
  const int n = FindFSPartition(block_num);
  // A block in no partition is counted from the file-system start.
  BlockNumTranslate_Skip(block_num, translated_block_nums, n < 0 ? m_dwImageFSStartBlock : m_dwFSPartStart[n]);
}

void BBIceraBase::BootCopyStarts(u32 boot[4][MAX_SOCKET_NUM]) {
  for (u32 k = 0; k < 4; ++k)
    BlockNumTranslate_Skip(m_dwNumHeaderCpy + k * m_dwBootCodeBlocks, boot[k], m_dwNumHeaderCpy);
}

// Works on the socket's own buffer because the boot-code starts differ between sockets. The swap
// makes the fields addressable in plain byte order; the caller must add the checksum after these
// writes and then swap back.
u8* BBIceraBase::HeaderPageOpen(int s, u32 block_num, const u8* image, const u32 boot[4][MAX_SOCKET_NUM]) {
  u8* h = m_pHeaderPage[s];
  std::memcpy(h, image, m_page_sz_bytes);
  BBMgr_SwapEndian(h, m_page_sz_bytes, nullptr, 0);
  le32_put(h + 16, m_dev_blocks);
  // One byte holds the copy number, so only the low 8 bits of the block number are kept.
  h[20] = (u8)block_num;
  h[21] = h[22] = h[23] = 0;
  for (u32 k = 0; k < 4; ++k) le32_put(h + 24 + 4 * k, boot[k][s]);
  return h;
}

// A set bit means bad: block 77 is bit 5 of byte 9. BitmapMerge undoes the same numbering, so the
// two must change together.
u8* BBIceraBase::BitmapPageBuild(int s) {
  const u32 main = m_mainarea_sz_bytes;
  u8* b = m_pBitmapPage[s];
  std::memset(b, 0x00, main);
  std::memset(b + main, 0xFF, m_page_sz_bytes - main);
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 blk = m_bb_list[s][i].dwBlock;
    if (blk / 8 < main) b[blk / 8] |= (u8)(1u << (blk % 8));
  }
  BBMgr_SwapEndian(b, m_page_sz_bytes, nullptr, 0);
  return b;
}

// With an allowance of 0 no page is held back here; BadBlocksReadNotify reports a socket with any
// bad header block as failed instead.
void BBIceraBase::HeaderBadBlocksSkip(u32 block_num, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) {
  if (!m_dwMaxBBallowedWithinHeaderArea) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (bbcommon::IsListed(*this, s, block_num)) {
      // Sockets now get different page pointers, so the mode must be per socket even on pages that
      // were shared.
      mode = DATA_MODE_PER_SOCKET;
      page_p[s] = nullptr;
    }
}

// Returns 1 as soon as the base step fails or a failure report is refused. A header or boot
// failure ends the checks for that socket, while the partition loop may report several partitions.
int BBIceraBase::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 header = 0, boot = 0, part[kParts] = {};
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b < m_dwNumHeaderCpy)
        ++header;
      else if (b < m_dwImageFSStartBlock)
        ++boot;
      // The window covers the data and the budget behind it. With start 16, 100 blocks and budget
      // 14, bad block 129 still counts here and 130 belongs to the next partition.
      for (u32 n = 0; n < kParts; ++n)
        if (PartInUse(n) && b >= m_dwFSPartStart[n] &&
            (s64)(b - m_dwFSPartStart[n]) < (s64)m_dwFSPartBlocks[n] + m_dwFSPartBBMax[n])
          ++part[n];
    }
    const int shown = SocketNumChange(s + 1);
    char line[128];
    if (header > m_dwMaxBBallowedWithinHeaderArea) {
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks(%d) within header copy area on DUT%d, only #%d BB allowed\n",
                    (int)header, shown, (int)m_dwMaxBBallowedWithinHeaderArea);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) return 1;
      continue;
    }
    if (boot > m_dwBootSpareBlocks) {
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks(%d) within boot code copy area on DUT%d, only #%d BB allowed\n",
                    (int)boot, shown, (int)m_dwBootSpareBlocks);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) return 1;
      continue;
    }
    for (u32 n = 0; n < kParts; ++n) {
      if (!PartInUse(n) || (s64)part[n] <= m_dwFSPartBBMax[n]) continue;
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks(%d) within FS partition(%d) on DUT%d, only #%d BB allowed\n",
                    (int)part[n], (int)n, shown, (int)m_dwFSPartBBMax[n]);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) return 1;
    }
  }
  return 0;
}

// Clears what an earlier scan gathered; BitmapMerge only sets bits, so old marks would otherwise
// survive.
int BBIceraBase::BB_InitialHandleBBMark() {
  m_dwTableIndex = -1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwCopiesRead[s] = m_dwCopiesBad[s] = 0;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

// The index is the block number of the header copy, and its bitmap is on page 1. An index outside
// the copies returns 0.
int BBIceraBase::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || (u32)index >= m_dwNumHeaderCpy) return 0;
  block = index;
  page = 1;
  return 1;
}

// Gives a result only once the table index has reached the last copy, which is 3 for 4 copies.
bool BBIceraBase::BB_GetBadBlockInfo(u8* scan) {
  if (!scan || !m_BadBlockInfo_p || m_dwTableIndex != (s32)m_dwNumHeaderCpy - 1) return false;
  // A socket's table reads when no more copies failed than may be bad.
  const u16 active = ActiveDUTMaskGet();
  u16 unread = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && (m_dwCopiesRead[s] == 0 || m_dwCopiesBad[s] > m_dwMaxBBallowedWithinHeaderArea))
      unread |= (u16)(1u << s);
  // When no active socket has a usable table, the whole query fails and no socket is reported.
  // Otherwise only the unreadable sockets are failed and the merged marks are still delivered.
  if (unread == (active & 0xFu)) return false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(unread & (1u << s))) continue;
    char line[96];
    std::snprintf(line, sizeof line, "Bad block bitmap of header copies unreadable on DUT%d\n", SocketNumChange(s + 1));
    if (!bbcommon::FailSocket(*this, line, s, 0, 1)) break;
  }
  std::memcpy(scan, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}

// Nothing is merged from such a copy; the count decides later whether the socket's table is still
// usable.
void BBIceraBase::CopyUnreadable(int s) {
  PostLine("BB_TableAnalyzeResult ECC mismatch!\n");
  ++m_dwCopiesBad[s];
}

void BBIceraBase::WordsToPage(u8* dst, const u16* words) const {
  // Bus words as read, high byte first; one byte per word on an 8-bit bus.
  for (u32 w = 0; w < m_page_sz_words; ++w) {
    if (m_dev_word_size == 2) {
      dst[2 * w] = (u8)(words[w] >> 8);
      dst[2 * w + 1] = (u8)words[w];
    } else {
      dst[w] = (u8)words[w];
    }
  }
}

// Marks are combined with OR, so a block named bad in one accepted copy stays bad whatever the
// others say.
void BBIceraBase::BitmapMerge(int s, const u16* words) {
  ++m_dwCopiesRead[s];
  u8* e = m_pEccPage[s];
  WordsToPage(e, words);
  BBMgr_SwapEndian(e, m_page_sz_bytes, nullptr, 0);
  // The outer limit stops at the last byte in use; the inner one is needed when the block count is
  // not a multiple of 8.
  for (u32 i = 0; i < m_mainarea_sz_bytes && 8 * i < m_dev_blocks; ++i)
    for (u32 j = 0; j < 8; ++j)
      if ((e[i] >> j) & 1u && 8 * i + j < m_dev_blocks) m_BadBlockInfo_p[8 * i + j] |= (u8)(1u << s);
}
