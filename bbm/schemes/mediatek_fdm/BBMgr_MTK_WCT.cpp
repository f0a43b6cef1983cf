/*
 * Maps logical blocks to physical blocks per socket around bad blocks, and generates the pages
 * that record where the blocks landed. Initialize reads the job values, loads the partition list,
 * allocates the buffers and selects the blocks to program. BadBlocksReadNotify runs once the bad
 * blocks are known and fills m_dwBlockMap through either the FMD5 path, which follows tables held
 * in the image, or the FMD4 path, which walks good blocks. BlockNumTranslate and PageDataGet then
 * read those maps, so they depend on both earlier steps. Page makers work on a per-socket copy of
 * the image page and store locations taken from Loc.
 */
#include "BBMgr_MTK_WCT.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "MtkFdmLayout.h"
#include "dbgport.h"

// Expands to a member, so error reports carry the name picked in the constructor; the macro works
// only inside member functions.
#define WCT_FILE m_file
// Silent when m_v306 is set, and the arguments are then not evaluated, so they must not carry side
// effects. The do/while form makes it one statement, which the unbraced if in BlockNumTranslate
// needs.
#define WCT_TRACE(...)                \
  do {                                \
    if (!m_v306) dbgprintf(__VA_ARGS__); \
  } while (0)

BB_SCHEME_UNIT(BBMgr_MTK_WCT, "MTK WCT/SE2/CS5 Style", 0xb2, "..\\BBMgr_MTK_WCT");

namespace {
// Marks an unmapped block or a missing word. It equals four 0xFF bytes, so a map filled by memset
// with 0xFF reads as unmapped throughout.
const u32 kNone = 0xFFFFFFFFu;
// FMD4 file-system regions are this many physical blocks long and lie back to back from
// m_FS_Start_P.
const u32 kRegionBlocks = 256;
// Data blocks a region can take before its bad blocks are subtracted. With 3 bad blocks a region
// has 253 good ones: 1 for the pattern block, up to 241 for data, and 11 left over.
const u32 kRegionCapacity = 244;
// Size of one FMD5 remap record: region in byte 0, data index in bytes 2-3, group in byte 4,
// position in the group plus one in bytes 6-7, and the position itself in bytes 8-9. Bytes 1 and 5
// stay 0xFF.
const u32 kRecordBytes = 10;
// 31 characters; the list header page copies exactly those and leaves out the terminating zero.
const char kSuperHeader[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
}  // namespace

BBMgr_MTK_WCT::BBMgr_MTK_WCT(BB_SCHEME_CTOR_ARGS, bool v306)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_ecc_version(0),
      m_fmd_version(0),
      m_Feature(0),
      m_num_code_partitions(0),
      m_num_fs_partitions(0),
      m_map_table_offset(0),
      m_pattern_data(nullptr),
      m_FS_Start_L(0),
      m_FS_Start_P(0),
      m_FS_Phys_Blocks(0),
      m_region_num(0),
      m_logical_blk_num(0),
      m_header_blocks(0),
      m_has_fs(0),
      m_ex_header0(0),
      m_ex_header1(0),
      m_ex_addr(0),
      m_logical_remap_blk(nullptr),
      m_v306(v306),
      m_file(v306 ? "..\\BBMgr_MTK_WCT_V306" : "..\\BBMgr_MTK_WCT"),
      m_ex_header_record(nullptr),
      m_u_image_index(kNone),
      m_logical_remap_num(0) {
  for (u32 i = 0; i < MTK_WCT_PARTITIONS; ++i)
    m_dwPartitionStartBlock[i] = m_dwPartitionSize[i] = m_dwPartitionAttribute[i] = m_dwPartitionMaxblocks[i] = 0;
  // Initialize allocates where a pointer is null and FreeBuffers releases where it is not, so the
  // pointers must start as null.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBlockMap[s] = m_remap_idx[s] = m_BadBlksInRegion[s] = nullptr;
    m_page_buf[s] = m_ex_header_data[s] = m_remap_records[s] = nullptr;
    m_remap_count[s] = 0;
  }
  WCT_TRACE("BBMgr_MTK_WCT: ctor\n");
}

// Buffers come from two allocators and must go back to the right one: MemAlloc blocks through
// MemFree, new[] arrays through delete[]. Pointers are cleared afterwards, so a second call finds
// nothing to release.
void BBMgr_MTK_WCT::FreeBuffers() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p) {
      if (m_dwBlockMap[s]) m_api_p->MemFree(m_dwBlockMap[s]);
      if (m_remap_idx[s]) m_api_p->MemFree(m_remap_idx[s]);
      if (m_remap_records[s]) m_api_p->MemFree(m_remap_records[s]);
    }
    m_dwBlockMap[s] = m_remap_idx[s] = nullptr;
    m_remap_records[s] = nullptr;
    delete[] m_page_buf[s];
    delete[] m_BadBlksInRegion[s];
    delete[] m_ex_header_data[s];
    m_page_buf[s] = m_ex_header_data[s] = nullptr;
    m_BadBlksInRegion[s] = nullptr;
  }
  if (m_logical_remap_blk && m_api_p) m_api_p->MemFree(m_logical_remap_blk);
  m_logical_remap_blk = nullptr;
  delete[] m_pattern_data;
  m_pattern_data = nullptr;
  delete[] m_ex_header_record;
  m_ex_header_record = nullptr;
}

BBMgr_MTK_WCT::~BBMgr_MTK_WCT() {
  WCT_TRACE("BBMgr_MTK_WCT: dtor\n");
  FreeBuffers();
}

// The bad-block allowance is held back from the device size: 4096 blocks with an allowance of 80
// leave 4016 to program.
u32 BBMgr_MTK_WCT::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

// Exchanges the bytes of each pair; an odd last byte stays in place. Applying it twice restores
// the input, which PageDataGet relies on when it swaps a page before and after editing.
void BBMgr_MTK_WCT::SwapBuff(u8* p, u32 n) {
  for (u32 i = 0; i + 1 < n; i += 2) {
    const u8 t = p[i];
    p[i] = p[i + 1];
    p[i + 1] = t;
  }
}

// Reverses each group of four bytes, so 01 02 03 04 becomes 04 03 02 01. One to three bytes left
// at the end are not touched.
void BBMgr_MTK_WCT::SwapEndianBuff(u8* p, u32 n) {
  for (u32 i = 0; i + 3 < n; i += 4) {
    u8 t = p[i];
    p[i] = p[i + 3];
    p[i + 3] = t;
    t = p[i + 1];
    p[i + 1] = p[i + 2];
    p[i + 2] = t;
  }
}

// ---- Image access ----

bool BBMgr_MTK_WCT::ImageRead(u64 offset, u8* buf, u32 n) {
  u8* p = buf;
  // A partial read counts as failure, so callers see either n bytes or false.
  return m_api_p->ImageBufGet(offset, &p, n) == n;
}

// A little-endian word at a raw image offset, pairs exchanged on a 16-bit bus.
u32 BBMgr_MTK_WCT::RawWord(u64 offset) {
  // A failed read returns kNone, the same value an all-ones word gives, and table walks treat both
  // as the end of the table. Bytes 12 34 56 78 read as 0x78563412 on an 8-bit bus and as
  // 0x56781234 on a 16-bit bus.
  u8 b[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  if (!ImageRead(offset, b, 4)) return kNone;
  if (m_dev_word_size == 2) SwapBuff(b, 4);
  return le32_get(b);
}

// Entries are taken back to back at the raw offset with no step over spare areas, unlike
// GetBlkDataInFile.
u32 BBMgr_MTK_WCT::GetPhyBlkForFS(u32 offset, u32 idx) { return RawWord((u64)offset + 4ull * idx); }

// Here the table offset counts main-area bytes, so one spare area is added for each full page
// passed; the extra 4 steps over the table's leading word. With 2048+64 byte pages and a table
// offset of 0, entry 511 is main byte 2048, which is page 1 and raw offset 2112.
u32 BBMgr_MTK_WCT::GetBlkDataInFile(u32 idx) {
  const u64 main = (u64)m_map_table_offset + 4 + 4ull * idx;
  const u64 page = main / m_mainarea_sz_bytes;
  return RawWord(main + page * m_spare_sz_bytes);
}

// Collects the record from block m_ex_header0, where m_ex_addr counts main-area bytes. The copy
// breaks at page ends to step over the spare area: with 2048-byte pages and address 2000, 48 bytes
// come from page 0 and the rest from the start of page 1. The buffer must hold
// MTK_WCT_EXHDR_BYTES.
void BBMgr_MTK_WCT::GetExtBlkData(u8* buf) {
  const u32 M = m_mainarea_sz_bytes;
  u32 done = 0;
  u32 at = m_ex_addr;
  while (done < MTK_WCT_EXHDR_BYTES) {
    const u32 p = at / M, o = at % M;
    u32 n = M - o;
    if (n > MTK_WCT_EXHDR_BYTES - done) n = MTK_WCT_EXHDR_BYTES - done;
    const u64 off = ((u64)m_ex_header0 * m_pages_per_block + p) * m_page_sz_bytes + o;
    // A piece that cannot be read becomes 0xFF, and the loop goes on with the next piece.
    if (!ImageRead(off, buf + done, n)) std::memset(buf + done, 0xFF, n);
    done += n;
    at += n;
  }
  // Swapped once the record is complete, giving the same byte order that PageDataGet gives the
  // page buffers it edits.
  if (m_dev_word_size == 2) SwapBuff(buf, MTK_WCT_EXHDR_BYTES);
}

// ---- Maps ----

u32 BBMgr_MTK_WCT::Map(int s, u32 block) const { return mtkfdm::MapAt(*this, m_dwBlockMap[s], block); }

// The location written into generated pages. For FMD5 this is the index of the block's entry in
// the image's map table, not the physical block; otherwise it is the physical block.
u32 BBMgr_MTK_WCT::Loc(int s, u32 block) const {
  return Fmd5() ? mtkfdm::MapAt(*this, m_remap_idx[s], block) : Map(s, block);
}

// Out-of-range values are dropped, kNone among them, and the entry keeps its earlier content.
// After the initial 0xFF fill that means it stays unmapped.
void BBMgr_MTK_WCT::SetMap(int s, u32 block, u32 phys) {
  if (block < m_dev_blocks && phys < m_dev_blocks && m_dwBlockMap[s]) m_dwBlockMap[s][block] = phys;
}

// n counts usable blocks from first, starting at zero; callers take n = 0 as the first good block
// of a region.
u32 BBMgr_MTK_WCT::Good(int s, u32 first, u32 n) const { return bbcommon::SkipWalk(*this, s, first + n, first); }

// Inverts the answer of FailSocket: true means the report was answered false. The map builders
// then return 1, which BadBlocksReadNotify hands on.
bool BBMgr_MTK_WCT::Fail(int s, const char* line) { return !bbcommon::FailSocket(*this, line, s, 0, 1); }

// Returns 0 when there is no code partition or the count is out of range, so flag tests on the
// result simply come out false.
u32 BBMgr_MTK_WCT::LastCodeAttr() const {
  const u32 n = m_num_code_partitions;
  return n && n <= MTK_WCT_PARTITIONS ? m_dwPartitionAttribute[n - 1] : 0;
}

// An unmapped block is sent to the last block of the device, so the caller receives a block number
// inside the device and not kNone. The trace is limited to socket 0 to give one line per block.
void BBMgr_MTK_WCT::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 phys = Map(s, block_num);
    if (phys == kNone) {
      translated_block_nums[s] = m_dev_blocks - 1;
      if (s == 0) WCT_TRACE("unused %d blk has called\n", (int)block_num);
    } else {
      translated_block_nums[s] = phys;
    }
  }
}

// ---- Initialize ----

void BBMgr_MTK_WCT::Initialize() {
  BadBlockMgr::Initialize();
  WCT_TRACE("BBMgr_MTK_WCT: Initialize\n");
  FlashProgAPI* api = m_api_p;
  auto get = [api](const char* name, u32 def) {
    u32 v = def;
    // The default is put back after a failed lookup, whatever the call left in v.
    if (!api->SFValueGet(name, &v)) v = def;
    return v;
  };
  m_fmd_version = get("FMD Version", 0);
  m_ecc_version = get("ECC Version", 0);
  m_Feature = get("Feature set", 0);
  m_map_table_offset = get("Map Table Offset", 0);
  WCT_TRACE("m_Feature = 0x%4X\n", (unsigned)m_Feature);
  WCT_TRACE("FMD Version = 0x%4X\n", (unsigned)m_fmd_version);

  m_has_fs = 0;
  m_region_num = 0;
  m_logical_blk_num = 0;
  m_FS_Start_P = m_FS_Phys_Blocks = 0;
  m_num_code_partitions = 0;
  // In this mode the file system is described by entries of the partition list, not by the
  // separate file-system values read in the else branch.
  const bool ex_mode = Feature() == 1;
  if (ex_mode) {
    const u32 w = get("Ex-Header Block", 0);
    // Two 16-bit block numbers share one word: 0x00050004 gives blocks 4 and 5.
    m_ex_header0 = (u16)(w & 0xFFFF);
    m_ex_header1 = (u16)(w >> 16);
    m_ex_addr = get("Ex-Header Addr", 0);
    WCT_TRACE("m_ex_header0 = 0x%4X\n", (unsigned)m_ex_header0);
    WCT_TRACE("m_ex_header1 = 0x%4X\n", (unsigned)m_ex_header1);
    WCT_TRACE("m_ex_addr = 0x%4X\n", (unsigned)m_ex_addr);
    // Provisional: the device end means "no file system", so no block number reaches the
    // file-system branch of PageDataGet. It is replaced below once a file-system partition is
    // found.
    m_FS_Start_L = m_dev_blocks;
    if (m_v306) {
      delete[] m_ex_header_record;
      m_ex_header_record = new (std::nothrow) u8[MTK_WCT_EXHDR_BYTES];
      if (!m_ex_header_record) Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Not Enough Available Memory.");
      std::memset(m_ex_header_record, 0xFF, MTK_WCT_EXHDR_BYTES);
    }
  } else {
    // kNone as the default tells a missing value from a start at block 0. Without the value the
    // start moves to the device end and m_has_fs stays 0.
    m_FS_Start_L = get("FielSystem Start Block", kNone);
    if (m_FS_Start_L == kNone) {
      m_FS_Start_L = m_dev_blocks;
    } else {
      m_has_fs = 1;
      // The table's first word is the number of logical blocks, and its entries follow 4 bytes
      // later. An unreadable word counts as zero blocks.
      m_logical_blk_num = RawWord(m_map_table_offset);
      if (m_logical_blk_num == kNone) m_logical_blk_num = 0;
      m_FS_Start_P = get("FielSystem Start Physical Block", 0);
      m_FS_Phys_Blocks = get("FileSystem Physical number of Blocks", 0);
      // Only whole regions count: 1000 physical blocks give 3 regions, and the last 232 blocks
      // belong to none.
      m_region_num = (u16)(m_FS_Phys_Blocks / kRegionBlocks);
    }
  }

  const u32 max_partitions = get("Max Partitions", 0);
  if (max_partitions == 0) Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Image Error: Number of Partitions set to 0.");
  if (max_partitions > MTK_WCT_PARTITIONS)
    Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Image Error: Number of Partitions exceeds 16.");
  // In ex-header mode without V306 the count stays 0 unless the loop below finds a partition with
  // attribute bit 4. V306 starts by counting every partition as code and lowers the count at that
  // partition.
  if (!ex_mode || m_v306) m_num_code_partitions = max_partitions;
  bool fs_found = false;
  // Unused entries get the start kNone, which equals no device block, so code that looks at fixed
  // entries such as 1, 2 or 3 finds no match in a shorter list.
  for (u32 i = 0; i < MTK_WCT_PARTITIONS; ++i) {
    m_dwPartitionStartBlock[i] = kNone;
    m_dwPartitionSize[i] = m_dwPartitionAttribute[i] = m_dwPartitionMaxblocks[i] = 0;
  }
  for (u32 i = 0; i < max_partitions; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "MTK Partition %u Start", (unsigned)i);
    m_dwPartitionStartBlock[i] = get(name, 0);
    std::snprintf(name, sizeof name, "MTK Partition %u Size", (unsigned)i);
    m_dwPartitionSize[i] = get(name, 0);
    std::snprintf(name, sizeof name, "MTK Partition %u Attribute", (unsigned)i);
    m_dwPartitionAttribute[i] = get(name, 0);
    std::snprintf(name, sizeof name, "MTK Partition %u Max Blks", (unsigned)i);
    m_dwPartitionMaxblocks[i] = get(name, 0);
    // A start of kNone passes as an unused partition. A start equal to the device size passes as
    // well; the code-partition loop below skips it.
    if (m_dwPartitionStartBlock[i] != kNone && m_dwPartitionStartBlock[i] > m_dev_blocks)
      Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Partition Address exceeds device size.");
    if (m_dwPartitionSize[i] > m_dev_blocks) Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Partition Size exceeds device size.");
    // The first partition with this bit ends the code list, and those from it on count as file
    // system. With 6 partitions and the bit on index 4 there are 4 code and 2 file-system
    // partitions.
    if (ex_mode && !fs_found && (m_dwPartitionAttribute[i] & 4)) {
      fs_found = true;
      m_num_code_partitions = i;
      m_has_fs = 1;
    }
    WCT_TRACE("m_dwPartitionMaxblocks[%d] = %4X, MFlash = %X\n", (int)i, (unsigned)m_dwPartitionMaxblocks[i],
              (unsigned)(m_dwPartitionAttribute[i] & 1));
  }
  // Logical blocks ahead of the first partition are header blocks. They are not programmed, and
  // the map builders place logical block H, not block 0, on the first good physical block.
  m_header_blocks = m_dwPartitionStartBlock[0] < m_dev_blocks ? m_dwPartitionStartBlock[0] : 0;
  m_num_fs_partitions = max_partitions - m_num_code_partitions;
  WCT_TRACE("max_partitions = %d, m_num_code_partitions = %d, m_num_fs_partitions = %d\n", (int)max_partitions,
            (int)m_num_code_partitions, (int)m_num_fs_partitions);

  auto oom = [this]() { Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Not Enough Available Memory."); };
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Allocated only on the first run, but refilled on each one, so a repeated Initialize does not
    // keep an old map.
    if (!m_dwBlockMap[s] && !(m_dwBlockMap[s] = static_cast<u32*>(api->MemAlloc(4 * m_dev_blocks)))) oom();
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
    if (!m_page_buf[s] && !(m_page_buf[s] = new (std::nothrow) u8[m_page_sz_bytes])) oom();
    std::memset(m_page_buf[s], 0xFF, m_page_sz_bytes);
    if (Fmd5()) {
      if (!m_remap_idx[s] && !(m_remap_idx[s] = static_cast<u32*>(api->MemAlloc(4 * m_dev_blocks)))) oom();
      std::memset(m_remap_idx[s], 0xFF, 4 * m_dev_blocks);
    }
  }
  if (!Fmd5()) {
    if (!m_pattern_data && !(m_pattern_data = new (std::nothrow) u8[m_page_sz_bytes])) oom();
    std::memset(m_pattern_data, 0xFF, m_page_sz_bytes);
    // The template for pattern blocks is the raw page just before the map table. With 2112-byte
    // pages and the table at 4224 it is read from 2112. A table inside the first page has no page
    // before it, and the 0xFF fill stays.
    if (m_map_table_offset >= m_page_sz_bytes)
      ImageRead(m_map_table_offset - m_page_sz_bytes, m_pattern_data, m_page_sz_bytes);
    WCT_TRACE("Make m_pattern_data : %4X\n", (unsigned)m_map_table_offset);
  }

  const u32 H = m_header_blocks;
  for (u32 b = 0; b < H; ++b) {
    WCT_TRACE("header_blk = %d does not programmed\n", (int)b);
    api->BlockEnableSet(1, b, false);
  }
  if (!m_v306) api->BlockEnableUpdate();

  if (m_has_fs) {
    if (Fmd5()) {
      WCT_TRACE("Make MakeFSData\n");
      if (ex_mode) {
        // Must be set before the code-partition loop below, which uses m_FS_Start_L as the end of
        // the gap behind the last code partition.
        const u32 st = m_dwPartitionStartBlock[m_num_code_partitions];
        m_FS_Start_L = st < m_dev_blocks ? st : m_dev_blocks;
      }
      MakeFSData();
    } else {
      // Pattern blocks follow the logical file-system blocks, one per region. Start 1000 with 700
      // logical blocks and 3 regions selects 1700 to 1702 and deselects from 1703 on.
      const u64 P = (u64)m_FS_Start_L + m_logical_blk_num;
      for (u64 b = P; b < P + m_region_num && b < m_dev_blocks; ++b) {
        WCT_TRACE("pattern block %d programmed\n", (int)b);
        api->BlockEnableSet(1, (u32)b, true);
      }
      if (!m_v306) api->BlockEnableUpdate();
      for (u64 b = P + m_region_num; b < m_dev_blocks; ++b) api->BlockEnableSet(1, (u32)b, false);
      if (!m_v306) api->BlockEnableUpdate();
    }
    WCT_TRACE("Make m_dwReMapIndex\n");
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (Fmd5()) {
        // Room for one record per allowed bad block, and at least one record so the request is not
        // for zero bytes.
        const u32 bytes = kRecordBytes * (m_blk_bad_max ? m_blk_bad_max : 1);
        if (!m_remap_records[s] && !(m_remap_records[s] = static_cast<u8*>(api->MemAlloc(bytes)))) oom();
        std::memset(m_remap_records[s], 0xFF, bytes);
      } else {
        // Sized for this job's regions.
        delete[] m_BadBlksInRegion[s];
        // At least one element, so the array exists even when there are no regions.
        const u32 n = m_region_num ? m_region_num : 1;
        if (!(m_BadBlksInRegion[s] = new (std::nothrow) u32[n])) oom();
        std::memset(m_BadBlksInRegion[s], 0, 4 * n);
      }
    }
  }

  for (u32 i = 0; i < m_num_code_partitions; ++i) {
    const u32 start = m_dwPartitionStartBlock[i];
    if (start >= m_dev_blocks) continue;
    WCT_TRACE("m_dwPartitionStartBlock %d programmed\n", (int)start);
    api->BlockEnableSet(1, start, true);
    const u64 part_end = (u64)start + m_dwPartitionSize[i];
    // Blocks between the end of a partition and the next start are deselected; for the last code
    // partition the gap runs to the file-system start. Start 10 with size 4 and a next start of 20
    // deselects 14 to 19.
    const u64 next_st = i + 1 < m_num_code_partitions ? m_dwPartitionStartBlock[i + 1] : m_FS_Start_L;
    WCT_TRACE("part_end = %d ~ next_st = %d does not programmed\n", (int)part_end, (int)next_st);
    for (u64 b = part_end; b < next_st && b < m_dev_blocks; ++b) api->BlockEnableSet(1, (u32)b, false);
    api->BlockEnableUpdate();
  }
  // Also applies the header-block changes when the loop above skipped every partition and so made
  // no update.
  if (m_v306) api->BlockEnableUpdate();

  if (ex_mode && m_v306) {
    m_u_image_index = kNone;
    // Bit 0x80 may appear only on the last code partition. Bit 0x10 may appear earlier only if the
    // last one has 0x80; its index is then kept so the list and space pages can treat that
    // partition apart.
    const bool b_last = (LastCodeAttr() & 0x80) != 0;
    for (u32 i = 0; i + 1 < m_num_code_partitions && i < MTK_WCT_PARTITIONS; ++i) {
      const u32 attr = m_dwPartitionAttribute[i];
      if (attr & 0x80) Raise(EXC_CONFIG, __LINE__, WCT_FILE, "B-Image is not the last code image");
      if (attr & 0x10) {
        if (!b_last) Raise(EXC_CONFIG, __LINE__, WCT_FILE, "U-Image is not the last code image");
        m_u_image_index = i;
      }
    }
  } else if (ex_mode) {
    // One record per socket, since it holds locations that depend on the socket's bad blocks.
    // MakeExHeaderPage fills it after the maps are built.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (!m_ex_header_data[s]) {
        if (!(m_ex_header_data[s] = new (std::nothrow) u8[MTK_WCT_EXHDR_BYTES])) oom();
        std::memset(m_ex_header_data[s], 0, MTK_WCT_EXHDR_BYTES);
      }
    for (u32 i = 0; i + 1 < m_num_code_partitions; ++i)
      if (m_dwPartitionAttribute[i] & 0x10) Raise(EXC_CONFIG, __LINE__, WCT_FILE, "U-Image is not the last code image");
  }
  WCT_TRACE("end of BBMgr_MTK_WCT: Initialize\n");
}

// ---- FMD5 regions ----

void BBMgr_MTK_WCT::MakeFSData() {
  // Walks the chain of region descriptors twice. The first pass counts regions and selects blocks;
  // the second stores each region's table block and table size in an array sized from that count.
  const bool ex_mode = Feature() == 1;
  const u32 disk_loop = ex_mode ? m_num_fs_partitions : 1;
  WCT_TRACE("disk_loop = %d\n", (int)disk_loop);
  FlashProgAPI* api = m_api_p;
  u32 regions = 0;
  u64 span_first[MTK_WCT_PARTITIONS], span_end[MTK_WCT_PARTITIONS];
  u32 spans = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // The spans are complete only after the first pass, so blocks held by nobody can be deselected
    // here and not earlier.
    if (pass == 1) {
      DeselectUnheld(span_first, span_end, spans);
      WCT_TRACE("m_region_num = %d \n", (int)regions);
      m_region_num = (u16)regions;
      if (m_logical_remap_blk) api->MemFree(m_logical_remap_blk);
      // Two words per region: the logical block that holds the mapping table, then the table's
      // size in bytes.
      m_logical_remap_blk = static_cast<u32*>(api->MemAlloc(8 * (regions ? regions : 1)));
      if (!m_logical_remap_blk) Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Not Enough Available Memory.");
      std::memset(m_logical_remap_blk, 0xFF, 8 * (regions ? regions : 1));
      m_logical_remap_num = regions;
    }
    u32 r = 0;
    for (u32 d = 0; d < disk_loop; ++d) {
      const u32 part = m_num_code_partitions + d;
      const u32 disk_start = ex_mode ? (part < MTK_WCT_PARTITIONS ? m_dwPartitionStartBlock[part] : kNone) : m_FS_Start_L;
      const u32 disk_num_blks = ex_mode ? (part < MTK_WCT_PARTITIONS ? m_dwPartitionSize[part] : 0) : m_logical_blk_num;
      WCT_TRACE("disk_start = %d, disk_num_blks = %d, \n", (int)disk_start, (int)disk_num_blks);
      if (disk_start >= m_dev_blocks) continue;
      u64 idx = 0;
      while (idx < disk_num_blks) {
        const u64 first = (u64)disk_start + idx;
        if (first >= m_dev_blocks) break;
        // A region's descriptor sits at the start of its first block in the image.
        const u64 rec = first * m_pages_per_block * m_page_sz_bytes;
        const u32 w0 = RawWord(rec), w3 = RawWord(rec + 12), w7 = RawWord(rec + 28);
        // The first w0 blocks of a region come ahead of its table block and are not programmed.
        // With first = 1000 and w0 = 2, blocks 1000 and 1001 are deselected, 1002 holds the table,
        // and data starts at 1003.
        const u64 table_blk = first + w0;
        if (pass == 0) {
          for (u64 b = first; b < table_blk && b < m_dev_blocks; ++b) api->BlockEnableSet(1, (u32)b, false);
          if (!m_v306) api->BlockEnableUpdate();
          if (table_blk < m_dev_blocks) api->BlockEnableSet(1, (u32)table_blk, true);
          api->BlockEnableUpdate();
          ++regions;
        } else if (r < m_logical_remap_num) {
          m_logical_remap_blk[2 * r] = (u32)table_blk;
          m_logical_remap_blk[2 * r + 1] = w7;
          WCT_TRACE("region_num = %d \n", (int)r);
          WCT_TRACE("m_logical_remap_blk[%d].log_blk_num = %d \n", (int)r, (int)table_blk);
          WCT_TRACE("m_logical_remap_blk[%d].mapping_table_size = %d \n", (int)r, (int)w7);
          ++r;
        }
        // Steps over the leading blocks, the table block and the data blocks: 2 + 1 + 240 moves on
        // by 243. The sum is at least 1, so the loop advances. It is taken in 64 bits, so an
        // all-ones word from an unreadable descriptor carries idx past the disk and does not wrap.
        idx += (u64)w0 + w3 + 1;
        WCT_TRACE("logical_blk_idx = %d \n", (int)idx);
      }
      if (pass == 0 && spans < MTK_WCT_PARTITIONS) {
        // The end comes from the regions walked, not from the partition size, so blocks behind the
        // last region are outside the span.
        span_first[spans] = disk_start;
        span_end[spans++] = (u64)disk_start + idx;
      }
    }
  }
}

// From the first FS block on, a block that no region and no code partition
// holds has no place on the devices: it is not programmed.
void BBMgr_MTK_WCT::DeselectUnheld(const u64* first, const u64* end, u32 spans) {
  // Starts at the lowest file-system block. With no spans it remains at the device end and the
  // loop below does nothing.
  u64 from = m_dev_blocks;
  for (u32 d = 0; d < spans; ++d)
    if (first[d] < from) from = first[d];
  const u32 ncp = m_num_code_partitions < MTK_WCT_PARTITIONS ? m_num_code_partitions : MTK_WCT_PARTITIONS;
  bool changed = false;
  for (u64 b = from; b < m_dev_blocks; ++b) {
    bool held = false;
    for (u32 d = 0; d < spans && !held; ++d) held = b >= first[d] && b < end[d];
    // Code partitions may lie behind the first file-system block, so they must be tested too or
    // their blocks would be deselected.
    for (u32 i = 0; i < ncp && !held; ++i)
      held = b >= m_dwPartitionStartBlock[i] && b < (u64)m_dwPartitionStartBlock[i] + m_dwPartitionSize[i];
    if (held) continue;
    m_api_p->BlockEnableSet(1, (u32)b, false);
    changed = true;
  }
  if (changed) m_api_p->BlockEnableUpdate();
}

// Partition 0 is placed by walking good blocks; later code partitions and the file system take
// their physical blocks from tables in the image, passing over entries listed as bad. m_remap_idx
// keeps the table index used for each later code block, because generated pages store that index.
// A failed socket does not stop the work on the others.
int BBMgr_MTK_WCT::FMD5MapBlocks() {
  WCT_TRACE("BBMgr_MTK_WCT: FMD5MapBlocks\n");
  int result = 0;
  const bool ex_mode = Feature() == 1;
  const u32 H = m_header_blocks;
  // Map-table searches stop at the end of the image.
  const u32 table_limit = 4 * m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] || !m_remap_idx[s]) continue;
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
    std::memset(m_remap_idx[s], 0xFF, 4 * m_dev_blocks);
    const u32 size0 = m_dwPartitionSize[0];
    u32 last0 = kNone;
    for (u32 n = 0; n < size0; ++n) {
      last0 = Good(s, 0, n);
      SetMap(s, H + n, last0);
      WCT_TRACE("m_dwBlockMap[%d][%d] = %d \n", s, (int)(H + n), (int)last0);
    }
    u32 remap_idx = 0;
    // Finds the table entry naming the block that partition 0 ended on; partition 1 continues with
    // the next entry. If that block is found at entry 5, the next search starts at 6. When it is
    // not found the index stays 0.
    for (u32 i = 0; i < table_limit; ++i) {
      const u32 v = GetBlkDataInFile(i);
      if (v == kNone) break;
      if (v == last0) {
        remap_idx = i + 1;
        break;
      }
    }
    const u32 fs_start = ex_mode && m_num_code_partitions < MTK_WCT_PARTITIONS
                             ? m_dwPartitionStartBlock[m_num_code_partitions]
                             : m_FS_Start_L;
    WCT_TRACE("remap_idx = %d, m_dwPartitionStartBlock[1] = %d, fs_start_blk = %d \n", (int)remap_idx,
              (int)m_dwPartitionStartBlock[1], (int)fs_start);
    for (u32 p = 1; p < m_num_code_partitions && p < MTK_WCT_PARTITIONS; ++p) {
      // A partition with Max blocks reserves that many entries from its first one. A first index
      // of 20 with a maximum of 30 puts the next partition at 50, even if only 25 entries were
      // used. Partition 0 has no entries in m_remap_idx, hence p >= 2.
      if (p >= 2 && m_dwPartitionMaxblocks[p - 1]) {
        const u32 prev = Loc(s, m_dwPartitionStartBlock[p - 1]);
        if (prev != kNone) remap_idx = prev + m_dwPartitionMaxblocks[p - 1];
      }
      const u64 prev_end = p == 1 ? (u64)H + size0 : (u64)m_dwPartitionStartBlock[p - 1] + m_dwPartitionSize[p - 1];
      // Five entries are stepped over when the previous partition ends exactly where partition 3
      // starts. FMD4MapBlocks leaves the same distance from its split on.
      if (prev_end == m_dwPartitionStartBlock[3]) remap_idx += 5;
      for (u32 n = 0; n < m_dwPartitionSize[p]; ++n) {
        const u64 b = (u64)m_dwPartitionStartBlock[p] + n;
        u32 v = GetBlkDataInFile(remap_idx);
        while (v != kNone && bbcommon::IsListed(*this, s, v)) v = GetBlkDataInFile(++remap_idx);
        // At the end of the table the rest of the partition stays unmapped.
        if (v == kNone) break;
        if (b < m_dev_blocks) {
          SetMap(s, (u32)b, v);
          m_remap_idx[s][b] = remap_idx;
        }
        ++remap_idx;
      }
      const u32 st = m_dwPartitionStartBlock[p], sz = m_dwPartitionSize[p];
      // Moves the partition's first block to the end: physical blocks 40 41 42 43 become 41 42 43
      // 40. Both maps turn together, so the block programmed and the index written into pages
      // still agree.
      if (m_v306 && (m_dwPartitionAttribute[p] & 0x40) && sz > 1 && (u64)st + sz <= m_dev_blocks) {
        const u32 map0 = m_dwBlockMap[s][st], idx0 = m_remap_idx[s][st];
        for (u32 b = st; b + 1 < st + sz; ++b) {
          m_dwBlockMap[s][b] = m_dwBlockMap[s][b + 1];
          m_remap_idx[s][b] = m_remap_idx[s][b + 1];
        }
        m_dwBlockMap[s][st + sz - 1] = map0;
        m_remap_idx[s][st + sz - 1] = idx0;
      }
    }
    if (!m_has_fs) continue;

    // FS regions: data blocks from the region table, bad ones from the reserve entries.
    m_remap_count[s] = 0;
    if (m_remap_records[s] && !m_v306) std::memset(m_remap_records[s], 0xFF, kRecordBytes * (m_blk_bad_max ? m_blk_bad_max : 1));
    const u32 disk_loop = ex_mode ? m_num_fs_partitions : 1;
    WCT_TRACE("disk_loop = %d\n", (int)disk_loop);
    u32 region = 0;
    for (u32 d = 0; d < disk_loop; ++d) {
      const u32 part = m_num_code_partitions + d;
      const u32 disk_start = ex_mode ? (part < MTK_WCT_PARTITIONS ? m_dwPartitionStartBlock[part] : kNone) : m_FS_Start_L;
      const u32 disk_num_blks = ex_mode ? (part < MTK_WCT_PARTITIONS ? m_dwPartitionSize[part] : 0) : m_logical_blk_num;
      WCT_TRACE("disk_start = %d, disk_num_blks = %d, \n", (int)disk_start, (int)disk_num_blks);
      if (disk_start >= m_dev_blocks) continue;
      // The region number runs on across disks. It must count in the same order as MakeFSData,
      // since PageDataGet matches these records to m_logical_remap_blk by that number.
      for (u64 idx = 0; idx < disk_num_blks; ++region) {
        const u64 first = (u64)disk_start + idx;
        if (first >= m_dev_blocks) break;
        const u64 rec = first * m_pages_per_block * m_page_sz_bytes;
        const u32 w0 = RawWord(rec), groups = RawWord(rec + 4), phys_num = RawWord(rec + 8);
        const u32 data_num = RawWord(rec + 12), rvd_start = RawWord(rec + 20), rvd_log = RawWord(rec + 24);
        // The region table holds at most one entry per device block, all in the image.
        u8 last[4];
        // Reading the last entry proves the whole table is within the image: 100 entries are
        // tested at byte 48 + 396 of the descriptor. With zero entries there is nothing to test.
        if (phys_num > m_dev_blocks || (phys_num && !ImageRead(rec + 48 + 4ull * (phys_num - 1), last, 4)))
          Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Image Error: FS region table exceeds the image.");
        // G is a divisor below, so zero must not get through; a count above 256 cannot be told
        // apart by the 8-bit group number and also becomes 1.
        const u32 G = groups && groups <= 256 ? groups : 1;
        WCT_TRACE("Region.GroupNum = %d\n", (int)groups);
        WCT_TRACE("PhysicalBlkNum = %d, DataBlknum = %d\n", (int)phys_num, (int)data_num);
        WCT_TRACE("RvdBlkStartLogAddr = %d, RvdBlkStartAddr = %d\n", (int)rvd_log, (int)rvd_start);
        WCT_TRACE("Region.DataBlknum = %d\n", (int)data_num);
        u32 rvd[256];
        // Each group has its own cursor into the reserve entries, and they all begin at the same
        // entry.
        for (u32 g = 0; g < 256; ++g) rvd[g] = rvd_start;
        const u64 table_blk = first + w0;
        // An entry holds the physical block in the upper 24 bits and the group in the low byte:
        // 0x00012C03 is block 300 in group 3. An index beyond the table gives kNone.
        auto entry = [&](u32 i) { return i < phys_num ? RawWord(rec + 48 + 4ull * i) : kNone; };
        for (u32 j = 0; j < data_num && j < phys_num; ++j) {
          const u64 b = table_blk + 1 + j;
          const u32 t = entry(j);
          if (t == kNone) break;
          u32 phys = t >> 8;
          const u32 g = t & 0xFF;
          bool placed = true;
          // A replacement can itself be bad, so the search repeats until a usable one turns up or
          // the group's reserve runs out.
          while (bbcommon::IsListed(*this, s, phys)) {
            while (rvd[g] < phys_num && (entry(rvd[g]) & 0xFF) != g) ++rvd[g];
            if (rvd[g] >= phys_num) {
              placed = false;
              break;
            }
            phys = entry(rvd[g]) >> 8;
            // Each attempt adds a record. If data block j needs two attempts, its second record
            // comes later and overwrites the first when the mapping table is written, so the final
            // replacement counts.
            if (m_remap_records[s] && m_remap_count[s] < m_blk_bad_max) {
              u8* r = m_remap_records[s] + kRecordBytes * m_remap_count[s]++;
              r[0] = (u8)region;
              r[1] = 0xFF;
              le16_put(r + 2, (u16)j);
              r[4] = (u8)g;
              r[5] = 0xFF;
              // The position is counted within the group: reserve entry 242 with 4 groups is
              // position 60, stored as 61 here and as 60 in the next field.
              le16_put(r + 6, (u16)(rvd[g] / G + 1));
              le16_put(r + 8, (u16)(rvd[g] / G));
            }
            // Moves past the entry just taken, so the group does not hand it out twice.
            ++rvd[g];
          }
          // The block stays unmapped and the loop goes on with the next one, so one socket may
          // report more than once.
          if (!placed) {
            char line[128];
            std::snprintf(line, sizeof line,
                          "Found too many bad blocks on DUT%d, Can not allocate FS remap block \n",
                          SocketNumChange(s + 1));
            if (Fail(s, line)) result = 1;
            continue;
          }
          if (b < m_dev_blocks) SetMap(s, (u32)b, phys);
          // Tests only the first data block of each region on the first disk. In ex-header mode
          // m_FS_Start_P is 0, so the test cannot fire there.
          if (d == 0 && j == 0 && phys < m_FS_Start_P) {
            char line[128];
            std::snprintf(line, sizeof line, "FS Image start after %d, on DUT%d, currently %d \n", (int)m_FS_Start_P,
                          SocketNumChange(s + 1), (int)phys);
            if (Fail(s, line)) result = 1;
          }
        }
        // The region's mapping-table block: searched down from the last entry.
        // Bad entries are stepped past down to the first reserve entry still
        // free (rvd[0]); below it the reserve has run out.
        s64 k = (s64)phys_num - 1;
        for (;;) {
          WCT_TRACE("remap_idx = %d  RvdBlkIdx[0]  = %d \n", (int)k, (int)rvd[0]);
          // Signed 64-bit comparison: an empty table starts with k = -1, which counts as run out
          // at once.
          bool out = (s64)rvd[0] >= k;
          while (!out && bbcommon::IsListed(*this, s, entry((u32)k) >> 8)) out = --k < (s64)rvd[0];
          if (out) {
            char line[128];
            std::snprintf(line, sizeof line,
                          "Found too many bad blocks on DUT%d, Can not allocate FS remap block \n",
                          SocketNumChange(s + 1));
            if (Fail(s, line)) result = 1;
            break;
          }
          const u32 e = entry((u32)k);
          // Stepped down before the group test, so an entry of another group is passed over on the
          // next turn. Only an entry of group 0 takes the table block.
          --k;
          WCT_TRACE("physical_blk = %d  \n", (int)e);
          if ((e & 0xFF) == 0) {
            if (table_blk < m_dev_blocks) SetMap(s, (u32)table_blk, e >> 8);
            WCT_TRACE("FS map block : m_dwBlockMap[%d][%d] = %d  \n", s, (int)table_blk, (int)(e >> 8));
            break;
          }
        }
        // The same step as in MakeFSData; if the two differed, region numbers and table blocks
        // would no longer match.
        idx += (u64)w0 + data_num + 1;
      }
    }
  }
  return result;
}

// ---- FMD4 ----

int BBMgr_MTK_WCT::FMD4MapBlocks() {
  // Code blocks take good blocks in order from physical block 0, with room kept for partitions
  // that have Max blocks. File-system blocks go into fixed 256-block regions, chosen by the
  // numbers in the image's map table.
  WCT_TRACE("BBMgr_MTK_WCT: FMD4MapBlocks\n");
  int result = 0;
  const u32 H = m_header_blocks;
  const u32 ncp = m_num_code_partitions < MTK_WCT_PARTITIONS ? m_num_code_partitions : MTK_WCT_PARTITIONS;
  const u32 F = Feature();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
    u32 last = kNone;
    // Besides storing the entry it remembers the block placed most recently; the check against
    // m_FS_Start_P below reads it as the end of the code.
    auto set = [&](u64 b, u32 phys) {
      if (b >= m_dev_blocks || phys >= m_dev_blocks) return;
      m_dwBlockMap[s][b] = phys;
      last = phys;
    };
    // Finds the first partition at or after the given index without Max blocks, or ncp if there is
    // none. From there on place() sets the partitions down.
    auto packed_from = [&](u32 from) {
      u32 k = from;
      while (k < ncp && m_dwPartitionMaxblocks[k] == 0) ++k;
      return k;
    };
    // Places partitions one behind the other. The next base is the previous first block plus its
    // Max blocks, or the block after its last one when it has none. First block 20 with a maximum
    // of 30 gives base 50; without a maximum and with last block 24 the base is 25. It stops when
    // the previous partition is not mapped.
    auto place = [&](u32 k) {
      for (u32 p = k; p < ncp; ++p) {
        if (p == 0) continue;
        u64 base;
        if (m_dwPartitionMaxblocks[p - 1]) {
          const u32 first = Map(s, m_dwPartitionStartBlock[p - 1]);
          if (first == kNone) return;
          base = (u64)first + m_dwPartitionMaxblocks[p - 1];
        } else {
          const u32 lastp = Map(s, (u32)((u64)m_dwPartitionStartBlock[p - 1] + m_dwPartitionSize[p - 1] - 1));
          if (lastp == kNone) return;
          base = (u64)lastp + 1;
        }
        if (base >= m_dev_blocks) return;
        for (u32 n = 0; n < m_dwPartitionSize[p]; ++n)
          set((u64)m_dwPartitionStartBlock[p] + n, Good(s, (u32)base, n));
      }
    };
    if (F == 3) {
      for (u32 b = H; b < m_FS_Start_L && b < m_dev_blocks; ++b) set(b, Good(s, 0, b - H));
    } else if (F == 2 || F == 1) {
      const u32 k = packed_from(F == 2 ? 2 : 4);
      const u32 E = k < ncp ? m_dwPartitionStartBlock[k] : m_FS_Start_L;
      // With feature 1, blocks from partition 3 on skip five more good blocks: logical block H + 8
      // takes good block 8 ahead of the split and 13 behind it.
      const u32 split = F == 1 && ncp > 3 ? m_dwPartitionStartBlock[3] : E;
      for (u32 b = H; b < E && b < m_dev_blocks; ++b) set(b, Good(s, 0, b - H + (b >= split ? 5 : 0)));
      place(k);
    }
    if (!m_has_fs) continue;
    // The region's first good block takes its pattern block: the code must end before it.
    if (last != kNone && m_FS_Start_P <= last) {
      char line[128];
      std::snprintf(line, sizeof line, "FS Image start after %d, on DUT%d, currently %d \n", (int)m_FS_Start_P,
                    SocketNumChange(s + 1), (int)last);
      if (Fail(s, line)) result = 1;
      continue;
    }
    if (F == 1) {
      // Feature 1 has no file-system layout on this path, so the first socket to get here reports
      // it and the whole mapping ends.
      if (Fail(s, "Format 3 does not use FMD4x \n")) result = 1;
      return result;
    }
    WCT_TRACE("m_FS_Start_L  = %d, m_logical_blk_num = %d, m_FS_Start_P  = %d\n", (int)m_FS_Start_L,
              (int)m_logical_blk_num, (int)m_FS_Start_P);
    const u32 R = m_region_num;
    u32* bad = m_BadBlksInRegion[s];
    if (!bad || R == 0) continue;
    u32* placed = new (std::nothrow) u32[R];
    s64* offset = new (std::nothrow) s64[R];
    if (!placed || !offset) {
      delete[] placed;
      delete[] offset;
      Raise(EXC_CONFIG, __LINE__, WCT_FILE, "Not Enough Available Memory.");
      return 1;
    }
    // offset[i] is the running total of data blocks up to and including region i. With 4 bad
    // blocks in region 0 and none in region 1 the totals are 240 and 484, so logical number 240 is
    // the first to fall in region 1.
    s64 cap = 0;
    for (u32 i = 0; i < R; ++i) {
      const u32 start = m_FS_Start_P + kRegionBlocks * i;
      bad[i] = mtkfdm::BadIn(*this, s, start, kRegionBlocks);
      cap += (s64)kRegionCapacity - (s64)bad[i];
      offset[i] = cap;
      placed[i] = 0;
      WCT_TRACE("m_BadBlksInRegion[%d][%d] = %d\n", s, (int)i, (int)bad[i]);
      WCT_TRACE("logical_blk_Offset[%d] = %d\n", (int)i, (int)cap);
      WCT_TRACE("region_start[%d] = %d\n", (int)i, (int)start);
    }
    const u64 P = (u64)m_FS_Start_L + m_logical_blk_num;
    auto pattern = [&](u32 q, const char* fmt) {
      const u32 start = m_FS_Start_P + kRegionBlocks * q;
      const u32 phys = Good(s, start, 0);
      // The difference is unsigned, so it rejects a walk that left the region as well as a result
      // below its start; that pattern block stays unmapped.
      if (phys - start >= kRegionBlocks) return;
      set(P + q, phys);
      if (fmt) WCT_TRACE(fmt, (int)q, (int)(P + q), (int)phys);
    };
    u32 cur = 0;
    for (u32 j = 0; j < m_logical_blk_num; ++j) {
      // v picks the region through the running totals. Inside the region, blocks are placed in the
      // order their entries arrive, not at a position derived from v.
      const u32 v = GetPhyBlkForFS(m_map_table_offset + 4, j);
      u32 r = 0;
      while (r < R && offset[r] <= (s64)v) ++r;
      if (r >= R) continue;  // beyond the socket's capacity: no region
      // Regions passed over without data get their pattern block now.
      if (r > cur) {
        for (u32 q = cur + 1; q < r; ++q) pattern(q, "No DATA Make Pattern blk for region%d : %d ==> %d\n");
        cur = r;
      }
      if (placed[r] == 0) pattern(r, "Make Pattern blk for region%d : %d ==> %d\n");
      const u32 start = m_FS_Start_P + kRegionBlocks * r;
      // Counted up before use because good block 0 of the region is its pattern block; the first
      // data block takes good block 1.
      const u32 phys = Good(s, start, ++placed[r]);
      if (phys - start < kRegionBlocks) set((u64)m_FS_Start_L + j, phys);
    }
    // Last sweep for regions that have no pattern block yet. The trace is limited to regions
    // behind the last one that received data.
    for (u32 q = 0; q < R; ++q)
      if (Map(s, (u32)(P + q)) == kNone) pattern(q, q > cur ? "LAST Make Pattern blk for region%d : %d ==> %d\n" : nullptr);
    delete[] placed;
    delete[] offset;
  }
  return result;
}

// A result from the base class or from the file-system check ends the call before any map is
// built. The ex-header records come last because they store locations from the finished maps; V306
// makes them when the page is requested.
int BBMgr_MTK_WCT::BadBlocksReadNotify() {
  WCT_TRACE("BBMgr_MTK_WCT: BadBlocksReadNotify\n");
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  if (m_has_fs && Feature() != 1) {
    // Bad blocks the regions can absorb: 4 regions with 900 logical blocks give 976 - 900 = 76.
    const u32 allowed = kRegionCapacity * m_region_num - m_logical_blk_num;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      const u32 c = mtkfdm::BadIn(*this, s, m_FS_Start_P, m_FS_Phys_Blocks);
      if (c <= allowed) continue;
      char line[128];
      std::snprintf(line, sizeof line, "Found too many bad blocks in FS area: %d, on DUT%d, max allowed is %d \n",
                    (int)c, SocketNumChange(s + 1), (int)allowed);
      if (Fail(s, line)) result = 1;
    }
  }
  if (result) return result;
  result = Fmd5() ? FMD5MapBlocks() : FMD4MapBlocks();
  if (result == 0 && Feature() == 1 && !m_v306) MakeExHeaderPage();
  return result;
}

// ---- Generated pages ----

void BBMgr_MTK_WCT::SetSpareAreaValues(const u8* main, u8* spare, bool fs_page, int value) {
  (void)spare;
  // The helper writes through this pointer although it is declared const, so callers must pass a
  // writable page buffer, as Spare does.
  mtkfdm::SetSpareWCT(*this, const_cast<u8*>(main), fs_page, (u32)value, !Fmd5());
}

void BBMgr_MTK_WCT::SetSpareAreaValues_Ver2(const u8* main, u8* spare, bool fs_page, int value) {
  (void)spare, (void)value;
  mtkfdm::SetSpareWCTVer2(*this, const_cast<u8*>(main), fs_page);
}

// ECC version 2 selects the second layout, which ignores value; other versions use the first. Page
// makers call this as their last step, once the main area is final.
void BBMgr_MTK_WCT::Spare(u8* page, bool fs_page, int value) {
  if (m_ecc_version == 2)
    SetSpareAreaValues_Ver2(page, page + m_mainarea_sz_bytes, fs_page, value);
  else
    SetSpareAreaValues(page, page + m_mainarea_sz_bytes, fs_page, value);
}

// Patches eight records 64 bytes apart. Ex-header mode folds the ex-header into the word at +24,
// which needs the socket's record with its locations already filled in. The 16-bit fields from +50
// take the physical places of the six blocks after the first one.
void BBMgr_MTK_WCT::BootPatch(u8* page, int s) {
  const bool ex_mode = Feature() == 1;
  const u32 H = m_header_blocks;
  for (u32 u = 0; u < 8; ++u) {
    const u32 at = 64 * u;
    u8 fresh[MTK_WCT_EXHDR_BYTES];
    const u8* rec = m_ex_header_data[s];
    // V306 keeps no per-socket record, so it is built here from the image and the socket's map.
    if (ex_mode && m_v306) {
      std::memset(fresh, 0xFF, sizeof fresh);
      GetExtBlkData(fresh);
      MakeExHeaderPage(fresh, s);
      rec = fresh;
    }
    if (ex_mode && rec && at + 28 <= m_mainarea_sz_bytes) {
      // XOR of the record's words, combined with the word already in the page, so the image's own
      // value remains part of the result.
      u32 x = 0;
      for (u32 w = 0; w < MTK_WCT_EXHDR_BYTES / 4; ++w) x ^= le32_get(rec + 4 * w);
      le32_put(page + at + 24, le32_get(page + at + 24) ^ x);
    }
    for (u32 q = 1; q <= 6; ++q) {
      const u64 b = (u64)H + q;
      // Blocks at or past the start of partition 1 are entered as 0. With H = 2 and partition 1 at
      // 5, only blocks 3 and 4 get a location.
      const u16 v = b < m_dwPartitionStartBlock[1] ? (u16)Map(s, (u32)b) : 0;
      mtkfdm::PutMain16(*this, page, at + 50 + 2 * (q - 1), v);
    }
  }
  Spare(page, false, 0);
}

// Lists block locations as 4-byte entries, beginning with the partition's second block. A
// 2048-byte main area holds 512 entries, so size 600 puts 512 on the first table page and 88 on
// the second. Returns false past the end of the table, and the caller then keeps the image page.
// With from_page1 the table begins one page later.
bool BBMgr_MTK_WCT::BlockAddressPage(u8* page, int s, u32 part, u32 page_num, bool from_page1) {
  if (from_page1 && page_num == 0) return false;
  const u32 E = m_mainarea_sz_bytes / 4;
  const u64 e0 = (u64)(from_page1 ? page_num - 1 : page_num) * E;
  const u32 size = m_dwPartitionSize[part];
  if (e0 > size) return false;
  const u64 count = e0 + E < size ? E : size - e0;
  const u32 start = m_dwPartitionStartBlock[part];
  for (u64 q = 0; q < count; ++q)
    mtkfdm::PutMain32(*this, page, (u32)(4 * q), Loc(s, (u32)((u64)start + 1 + e0 + q)));
  Spare(page, false, 0);
  return true;
}

void BBMgr_MTK_WCT::MakeListHeaderPage(u8* page, int socket) {
  (void)socket;
  mtkfdm::PutMainBytes(*this, page, 0, (const u8*)kSuperHeader, 31);
}

void BBMgr_MTK_WCT::MakeListPage(u8* page, int socket) {
  const u32 F = Feature();
  const u32 n = m_num_code_partitions;
  // Ex-header mode leaves the last code partition out when it is the U-Image
  // (the B-Image for V306); V306 also leaves out a U-Image ahead of it.
  const bool u_image = F == 1 && (LastCodeAttr() & (m_v306 ? 0x80 : 0x10));
  const u32 a = F == 3 ? 1 : 2;
  const u32 L = u_image ? n - 1 : n;
  // Partitions listed after the leading ones and a left-out last image are taken off: feature 1
  // with 6 code partitions and a U-Image at the end gives 6 - 2 - 1 = 3.
  s32 count = (s32)n - (F == 3 ? 1 : 2) - (u_image ? 1 : 0);
  const u32 u = m_u_image_index;
  // When no U-Image was found m_u_image_index is kNone, which fails u < L, so no separate flag is
  // needed.
  const bool skip_u = m_v306 && F == 1 && u > 0 && u < L;
  if (skip_u) --count;
  for (u32 e = 0; e < 10; ++e) {
    const u32 k = a + e, at = 16 * e;
    // The slot is left as it is in the image, not closed up, and later partitions keep their
    // positions.
    if (skip_u && k == u) continue;
    u32 v = 0;
    // In ex-header mode slot 0 stands for partition 2, the one that holds this list, and its
    // location is written as 0.
    const bool located = k < L && !(F == 1 && e == 0);
    if (located) v = Loc(socket, m_dwPartitionStartBlock[k]);
    mtkfdm::PutMain32(*this, page, at + 8, v);
    const u32 attr = k < MTK_WCT_PARTITIONS ? m_dwPartitionAttribute[k] : 0;
    if (attr & 1)
      mtkfdm::PutMainBytes(*this, page, at + 12, (const u8*)"ENFB", 4);
    else if (attr & 2)
      mtkfdm::PutMainBytes(*this, page, at + 12, (const u8*)"RESB", 4);
    // A partition with bit 8 also puts its location at byte 8, over the field of slot 0. Slot 0 is
    // written first, so this value survives; with several such partitions the last one stays.
    if (located && (attr & 8)) mtkfdm::PutMain32(*this, page, 8, v);
  }
  mtkfdm::PutMain32(*this, page, 160, (u32)count);
  Spare(page, false, 0);
}

void BBMgr_MTK_WCT::MakeSpacePage(u8* page, int socket) {
  const u32 F = Feature();
  const u32 n = m_num_code_partitions;
  const bool u_last = (LastCodeAttr() & 0x10) != 0;
  const bool b_last = (LastCodeAttr() & 0x80) != 0;
  const bool out_last = F == 1 && (m_v306 ? b_last : u_last);
  const u32 a = F == 1 ? 3 : 2;
  const u32 L = out_last ? n - 1 : n;
  s32 count = F == 1 ? (s32)n - (out_last ? 4 : 3) : (s32)n - 2;
  const u32 u = m_u_image_index;
  const bool skip_u = m_v306 && F == 1 && u > 0 && u < L;
  if (skip_u) --count;
  mtkfdm::PutMain32(*this, page, 4, (u32)count);
  for (u32 e = 0; e < 14; ++e) {
    const u32 k = a + e;
    // Ten slots of 12 bytes fill bytes 8 to 127, and four more fill 144 to 191. The 16 bytes
    // between them belong to the U-Image and B-Image locations.
    const u32 at = e < 10 ? 8 + 12 * e : 144 + 12 * (e - 10);
    u32 first = 0, last = 0, reach = 0;
    if (k < L && !(skip_u && k == u)) {
      first = Loc(socket, m_dwPartitionStartBlock[k]);
      last = Loc(socket, (u32)((u64)m_dwPartitionStartBlock[k] + m_dwPartitionSize[k] - 1));
      // Last location the partition may grow to: first 20 with a maximum of 30 gives 49. Without a
      // maximum it equals the last block in use.
      reach = m_dwPartitionMaxblocks[k] ? first + m_dwPartitionMaxblocks[k] - 1 : last;
    }
    mtkfdm::PutMain32(*this, page, at, first);
    mtkfdm::PutMain32(*this, page, at + 4, last);
    mtkfdm::PutMain32(*this, page, at + 8, reach);
  }
  // Cleared to 0xFF first, so an absent image reads as all ones.
  mtkfdm::FillMain(*this, page, 128, 0xFF, 16);
  if (m_v306) {
    if (skip_u) ExHeaderSlot(page, 128, u, socket);
    if (b_last && n) ExHeaderSlot(page, 136, n - 1, socket);
  } else if (u_last && n) {
    ExHeaderSlot(page, 128, n - 1, socket);
  }
  mtkfdm::FillMain(*this, page, 192, 0, 76);
  // Sums the 67 words of bytes 0 to 267, modulo 2^32, and stores the result behind them. It must
  // follow every field written above, and the page must be large enough to hold it.
  if (m_mainarea_sz_bytes >= 272) {
    u32 sum = 0;
    for (u32 w = 0; w < 67; ++w) sum += le32_get(page + 4 * w);
    le32_put(page + 268, sum);
  }
  Spare(page, false, 0);
}

// Locations of a partition's first and last block.
void BBMgr_MTK_WCT::ExHeaderSlot(u8* page, u32 at, u32 part, int s) {
  const u32 st = m_dwPartitionStartBlock[part];
  mtkfdm::PutMain32(*this, page, at, Loc(s, st));
  mtkfdm::PutMain32(*this, page, at + 4, Loc(s, (u32)((u64)st + m_dwPartitionSize[part] - 1)));
}

// Writes up to ten locations from byte 32 and the location of partition 1's last block at byte 72.
// If the range is shorter, the remaining words keep the record's content: blocks 4 to 6 fill three
// words, and byte 72 repeats the location of block 6.
void BBMgr_MTK_WCT::MakeExHeaderPage(u8* record, int socket) {
  const u32 first = m_ex_header0 == 0 ? 0 : m_dwPartitionStartBlock[1];
  const u32 last = (u32)((u64)m_dwPartitionStartBlock[1] + m_dwPartitionSize[1] - 1);
  for (u32 q = 0; q < 10 && (u64)first + q <= last; ++q) le32_put(record + 32 + 4 * q, Loc(socket, first + q));
  le32_put(record + 72, Loc(socket, last));
}

void BBMgr_MTK_WCT::MakeExHeaderPage() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_ex_header_data[s]) continue;
    // Read again from the image on each call, so fields not rewritten below do not carry over from
    // an earlier run.
    GetExtBlkData(m_ex_header_data[s]);
    MakeExHeaderPage(m_ex_header_data[s], s);
  }
}

// Fills in the ex-header inside the page buffer, which already holds the image's bytes in
// swapped-back order. A record crossing a page end is assembled in m_ex_header_record: with
// 2048-byte pages and address 2000, page p0 owns 48 bytes and the next page the rest.
void BBMgr_MTK_WCT::ExHeaderPlacementV306(u8* page, int s, u32 page_num, bool& generated) {
  const u32 M = m_mainarea_sz_bytes;
  const u32 p0 = m_ex_addr / M, o = m_ex_addr - p0 * M;
  const bool split = o + MTK_WCT_EXHDR_BYTES > M;
  u8* rec = m_ex_header_record;
  generated = page_num == p0 || (split && page_num == p0 + 1);
  if (!generated) return;
  if (!split) {
    MakeExHeaderPage(page + o, s);
  } else if (rec) {
    const u32 head = M - o;
    u32 tail = MTK_WCT_EXHDR_BYTES - head;
    if (tail > M) tail = M;
    // The locations are computed for the whole record, but only the part belonging to this page is
    // copied back; the other part is written when its own page is requested.
    if (page_num == p0) {
      std::memcpy(rec, page + o, head);
      MakeExHeaderPage(rec, s);
      std::memcpy(page + o, rec, head);
    } else {
      std::memcpy(rec + head, page, tail);
      MakeExHeaderPage(rec, s);
      std::memcpy(page, rec + head, tail);
    }
  }
  Spare(page, false, 0);
}

void BBMgr_MTK_WCT::ExHeaderPlacement(u8* page, int s, u32 page_num, bool& generated) {
  const u32 M = m_mainarea_sz_bytes;
  // p1 is the page of the byte after the record. A record ending exactly at a page end therefore
  // counts as split: p0 takes it whole, and the next page gets no record bytes, just new spare
  // values.
  const u32 p0 = m_ex_addr / M, p1 = (m_ex_addr + MTK_WCT_EXHDR_BYTES) / M, o = m_ex_addr - p0 * M;
  const u8* rec = m_ex_header_data[s];
  generated = false;
  if (!rec || (page_num != p0 && page_num != p1)) return;
  generated = true;
  if (p0 == p1) {
    mtkfdm::PutMainBytes(*this, page, o, rec, MTK_WCT_EXHDR_BYTES);
  } else if (page_num == p0) {
    mtkfdm::PutMainBytes(*this, page, o, rec, M - o);
  } else {
    u32 n = MTK_WCT_EXHDR_BYTES - (M - o);
    if (n > M) n = M;
    mtkfdm::PutMainBytes(*this, page, 0, rec + (M - o), n);
  }
  Spare(page, false, 0);
}

void BBMgr_MTK_WCT::PatternPage(u8* page, int s, u32 region) {
  // Blocks of the region that data cannot use: its bad blocks plus 256 - 244 = 12, so 3 bad blocks
  // give 15. PageDataGet passes the region as the block's distance from the first pattern block.
  const u32 v = (m_BadBlksInRegion[s] && region < m_region_num ? m_BadBlksInRegion[s][region] : 0) + 12;
  mtkfdm::PutMain32(*this, page, 64, v);
  mtkfdm::PutMain32(*this, page, 320, v);
  Spare(page, true, (int)v);
}

// Corrects the image's mapping table with the remaps of one region. Entries are 2 bytes and
// indexed by data block; the last 16 bytes hold one 2-byte value per group. Both values are
// already little-endian in the record and are copied byte by byte.
void BBMgr_MTK_WCT::MakeMappingTablePage(u8* page, int socket, int page_num, u8 region) {
  const u32 M = m_mainarea_sz_bytes;
  const u64 lo = (u64)page_num * M, hi = lo + M;
  const u32 size = region < m_logical_remap_num ? m_logical_remap_blk[2 * region + 1] : 0;
  const u8* recs = m_remap_records[socket];
  const u32 n = m_remap_count[socket] < m_bb_listed[socket] ? m_remap_count[socket] : m_bb_listed[socket];
  for (u32 i = 0; recs && i < n; ++i) {
    const u8* r = recs + kRecordBytes * i;
    if (r[0] != region) continue;
    // Data block 1500 is at byte 3000 of the table, so with 2048-byte pages it is changed on page
    // 1 at offset 952.
    const u64 at = 2ull * le16_get(r + 2);
    if (at >= lo && at < hi && at - lo + 2 <= M) {
      page[at - lo] = r[8];
      page[at - lo + 1] = r[9];
      WCT_TRACE("skt = %d, page_num = %d, remap_data_idx = %d, page_data_p = 0x%X%X\n", socket, page_num,
                (int)(at - lo), r[8], r[9]);
    }
    // This applies only on the page where the last 16 bytes begin. Records are in the order of
    // use, so a group ends up with the count after its last reserve block taken.
    if (size >= 16 && (u64)size - 16 >= lo && (u64)size - 16 < hi) {
      const u64 t = (u64)size - 16 + 2ull * r[4] - lo;
      if (t + 2 <= M) {
        page[t] = r[6];
        page[t + 1] = r[7];
        WCT_TRACE("skt = %d, page_num = %d, remap_data_idx = %d, page_data_p = 0x%X%X\n", socket, page_num, (int)t,
                  r[6], r[7]);
      }
    }
  }
  Spare(page, true, 0);
}

// Decides from block and page whether the page has to be generated, then builds one version per
// socket. Other pages stay as the base class delivered them, shared by the sockets. The generated
// pages live in m_page_buf and are overwritten by the next generated request.
void BBMgr_MTK_WCT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  const u8* img = page_p[0];
  if (!img) return;
  const u32 F = Feature();
  const u32 M = m_mainarea_sz_bytes;
  const u32 H = m_header_blocks;
  const u32 ncp = m_num_code_partitions < MTK_WCT_PARTITIONS ? m_num_code_partitions : MTK_WCT_PARTITIONS;
  enum Kind { NONE, BOOT, PATTERN, MAPPING, LIST_HEADER, LIST, SPACE, ADDRESS, EXHDR } kind = NONE;
  u32 arg = 0;
  bool from_page1 = false;

  // Tested first, so this page gets the boot patch even if a later condition would match too.
  if (block_num == H && page == 0) {
    kind = BOOT;
  } else if (block_num >= m_FS_Start_L) {
    if (F != 1) {
      const u64 P = (u64)m_FS_Start_L + m_logical_blk_num;
      if (!Fmd5() && m_has_fs && page == 0 && block_num >= P && block_num < P + m_region_num) {
        kind = PATTERN;
        arg = (u32)(block_num - P);
      }
    } else if (Fmd5() && m_logical_remap_blk) {
      for (u32 r = 0; r < m_logical_remap_num; ++r)
        if (m_logical_remap_blk[2 * r] == block_num) {
          // Only pages that hold part of the table are generated: with a size of 5000 and
          // 2048-byte pages these are pages 0 to 2.
          if ((u64)page * M < m_logical_remap_blk[2 * r + 1]) {
            kind = MAPPING;
            arg = r;
          }
          break;
        }
    }
  } else if (F == 1 && (block_num == m_ex_header0 || block_num == m_ex_header1)) {
    kind = EXHDR;
  } else if (F != 0) {
    // Feature 1 keeps the list pages in partition 2, feature 2 in partition 1. Feature 3 has a
    // single list page, the last page of partition 1's first block.
    const u32 list_part = F == 1 ? 2 : 1;
    if (F == 3 && block_num == m_dwPartitionStartBlock[1] && page == m_pages_per_block - 1) {
      kind = LIST;
    } else if (F != 3 && block_num == m_dwPartitionStartBlock[list_part] && page <= 2) {
      kind = page == 0 ? LIST_HEADER : page == 1 ? SPACE : LIST;
    } else {
      // Address tables are looked for from partition 2, 3 or 4 on, depending on the feature,
      // behind the partitions used for lists. Only a partition's first block carries one.
      for (u32 i = F == 3 ? 2 : F == 2 ? 3 : 4; i < ncp; ++i)
        if (m_dwPartitionStartBlock[i] == block_num &&
            (m_dwPartitionAttribute[i] & (m_v306 && F == 1 ? 0x41 : 0x01))) {
          kind = ADDRESS;
          arg = i;
          from_page1 = F == 1 && (m_dwPartitionAttribute[i] & 0x20);
          break;
        }
    }
  }
  if (kind == NONE) return;

  const bool wide = m_dev_word_size == 2;
  u8* out[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = m_page_buf[s];
    std::memset(buf, 0xFF, m_page_sz_bytes);
    // Each socket starts from a fresh copy, because the image page is shared and must not pick up
    // another socket's locations.
    std::memcpy(buf, kind == PATTERN && m_pattern_data ? m_pattern_data : img, m_page_sz_bytes);
    // The page makers write in logical byte order. The matching swap after the switch returns the
    // page to bus order; the two must stay paired.
    if (wide) SwapBuff(buf, m_page_sz_bytes);
    bool generated = true;
    switch (kind) {
      case BOOT: BootPatch(buf, s); break;
      case PATTERN: PatternPage(buf, s, arg); break;
      case MAPPING: MakeMappingTablePage(buf, s, (int)page, (u8)arg); break;
      case LIST_HEADER: MakeListHeaderPage(buf, s); break;
      case LIST: MakeListPage(buf, s); break;
      case SPACE: MakeSpacePage(buf, s); break;
      case ADDRESS: generated = BlockAddressPage(buf, s, arg, page, from_page1); break;
      case EXHDR:
        if (m_v306)
          ExHeaderPlacementV306(buf, s, page, generated);
        else
          ExHeaderPlacement(buf, s, page, generated);
        break;
      case NONE: break;
    }
    // Leaves before page_p is changed, so the mode is still single and the image page is used.
    if (!generated) return;  // the same answer on every socket: image page
    if (wide) SwapBuff(buf, m_page_sz_bytes);
    out[s] = buf;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = out[s];
  mode = DATA_MODE_PER_SOCKET;
}
