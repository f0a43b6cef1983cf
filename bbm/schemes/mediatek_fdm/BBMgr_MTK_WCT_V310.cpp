/*
 * Places a flash image around each socket's bad blocks and rewrites the pages that record where
 * things went. Initialize reads the image's tables and selects the blocks to program.
 * NewDevicesNotify then clears the per-socket maps, and BadBlocksReadNotify marks bad blocks in
 * m_pBlkState and fills m_dwBlockMap in a fixed order: last good block, boot areas, code images,
 * file-system regions. BlockNumTranslate and PageDataGet work from those results, the latter
 * patching location fields and renewing the BCH code of each chunk. The BB_ methods recognise
 * devices that already carry the re-mark word.
 */
#include "BBMgr_MTK_WCT_V310.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define V310_FILE "..\\BBMgr_MTK_WCT_V310"

BB_SCHEME_UNIT(BBMgr_MTK_WCT_V310, "MTK WCT/SE2/CS5 Style V310", 0xe8, "..\\BBMgr_MTK_WCT_V310");

// Entry 0 is the word expected on a fresh device, entry 1 the re-mark word. Initialize rewrites
// entry 1, and as the array is static every instance shares that value.
u16 BBMgr_MTK_WCT_V310::GOOD_BI[2] = {0xFFFF, 0x1234};
const u32 BBMgr_MTK_WCT_V310::BI_OFFSET[2] = {0x200, 0x200};
const char BBMgr_MTK_WCT_V310::REMARK_PATTERN[15] = "REMARKED BLOCK";

namespace {
const u32 kNone = 0xFFFFFFFFu;
// 512 main bytes followed by their 16 spare bytes. The BCH code works on one char per bit, so a
// chunk takes 8 x 528 = 4224 cells.
const u32 kChunk = 528;
const u32 kCells = 8 * kChunk;
const char kReprogramRefused[] =
    "Re-programming not supported: with \"bad block detection\" 1 or 2 the scheme reads its own bad-block word, "
    "which reads 0xFFFF on factory-bad blocks, so they would be programmed";
void SwapPairs(u8* p, u32 n) {
  for (u32 i = 0; i + 1 < n; i += 2) {
    const u8 t = p[i];
    p[i] = p[i + 1];
    p[i + 1] = t;
  }
}
u32 CeilDiv(u32 a, u32 b) { return b ? (u32)(((u64)a + b - 1) / b) : 0; }
}  // namespace

BBMgr_MTK_WCT_V310::BBMgr_MTK_WCT_V310(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_pRemarkPattern(nullptr),
      m_pCommonPage(nullptr),
      mBootImage(nullptr),
      mImage(nullptr),
      m_pFSImage(nullptr),
      m_codeImageCnt(0),
      m_u_image_index(kNone),
      m_fsImageCnt(0),
      m_normalCBRBlockCount(0),
      m_FSRegionRec(nullptr),
      m_FSRegionTbl(nullptr),
      m_FSRegionCnt(nullptr),
      m_bch(nullptr),
      m_cells(nullptr),
      m_fs_alloc(0) {
  m_BIResult[0] = m_BIResult[1] = nullptr;
  m_MarkResult = nullptr;
  m_ctrlInfo.size = 0;
  m_ctrlInfo.phyBlkIdx = nullptr;
  for (u32 i = 0; i < 12; ++i) m_header[i] = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBlockMap[s] = m_dwCtrlIdxMap[s] = m_BootRemap[s] = m_CodeRemap[s] = m_FSMapBytes[s] = nullptr;
    m_pBlkState[s] = m_pPageBuf[s] = nullptr;
    m_FSMapPage[s] = nullptr;
    m_BootPage1[s] = m_BootEndPage[s] = m_CBRPrevIdx[s] = m_CBRStartIdx[s] = m_CBREndIdx[s] = 0;
  }
}

// A negative fill leaves the bytes as they come. A zero size is raised to one byte, so that null
// can be treated as out of memory.
void* BBMgr_MTK_WCT_V310::Alloc(u32 bytes, int fill) {
  void* p = m_api_p->MemAlloc(bytes ? bytes : 1);
  if (!p) Raise(EXC_CONFIG, __LINE__, V310_FILE, "Not Enough Available Memory.");
  if (fill >= 0) std::memset(p, fill, bytes ? bytes : 1);
  return p;
}

void BBMgr_MTK_WCT_V310::Free(void* p) {
  if (p && m_api_p) m_api_p->MemFree(p);
}

// Copes with a half-built set, since InitFSData zero-fills each pointer array before filling it.
// m_FSRegionCnt bounds the inner loops, so it has to be freed after them.
void BBMgr_MTK_WCT_V310::FreeFS() {
  for (u32 k = 0; k < m_fs_alloc; ++k) {
    const u32 regions = m_FSRegionCnt ? m_FSRegionCnt[k] : 0;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (m_FSMapPage[s] && m_FSMapPage[s][k]) {
        for (u32 g = 0; g < regions; ++g) Free(m_FSMapPage[s][k][g]);
        Free(m_FSMapPage[s][k]);
      }
    if (m_FSRegionTbl && m_FSRegionTbl[k]) {
      for (u32 g = 0; g < regions; ++g) Free(m_FSRegionTbl[k][g]);
      Free(m_FSRegionTbl[k]);
    }
    if (m_FSRegionRec) Free(m_FSRegionRec[k]);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    Free(m_FSMapPage[s]);
    m_FSMapPage[s] = nullptr;
  }
  Free(m_FSRegionTbl);
  Free(m_FSRegionRec);
  Free(m_FSRegionCnt);
  m_FSRegionTbl = nullptr;
  m_FSRegionRec = nullptr;
  m_FSRegionCnt = nullptr;
  m_fs_alloc = 0;
}

BBMgr_MTK_WCT_V310::~BBMgr_MTK_WCT_V310() {
  FreeFS();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    Free(m_dwBlockMap[s]);
    Free(m_dwCtrlIdxMap[s]);
    Free(m_pBlkState[s]);
    Free(m_pPageBuf[s]);
    Free(m_BootRemap[s]);
    Free(m_CodeRemap[s]);
    Free(m_FSMapBytes[s]);
  }
  Free(m_BIResult[0]);
  Free(m_BIResult[1]);
  Free(m_MarkResult);
  Free(m_pCommonPage);
  Free(mBootImage);
  Free(mImage);
  Free(m_ctrlInfo.phyBlkIdx);
  // The host's text or the default: host memory either way.
  Free(m_pRemarkPattern);
  if (m_bch) {
    ecc::BBMgr_MTK_WCT_V310::BCHECC_DeInit(*m_bch);
    delete m_bch;
  }
  delete[] m_cells;
}

// ---- Image access ----

void BBMgr_MTK_WCT_V310::GetImageData(u64 offset, u8* buf, u32 size, bool main_only, bool swap) {
  // Offsets count whole pages, spare bytes included, even when main_only is set. The start must
  // lie on the device and the size must be above zero, otherwise Raise ends the job.
  const u64 limit = (u64)m_dev_blocks * m_pages_per_block * m_page_sz_bytes;
  if (offset >= limit || !buf || size == 0) {
    dbgprintf("offset %d pbuf 0x%X size %d\n", (int)offset, (unsigned)(uptr)buf, (int)size);
    Raise(EXC_CONFIG, __LINE__, V310_FILE, "Invalid parameter for GetImageData.\n");
  }
  u32 done = 0;
  u64 at = offset;
  while (done < size) {
    u32 n = size - done;
    if (main_only) {
      // Steps over the spare area. With 2048+64 byte pages a 16-byte read at 2040 takes 8 bytes,
      // moves from 2048 to 2112 and takes the other 8 there.
      const u32 in = (u32)(at % m_page_sz_bytes);
      if (in >= m_mainarea_sz_bytes) {
        at += m_page_sz_bytes - in;
        continue;
      }
      if (n > m_mainarea_sz_bytes - in) n = m_mainarea_sz_bytes - in;
    }
    u8* p = buf + done;
    if (m_api_p->ImageBufGet(at, &p, n) != n) Raise(EXC_CONFIG, __LINE__, V310_FILE, "Size unmatch.\n");
    done += n;
    at += n;
  }
  if (swap && m_dev_word_size == 2)
    for (u32 i = 0; i + 1 < size; i += 2) {
      const u8 t = buf[i];
      buf[i] = buf[i + 1];
      buf[i + 1] = t;
    }
}

// Goes through a byte buffer so that fields decode as little-endian on any host. At least one word
// must be asked for, because GetImageData rejects an empty read.
void BBMgr_MTK_WCT_V310::GetImageWords(u64 offset, u32* out, u32 words, bool main_only) {
  const std::unique_ptr<u8[]> raw(new (std::nothrow) u8[4 * (words ? words : 1)]);
  if (!raw) Raise(EXC_CONFIG, __LINE__, V310_FILE, "Not Enough Available Memory.");
  GetImageData(offset, raw.get(), 4 * words, main_only, true);
  for (u32 i = 0; i < words; ++i) out[i] = le32_get(raw.get() + 4 * i);
}

// ---- Settings and tables ----

void BBMgr_MTK_WCT_V310::EnableBlocks(u32 first, u32 end) {
  for (u32 b = first; b < end && b < m_dev_blocks; ++b) m_api_p->BlockEnableSet(1, b, true);
}
void BBMgr_MTK_WCT_V310::DisableBlocks(u32 first, u32 end) {
  for (u32 b = first; b < end && b < m_dev_blocks; ++b) m_api_p->BlockEnableSet(1, b, false);
}

u32 BBMgr_MTK_WCT_V310::MapPagesOf(const u32* rec) const { return CeilDiv(rec[7], m_mainarea_sz_bytes); }
// Bytes of a region's mapping-table pages; the region lies on the device, so
// they stay below 2^32.
u32 BBMgr_MTK_WCT_V310::MapBytesOf(const u32* rec) const { return (u32)((u64)MapPagesOf(rec) * m_page_sz_bytes); }
// Counts main bytes alone: 64 pages of 2048 bytes hold 131072, so a 140000-byte mapping table
// takes 2 blocks.
u32 BBMgr_MTK_WCT_V310::BlocksOf(const u32* rec) const { return CeilDiv(rec[7], m_pages_per_block * m_mainarea_sz_bytes); }

void BBMgr_MTK_WCT_V310::Initialize() {
  BadBlockMgr::Initialize();
  for (int i = 0; i < 2; ++i)
    if (!m_BIResult[i]) m_BIResult[i] = static_cast<u8*>(Alloc(m_dev_blocks, -1));
  if (!m_MarkResult) m_MarkResult = static_cast<u8*>(Alloc(m_dev_blocks, 0));
  // Start with nothing selected; the blocks named by the image's tables, and block 0, are enabled
  // again below and in InitFSData.
  DisableBlocks(0, NumBlocksProgGet());

  GetImageWords(0, m_header, 12, true);
  // The first word packs the page size in its low half and the block size in KB in its high half:
  // 0x00800800 means 2048-byte pages and 128 KB blocks, which fits 64 pages per block.
  const u32 page_size = m_header[0] & 0xFFFF, block_size = m_header[0] >> 16;
  const u32 io_width = m_header[2] & 0xFF, feature = m_header[2] >> 8;
  const u32 fdm = m_header[3] & 0xFFFF, eccv = m_header[3] >> 16, imex = m_header[4];
  dbgprintf("BBMgr_MTK_WCT_V310::Initialize() pageSize %d fdmVer %d \n", (int)page_size, (int)fdm);
  if (feature != 0 || fdm != 0x500 || eccv != 3 || imex != 1) {
    dbgprintf("IM File is not supported. FeatureSet 0x%X FDMVer 0x%X ECCVer 0x%X IMEXVer 0x%X\n", (unsigned)feature,
              (unsigned)fdm, (unsigned)eccv, (unsigned)imex);
    Raise(EXC_CONFIG, __LINE__, V310_FILE, "IM File is not supported");
  }
  if (block_size != m_pages_per_block * m_mainarea_sz_bytes / 1024 || page_size != m_mainarea_sz_bytes ||
      io_width != m_bus_width) {
    dbgprintf("IM File is unmatch with device. blockSize 0x%X pageSize 0x%X ioWidth 0x%X\n", (unsigned)block_size,
              (unsigned)page_size, (unsigned)io_width);
    Raise(EXC_CONFIG, __LINE__, V310_FILE, "IM File is unmatch with device");
  }

  const u32 B = BootCount(), I = ImageCount();
  Free(mBootImage);
  Free(mImage);
  mBootImage = static_cast<tImage*>(Alloc(B * 16 < 16 ? 16 : B * 16, 0));
  mImage = static_cast<tImage*>(Alloc(I * 16 < 16 ? 16 : I * 16, 0));
  {
    const std::unique_ptr<u32[]> w(new (std::nothrow) u32[4 * (B > I ? B : I) + 4]);
    if (!w) Raise(EXC_CONFIG, __LINE__, V310_FILE, "Not Enough Available Memory.");
    GetImageWords(m_header[8], w.get(), 4 * B, true);
    for (u32 i = 0; i < B; ++i) mBootImage[i] = {w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]};
    GetImageWords(m_header[9], w.get(), 4 * I, true);
    for (u32 i = 0; i < I; ++i) mImage[i] = {w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]};
  }
  // Entries before the first one with flag 0x04 are code images; that one and all after it count
  // as file-system images, whatever their own flags. Five entries with the flag first on index 3
  // give 3 code and 2 file-system images.
  m_codeImageCnt = I;
  m_pFSImage = nullptr;
  for (u32 i = 0; i < I; ++i)
    if (mImage[i].flags & 0x04) {
      m_codeImageCnt = i;
      m_pFSImage = &mImage[i];
      break;
    }
  m_fsImageCnt = I - m_codeImageCnt;
  dbgprintf("BBMgr_MTK_WCT_V310::Initialize() m_codeImageCnt %d m_fsImageCnt %d \n", (int)m_codeImageCnt,
            (int)m_fsImageCnt);

  // The control list is a count followed by that many physical block numbers. The boot and code
  // tables store positions in this list. The count is bounded before it sizes the allocation: 4096
  // blocks allow 16384 entries.
  GetImageWords(m_header[10], &m_ctrlInfo.size, 1, true);
  dbgprintf("BBMgr_MTK_WCT_V310::Initialize() m_ctrlInfo.size %d \n", (int)m_ctrlInfo.size);
  Free(m_ctrlInfo.phyBlkIdx);
  m_ctrlInfo.phyBlkIdx = nullptr;
  if (m_ctrlInfo.size > m_dev_blocks * 4) Raise(EXC_CONFIG, __LINE__, V310_FILE, "IM File Error.\n");
  m_ctrlInfo.phyBlkIdx = static_cast<u32*>(Alloc(4 * m_ctrlInfo.size, 0));
  GetImageWords((u64)m_header[10] + 4, m_ctrlInfo.phyBlkIdx, m_ctrlInfo.size, true);
  dbgprintf("BBMgr_MTK_WCT_V310::Initialize() m_ctrlInfo.phyBlkIdx[0] 0x%X m_ctrlInfo.phyBlkIdx[461] 0x%X \n",
            (unsigned)m_ctrlInfo.phyBlkIdx[0], (unsigned)(m_ctrlInfo.size > 461 ? m_ctrlInfo.phyBlkIdx[461] : 0));

  // InitCodeData replaces mImage[0].count, so it has to run before the code blocks are enabled
  // below.
  if (m_codeImageCnt) InitCodeData(m_codeImageCnt);
  if (m_fsImageCnt) InitFSData(m_fsImageCnt);

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) m_dwBlockMap[s] = static_cast<u32*>(Alloc(4 * m_dev_blocks, 0xFF));
    if (!m_dwCtrlIdxMap[s]) m_dwCtrlIdxMap[s] = static_cast<u32*>(Alloc(4 * m_dev_blocks, 0xFF));
    if (!m_pPageBuf[s]) m_pPageBuf[s] = static_cast<u8*>(Alloc(m_page_sz_bytes, 0xFF));
    if (!m_pBlkState[s]) m_pBlkState[s] = static_cast<u8*>(Alloc(m_dev_blocks, 0));
    // Sized for this image's tables.
    Free(m_BootRemap[s]);
    Free(m_CodeRemap[s]);
    m_BootRemap[s] = static_cast<u32*>(Alloc(B * 12 < 12 ? 12 : B * 12, 0));
    m_CodeRemap[s] = static_cast<u32*>(Alloc(m_codeImageCnt * 12 < 12 ? 12 : m_codeImageCnt * 12, 0));
    if (!m_FSMapBytes[s]) m_FSMapBytes[s] = static_cast<u32*>(Alloc(4 * m_dev_blocks, 0));
  }

  for (u32 i = 0; i < B; ++i) EnableBlocks(mBootImage[i].start, mBootImage[i].start + mBootImage[i].count);
  for (u32 i = 0; i < m_codeImageCnt; ++i) EnableBlocks(mImage[i].start, mImage[i].start + mImage[i].count);
  // Block 0 carries the scheme's own re-mark page, so no image may claim it. The check works only
  // before block 0 itself is enabled.
  if (m_api_p->BlockEnableGet(1, 0)) Raise(EXC_CONFIG, __LINE__, V310_FILE, "DummyBlk shouldn't be programmed!");
  EnableBlocks(0, 1);
  m_api_p->BlockEnableUpdate();

  if (!m_pCommonPage) m_pCommonPage = static_cast<u8*>(Alloc(m_page_sz_bytes, 0xFF));
  if (!m_pRemarkPattern) {
    char* text = nullptr;
    if (m_api_p->SFStringGet("MTK: Rmark pattern", &text) && text) {
      m_pRemarkPattern = text;
      dbgprintf("MTK: Rmark pattern: %s\n", text);
    } else {
      m_pRemarkPattern = static_cast<char*>(Alloc(sizeof REMARK_PATTERN, -1));
      std::memcpy(m_pRemarkPattern, REMARK_PATTERN, sizeof REMARK_PATTERN);
    }
  }
  // The re-mark value of this job: the setting, else the default.
  u32 bi = 0;
  if (m_api_p->SFValueGet("MTK: Rmark pattern BI", &bi)) {
    dbgprintf("MTK: Rmark pattern BI: 0x%X\n", (unsigned)bi);
    GOOD_BI[1] = (u16)bi;
  } else {
    GOOD_BI[1] = 0x1234;
  }
  if (!m_bch) {
    m_bch = new (std::nothrow) ecc::BBMgr_MTK_WCT_V310::BchState;
    m_cells = new (std::nothrow) char[kCells];
    if (!m_bch || !m_cells) Raise(EXC_CONFIG, __LINE__, V310_FILE, "Not Enough Available Memory.");
    m_bch->host.api = m_api_p;
    m_bch->host.file = V310_FILE;
  }
}

// Must run once per load of mImage, because a second run would move the already changed count of
// the first image into its reserve.
void BBMgr_MTK_WCT_V310::InitCodeData(u32 n) {
  m_u_image_index = kNone;
  const bool b_last = (mImage[n - 1].flags & 0x80) != 0;
  for (u32 i = 0; i < n; ++i) {
    // Flag 0x80, a B-Image, is allowed on the final code image alone. Flag 0x10 is accepted only
    // when a B-Image ends the list, and m_u_image_index keeps the last entry that carries it.
    if ((mImage[i].flags & 0x80) && i != n - 1) Raise(EXC_CONFIG, __LINE__, V310_FILE, "B-Image is not the last code image");
    if (mImage[i].flags & 0x10) {
      if (!b_last) Raise(EXC_CONFIG, __LINE__, V310_FILE, "U-Image is not the last code image");
      m_u_image_index = i;
    }
  }
  GetImageWords((u64)mImage[0].start * m_pages_per_block * m_page_sz_bytes + 20, &m_normalCBRBlockCount, 1, true);
  dbgprintf("BBMgr_MTK_WCT_V310::InitCodeData() m_normalCBRBlockCount %d\n", (int)m_normalCBRBlockCount);
  // The table's block count becomes the room of the first image, and twice the CBR count is what
  // gets programmed: a table count of 20 with 4 normal blocks gives reserve 20 and count 8.
  mImage[0].reserve = mImage[0].count;
  mImage[0].count = 2 * m_normalCBRBlockCount;
}

// Walks each image's chained regions twice: first to check and count them, then to allocate and
// load. A region is rec[0] leading blocks, its mapping-table blocks, then rec[3] data blocks.
void BBMgr_MTK_WCT_V310::InitFSData(u32 n) {
  dbgprintf("BBMgr_MTK_WCT_V310::InitFSData() Start\n");
  if (n == 0 || !m_pFSImage) Raise(EXC_CONFIG, __LINE__, V310_FILE, "There is no need to make FS.\n");
  FreeFS();
  m_FSRegionRec = static_cast<u32**>(Alloc(n * sizeof(u32*), 0));
  m_FSRegionTbl = static_cast<u32***>(Alloc(n * sizeof(u32**), 0));
  m_FSRegionCnt = static_cast<u32*>(Alloc(4 * n, 0));
  m_fs_alloc = n;
  const u64 block_bytes = (u64)m_pages_per_block * m_page_sz_bytes;
  for (u32 k = 0; k < n; ++k) {
    const tImage& img = m_pFSImage[k];
    const u64 end = (u64)img.start + img.count;
    // The image's blocks, and so every region's, lie on the device.
    if (end > m_dev_blocks) Raise(EXC_CONFIG, __LINE__, V310_FILE, "IM File Error.\n");
    u32 regions = 0;
    u32 rec[12];
    for (u64 G = img.start; G < end;) {
      GetImageWords(G * block_bytes, rec, 12, false);
      const u64 next = G + (u64)rec[0] + BlocksOf(rec) + rec[3];
      // The second test rejects a region of zero length, which would hold the loop on the same
      // block forever.
      if (next > end || next <= G) Raise(EXC_CONFIG, __LINE__, V310_FILE, "IM File Error.\n");
      // The leading blocks stay deselected. With G = 1000, rec[0] = 1, one table block and rec[3]
      // = 500, blocks 1001 to 1501 are enabled and the next region starts at 1502.
      EnableBlocks((u32)(G + rec[0]), (u32)next);
      ++regions;
      G = next;
    }
    // Stored before the inner tables are allocated, so that FreeFS can walk them if a later step
    // fails.
    m_FSRegionCnt[k] = regions;
    m_FSRegionRec[k] = static_cast<u32*>(Alloc(48 * regions, 0));
    m_FSRegionTbl[k] = static_cast<u32**>(Alloc(regions * sizeof(u32*), 0));
    u64 G = img.start;
    for (u32 g = 0; g < regions; ++g) {
      u32* r = m_FSRegionRec[k] + 12 * g;
      GetImageWords(G * block_bytes, r, 12, false);
      // At most one table entry per device block.
      if (r[2] > m_dev_blocks) Raise(EXC_CONFIG, __LINE__, V310_FILE, "IM File Error.\n");
      m_FSRegionTbl[k][g] = static_cast<u32*>(Alloc(4 * r[2], 0));
      // The table starts right behind the 48-byte record. An empty one is skipped because
      // GetImageData raises on a zero-byte read.
      if (r[2]) GetImageWords(G * block_bytes + 48, m_FSRegionTbl[k][g], r[2], false);
      G += (u64)r[0] + BlocksOf(r) + r[3];
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!m_FSMapPage[s]) m_FSMapPage[s] = static_cast<u8***>(Alloc(n * sizeof(u8**), 0));
      m_FSMapPage[s][k] = static_cast<u8**>(Alloc(regions * sizeof(u8*), 0));
      for (u32 g = 0; g < regions; ++g)
        m_FSMapPage[s][k][g] = static_cast<u8*>(Alloc(MapBytesOf(m_FSRegionRec[k] + 12 * g), 0));
    }
  }
}

// ---- Maps ----

void BBMgr_MTK_WCT_V310::NewDevicesNotify() {
  // Forgets the previous devices: 0xFF bytes turn every map entry into kNone, and state 0 means
  // good and not taken.
  BadBlockMgr::NewDevicesNotify();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s]) std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
    if (m_dwCtrlIdxMap[s]) std::memset(m_dwCtrlIdxMap[s], 0xFF, 4 * m_dev_blocks);
    if (m_pPageBuf[s]) std::memset(m_pPageBuf[s], 0xFF, m_page_sz_bytes);
    if (m_pBlkState[s]) std::memset(m_pBlkState[s], 0, m_dev_blocks);
  }
}

void BBMgr_MTK_WCT_V310::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // A block without a mapping goes to the last device block and is logged, so the caller still
    // gets a number within the device.
    const u32 v = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : kNone;
    if (v == kNone) {
      dbgprintf("unused %d blk has called\n", (int)block_num);
      translated_block_nums[s] = m_dev_blocks - 1;
    } else {
      translated_block_nums[s] = v;
    }
  }
}

// The order of the table builders matters: the last good block must be taken before another table
// can claim it, and the code table starts where the boot table ended. One false result ends the
// call, and later sockets are then not mapped.
int BBMgr_MTK_WCT_V310::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBlkState[s] || !m_dwBlockMap[s]) continue;
    for (u32 i = 0; i < m_bb_listed[s]; ++i)
      if (m_bb_list[s][i].dwBlock < m_dev_blocks) m_pBlkState[s][m_bb_list[s][i].dwBlock] = 1;
    if (!MakeLastGoodBlockTable(s) || !MakeBootRemapTable(s) || !MakeCodeRemapTable(s) || !MakeFSRemapTable(s))
      return 1;
  }
  return 0;
}

bool BBMgr_MTK_WCT_V310::NotEnough(int s) {
  char line[64];
  std::snprintf(line, sizeof line, "Not enough blocks on SKT %d \n", SocketNumChange(s + 1));
  return bbcommon::FailSocket(*this, line, s, 0, 1);
}

bool BBMgr_MTK_WCT_V310::MakeLastGoodBlockTable(int s) {
  // Searches down from the top and marks the block as taken, so that no later table hands it out.
  // Block 0 is mapped there: with 4096 blocks and 4095 bad it lands on 4094.
  for (u32 b = m_dev_blocks; b-- > 0;)
    if (m_pBlkState[s][b] == 0) {
      m_pBlkState[s][b] = 1;
      m_dwBlockMap[s][0] = b;
      return true;
    }
  return bbcommon::FailSocket(*this, nullptr, s, 0, 1);
}

// Counts bad or taken blocks among the area's own block numbers and fails when they exceed the
// reserve: with a reserve of 2 the third one fails. An area with no reserve or no blocks has no
// limit.
bool BBMgr_MTK_WCT_V310::BadBlockOverNum(int s, const tImage* e) {
  if (e->reserve == 0 || e->count == 0) return false;
  u32 taken = 0;
  for (u64 b = e->start; b < (u64)e->start + e->count && b < m_dev_blocks; ++b)
    if (m_pBlkState[s][b] && ++taken > e->reserve) {
      char line[64];
      std::snprintf(line, sizeof line, "Not enough blocks on SKT %d \n", SocketNumChange(s + 1));
      PostLine(line);
      return true;
    }
  return false;
}

// The end of a room of `reserve` slots from `first`; no reserve: no room of its own.
static u64 RoomEnd(u64 first, u32 reserve, u64 limit) {
  return reserve && first + reserve < limit ? first + reserve : limit;
}

// Moves c to the first slot below room whose block is neither bad nor taken;
// slots are control indexes, or blocks when `blocks`. False: the room has none.
bool BBMgr_MTK_WCT_V310::FreeSlot(int s, u32& c, u64 room, bool blocks) const {
  // c is left on the slot found, so the caller has to step past it. List entries that point
  // outside the device are passed over like bad blocks.
  for (; c < room; ++c) {
    const u32 b = blocks ? c : m_ctrlInfo.phyBlkIdx[c];
    if (b < m_dev_blocks && m_pBlkState[s][b] == 0) return true;
  }
  return false;
}

// Maps the boot areas and records three page numbers for each. Area 0 is placed by physical block
// number from 0 up, later areas by position in the control list, so the cursor p changes its
// meaning after the first area.
bool BBMgr_MTK_WCT_V310::MakeBootRemapTable(int s) {
  const u32 ppb = m_pages_per_block, B = BootCount();
  const u32* idx = m_ctrlInfo.phyBlkIdx;
  const u32 n = m_ctrlInfo.size;
  u32* rec = m_BootRemap[s];
  u32 p = 0;
  bool ok = true;
  u32 done = 0;
  for (u32 i = 0; i < B && ok; ++i) {
    const tImage& a = mBootImage[i];
    if (BadBlockOverNum(s, &a)) {
      ok = bbcommon::FailSocket(*this, nullptr, s, 0, 1);
      break;
    }
    // A slot past an area's room is the next area's or the CBR's: area 0's room
    // ends at its start plus its reserve, a later area's at its first block plus
    // its reserve.
    u64 room = i == 0 ? RoomEnd(a.start, a.reserve, m_dev_blocks) : n;
    bool fits = true;
    for (u32 k = 0; k < a.count; ++k) {
      const u64 b = (u64)a.start + k;
      fits = FreeSlot(s, p, room, i == 0);
      if (!fits) break;
      // A later area's room is counted from its first good slot, which is known only now.
      if (i > 0 && k == 0) room = RoomEnd(p, a.reserve, n);
      if (b < m_dev_blocks) {
        m_dwBlockMap[s][b] = i == 0 ? p : idx[p];
        m_dwCtrlIdxMap[s][b] = p;
      }
      ++p;
    }
    if (!fits) {
      ok = NotEnough(s);
      break;
    }
    // Turns p from a block number into a list position, the slot after the one holding area 0's
    // last block. If the list lacks that block, p keeps its value.
    if (i == 0 && a.count) {
      const u32 last = m_dwBlockMap[s][(u64)a.start + a.count - 1 < m_dev_blocks ? a.start + a.count - 1 : 0];
      for (u32 c = 0; c < n; ++c)
        if (idx[c] == last) {
          p = c + 1;
          break;
        }
    }
    u32 first;
    if (i == 0)
      first = a.start * ppb;
    else
      first = (a.count && a.start < m_dev_blocks ? m_dwCtrlIdxMap[s][a.start] : p) * ppb;
    // Pages here are control-list slots times pages per block, and the end is exclusive. With 64
    // pages, first slot 4, reserve 8 and 3 blocks placed without a bad one: first 256, end 768,
    // last page 447, and the next area starts at slot 12.
    const u32 last_page = p * ppb - 1;
    const u32 end = a.reserve == 0 ? p * ppb : first + a.reserve * ppb;
    rec[3 * i] = first;
    rec[3 * i + 1] = end;
    rec[3 * i + 2] = last_page;
    p = end / ppb;
    done = i + 1;
  }
  // With one boot area the layout page names the end of it as the second area.
  m_BootPage1[s] = done > 1 ? rec[3] : done ? rec[1] : 0;
  m_BootEndPage[s] = done ? rec[3 * (done - 1) + 1] : 0;
  return ok;
}

bool BBMgr_MTK_WCT_V310::MakeCodeRemapTable(int s) {
  const u32 ppb = m_pages_per_block;
  const u32* idx = m_ctrlInfo.phyBlkIdx;
  const u32 n = m_ctrlInfo.size;
  if (m_codeImageCnt == 0) return true;
  u32 q = m_BootEndPage[s] / ppb;
  if (mImage[0].reserve == 0 || mImage[0].count == 0) Raise(EXC_CONFIG, __LINE__, V310_FILE, "Invalid mImage[0] blocks");
  // With q = 12 and a reserve of 20 the CBR gets previous slot 11, start 12 and end 31. Four
  // normal blocks put its replacement slots from 12 + 8 = 20 on.
  m_CBRPrevIdx[s] = q - 1;
  m_CBRStartIdx[s] = q;
  m_CBREndIdx[s] = q + mImage[0].reserve - 1;
  u32 r = q + 2 * m_normalCBRBlockCount;
  u32* rec = m_CodeRemap[s];
  auto state = [&](u32 c) { return idx[c] < m_dev_blocks ? m_pBlkState[s][idx[c]] : 1; };
  for (u32 i = 0; i < m_codeImageCnt; ++i) {
    const tImage& img = mImage[i];
    if (BadBlockOverNum(s, &img)) return bbcommon::FailSocket(*this, nullptr, s, 0, 1);
    // A slot past an image's room is the next image's: the CBR's room is its
    // reserve, another image's its reserve when it has one.
    const u64 room = RoomEnd(i == 0 ? m_CBRStartIdx[s] : q, img.reserve, n);
    for (u32 k = 0; k < img.count; ++k) {
      const u64 b = (u64)img.start + k;
      u32 phys;
      if (i == 0) {
        // A bad regular slot borrows a block from the replacement slots, while q still advances by
        // one per block, so the control index recorded below names the regular slot.
        if (q < n && state(q) == 0) {
          phys = idx[q];
        } else {
          if (!FreeSlot(s, r, room, false)) return NotEnough(s);
          phys = idx[r++];
        }
      } else {
        if (!FreeSlot(s, q, room, false)) return NotEnough(s);
        phys = idx[q];
      }
      if (b < m_dev_blocks) {
        m_dwBlockMap[s][b] = phys;
        m_dwCtrlIdxMap[s][b] = q;
      }
      ++q;
      // Flag 0x40 rotates the locations by swapping the first block with each later one as it is
      // placed. Slots a, b, c end up as c, a, b: the first block gets the last slot and the others
      // shift by one.
      if ((img.flags & 0x40) && k > 0 && b < m_dev_blocks) {
        const u32 f = img.start;
        u32 t = m_dwBlockMap[s][f];
        m_dwBlockMap[s][f] = m_dwBlockMap[s][b];
        m_dwBlockMap[s][b] = t;
        t = m_dwCtrlIdxMap[s][f];
        m_dwCtrlIdxMap[s][f] = m_dwCtrlIdxMap[s][b];
        m_dwCtrlIdxMap[s][b] = t;
      }
    }
    u32 first;
    if (i == 0) {
      first = m_CBRStartIdx[s] * ppb;
      // Continue behind the last replacement used, so that last_page covers those slots too.
      q = r;
    } else {
      first = rec[3 * (i - 1) + 1] + 1;
    }
    const u32 last_page = q * ppb - 1;
    // Unlike in the boot table the end is inclusive, hence the + 1 for the next image's first
    // page. Start slot 12, reserve 20 and 64 pages give first 768 and end 2047, and the next image
    // starts at slot 32.
    const u32 end = img.reserve == 0 ? q * ppb - 1 : first + img.reserve * ppb - 1;
    rec[3 * i] = first;
    rec[3 * i + 1] = end;
    rec[3 * i + 2] = last_page;
    q = (end + 1) / ppb;
  }
  return true;
}

// Goes through each region's table: a good block is used as listed, a bad one is replaced by a
// later entry of the same group, and the change is written into this socket's mapping-table pages.
// An entry of T holds the physical block in its upper 24 bits and the group in its low 8.
bool BBMgr_MTK_WCT_V310::MakeFSRemapTable(int s) {
  dbgprintf("BBMgr_MTK_WCT_V310::MakeFSRemapTable() dut %d Start...\n", s);
  const u64 block_bytes = (u64)m_pages_per_block * m_page_sz_bytes;
  const u32 M = m_mainarea_sz_bytes, P = m_page_sz_bytes;
  for (u32 k = 0; k < m_fs_alloc; ++k) {
    u64 G = m_pFSImage[k].start;
    for (u32 g = 0; g < m_FSRegionCnt[k]; ++g) {
      const u32* rec = m_FSRegionRec[k] + 12 * g;
      const u32* T = m_FSRegionTbl[k][g];
      const u32 R0 = rec[0], R1 = rec[1] ? rec[1] : 1, R2 = rec[2], R3 = rec[3], R5 = rec[5], R7 = rec[7];
      const u32 K = BlocksOf(rec), pages = MapPagesOf(rec);
      const u64 D = G + R0 + K;
      u32 next[256];
      for (u32 i = 0; i < 256; ++i) next[i] = R5;
      u8* buf = m_FSMapPage[s][k][g];
      // Reloading from the image drops the changes made for the previous device. The bytes stay in
      // raw device order with spare areas between them, which put16 allows for.
      if (pages) GetImageData((G + R0) * block_bytes, buf, MapBytesOf(rec), false, false);
      bool changed = false;
      // t counts main bytes alone: with 2048+64 byte pages t = 2050 lands at byte 2114 of the
      // buffer. A field beyond the table pages or across the end of a main area is dropped without
      // a report.
      auto put16 = [&](u32 t, u32 v) {
        if (t / M >= pages) return;
        u8* at = buf + (u64)(t / M) * P + t % M;
        if (t % M + 2 > M) return;
        if (m_bus_width == 8) {
          at[0] = (u8)v;
          at[1] = (u8)(v >> 8);
        } else if (m_bus_width == 16) {
          at[0] = (u8)(v >> 8);
          at[1] = (u8)v;
        } else {
          Raise(EXC_CONFIG, __LINE__, V310_FILE, "Unsupported data width.\n");
        }
      };
      for (u32 i = 0; i < R3 && i < R2; ++i) {
        const u32 phys = T[i] >> 8, grp = T[i] & 0xFF;
        const u64 b = D + i;
        if (phys < m_dev_blocks && m_pBlkState[s][phys] == 0) {
          if (b < m_dev_blocks) m_dwBlockMap[s][b] = phys;
          continue;
        }
        u32 c = next[grp];
        while (c < R2 && ((T[c] & 0xFF) != grp || (T[c] >> 8) >= m_dev_blocks || m_pBlkState[s][T[c] >> 8])) ++c;
        if (c >= R2) return NotEnough(s);
        if (b < m_dev_blocks) m_dwBlockMap[s][b] = T[c] >> 8;
        // Entry i now points to c / rec[1], and the group's word, counted from 16 bytes before the
        // table's end, becomes one more than that. With rec[1] = 1, i = 5, group 0 and c = 1030,
        // byte 10 gets 1030 and byte rec[7] - 16 gets 1031.
        put16(2 * i, c / R1);
        if (R7 >= 16) put16(R7 - 16 + 2 * grp, c / R1 + 1);
        changed = true;
        next[grp] = c + 1;
      }
      const u32 block_main = m_pages_per_block * M;
      // A nonzero count makes PageDataGet use the patched buffer for that block. The last block
      // gets the remainder: 140000 bytes at 131072 per block give 131072 and 8928.
      if (changed)
        for (u32 m = 0; m < K; ++m)
          if (G + R0 + m < m_dev_blocks) m_FSMapBytes[s][G + R0 + m] = m + 1 < K ? block_main : R7 - (K - 1) * block_main;
      s64 c = (s64)R2 - 1;
      for (u32 m = 0; m < K; ++m) {
        while (c >= 0 && ((T[c] & 0xFF) != 0 || (T[c] >> 8) >= m_dev_blocks || m_pBlkState[s][T[c] >> 8])) --c;
        // The mapping table takes good group 0 blocks from the end of the list downwards. next[0]
        // is the first entry not yet passed by data replacements, so this limit keeps the two
        // apart, and the data loop must run first.
        if (c < (s64)next[0]) return NotEnough(s);
        if (G + R0 + m < m_dev_blocks) m_dwBlockMap[s][G + R0 + m] = T[c] >> 8;
        --c;
      }
      G += (u64)R0 + K + R3;
    }
  }
  return true;
}

// ---- Pages ----

// A 32-bit field, little-endian in the device's byte order.
void BBMgr_MTK_WCT_V310::Put32(u8* p, u32 at, u32 v) const {
  // Fields beyond the main area are skipped silently. 0x11223344 is stored as 33 44 11 22 on a
  // 16-bit device and as 44 33 22 11 on an 8-bit one.
  if (at + 4 > m_mainarea_sz_bytes) return;
  u8 le[4];
  le32_put(le, v);
  if (m_dev_word_size == 2) {
    p[at] = le[1];
    p[at + 1] = le[0];
    p[at + 2] = le[3];
    p[at + 3] = le[2];
  } else {
    std::memcpy(p + at, le, 4);
  }
}

u32 BBMgr_MTK_WCT_V310::Get32(const u8* p, u32 at) const {
  if (m_dev_word_size == 2) {
    const u8 le[4] = {p[at + 1], p[at], p[at + 3], p[at + 2]};
    return le32_get(le);
  }
  return le32_get(p + at);
}

// Image pages hold all main bytes and then all spare bytes; the output interleaves them. In a
// 2048+64 page, chunk 1 starts at 528 and takes bytes 512 to 1023 plus spare bytes 2064 to 2079.
// The buffers must not overlap.
void BBMgr_MTK_WCT_V310::ConvertFormat(u8* dst, const u8* src) {
  for (u32 c = 0; c < m_page_sz_bytes / kChunk; ++c) {
    if (512 * (c + 1) > m_mainarea_sz_bytes || 16 * (c + 1) > m_spare_sz_bytes) break;
    std::memcpy(dst + kChunk * c, src + 512 * c, 512);
    std::memcpy(dst + kChunk * c + 512, src + m_mainarea_sz_bytes + 16 * c, 16);
  }
}

void BBMgr_MTK_WCT_V310::make_ecc_512_4bit_v31(u8* chunk) {
  BCHECC_Init(*m_bch, 4, 512, 16, 8);
  // Bits are laid out in reverse: bit 0 of byte 0 is cell 4223 and bit 7 of byte 527 is cell 0.
  // The loop after the encoding uses the same mapping to pack the result back over the chunk.
  for (u32 i = 0; i < kChunk; ++i)
    for (u32 b = 0; b < 8; ++b) m_cells[kCells - 1 - (8 * i + b)] = (char)((chunk[i] >> b) & 1);
  BCHECC_Encode(*m_bch, m_cells);
  for (u32 i = 0; i < kChunk; ++i) {
    u8 v = 0;
    for (u32 b = 0; b < 8; ++b) v = (u8)(v | ((m_cells[kCells - 1 - 8 * i - b] & 1) << b));
    chunk[i] = v;
  }
  BCHECC_DeInit(*m_bch);
}

void BBMgr_MTK_WCT_V310::MakeBRLYTPage(int s) {
  // The page must already hold the image's data, since only the location fields are overwritten.
  // Area 1 has its fields at bytes 28 and 32.
  u8* p = m_pCommonPage;
  Put32(p, 12, m_BootPage1[s]);
  Put32(p, 16, m_BootEndPage[s]);
  for (u32 i = 1; i < BootCount(); ++i) {
    Put32(p, 20 * i + 8, m_BootRemap[s][3 * i]);
    Put32(p, 20 * i + 12, m_BootRemap[s][3 * i + 1]);
  }
}

void BBMgr_MTK_WCT_V310::MakeListPage(int s) {
  u8* p = m_pCommonPage;
  Put32(p, 20, m_CBRPrevIdx[s]);
  Put32(p, 24, m_CBRStartIdx[s]);
  Put32(p, 28, m_CBREndIdx[s]);
  // A closing B-Image is left out. Entries are placed by index, image 1 at bytes 52 and 56, so a
  // U-Image's entry is passed over and keeps the image's bytes.
  const u32 n = m_codeImageCnt - ((mImage[m_codeImageCnt - 1].flags & 0x80) ? 1 : 0);
  for (u32 i = 1; i < n; ++i) {
    if (mImage[i].flags & 0x10) continue;
    Put32(p, 16 * i + 36, m_CodeRemap[s][3 * i]);
    Put32(p, 16 * i + 40, m_CodeRemap[s][3 * i + 1]);
  }
}

void BBMgr_MTK_WCT_V310::MakeSpacePage(int s) {
  u8* p = m_pCommonPage;
  const u32 ppb = m_pages_per_block;
  const u32* rec = m_CodeRemap[s];
  // Image e + 1 fills entry e. The first ten entries take bytes 8 to 127 and the others start at
  // 144, which leaves 128 to 143 for the U-Image and B-Image ranges.
  for (u32 e = 0; e < 20; ++e) {
    const u32 i = e + 1;
    if (i >= m_codeImageCnt || (mImage[i].flags & 0x90)) continue;
    const u32 at = e < 10 ? 8 + 12 * e : 24 + 12 * e;
    const u32 first = rec[3 * i] / ppb, last = rec[3 * i + 2] / ppb;
    Put32(p, at, first);
    Put32(p, at + 4, last);
    Put32(p, at + 8, mImage[i].reserve ? first + mImage[i].reserve - 1 : last);
  }
  const u32 u = m_u_image_index;
  const bool has_u = u < m_codeImageCnt;
  Put32(p, 128, has_u ? rec[3 * u] / ppb : kNone);
  Put32(p, 132, has_u ? rec[3 * u + 2] / ppb : kNone);
  const u32 l = m_codeImageCnt - 1;
  const bool has_b = (mImage[l].flags & 0x80) != 0;
  Put32(p, 136, has_b ? rec[3 * l] / ppb : kNone);
  Put32(p, 140, has_b ? rec[3 * l + 2] / ppb : kNone);
  if (m_mainarea_sz_bytes >= 272) {
    // Adds the 67 words ahead of byte 268, wrapping at 32 bits, so every field must be written
    // before this point.
    u32 sum = 0;
    for (u32 w = 0; w < 67; ++w) sum += Get32(p, 4 * w);
    Put32(p, 268, sum);
  }
}

bool BBMgr_MTK_WCT_V310::MakeMappingTablePage(int s, u32 j, u32 page) {
  const tImage& img = mImage[j];
  u32 n = page;
  // Flag 0x20 moves the table one page on: page 0 stays as the image has it and page 1 carries the
  // first entries.
  if (img.flags & 0x20) {
    if (page == 0) return false;
    n = page - 1;
  }
  const u32 E = m_mainarea_sz_bytes / 4;
  // A 2048-byte main area holds 512 entries, so the second table page starts at k = 512, which
  // describes block start + 513. A page past the table returns false and is not generated here.
  const u64 first = (u64)n * E;
  if (E == 0 || first >= img.count) return false;
  const u64 end = first + E < img.count ? first + E : img.count;
  for (u64 k = first; k < end; ++k) {
    const u64 b = (u64)img.start + 1 + k;
    Put32(m_pCommonPage, (u32)(4 * (k - first)), b < m_dev_blocks ? m_dwCtrlIdxMap[s][b] : kNone);
  }
  return true;
}

// Takes the image page from the base class and hands back pages in the chunk format. Location
// pages differ by socket, so once one is generated each socket gets its own buffer; otherwise all
// share one.
void BBMgr_MTK_WCT_V310::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  const u8* img = page_p[0];
  if (!img || !m_pCommonPage) return;
  bool generated[MAX_SOCKET_NUM] = {false, false, false, false};
  bool any = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // A new copy for each socket, because the page makers patch it in place and would carry over
    // the previous socket's values.
    std::memcpy(m_pCommonPage, img, m_page_sz_bytes);
    bool gen = false;
    if (BootCount() && block_num == mBootImage[0].start && mBootImage[0].count && page == 1) {
      MakeBRLYTPage(s);
      gen = true;
    } else if (m_codeImageCnt && block_num == mImage[0].start && mImage[0].count) {
      if (page == 0) {
        Put32(m_pCommonPage, 64, m_CBRStartIdx[s]);
        gen = true;
      } else if (page == 2) {
        MakeListPage(s);
        gen = true;
      } else if (page == 3) {
        MakeSpacePage(s);
        gen = true;
      }
    } else {
      for (u32 j = 1; j < m_codeImageCnt; ++j)
        if (block_num == mImage[j].start && (mImage[j].flags & 0x41)) {
          std::memcpy(m_pCommonPage, img, m_page_sz_bytes);
          gen = MakeMappingTablePage(s, j, page);
        }
      const u32 bytes = block_num < m_dev_blocks && m_FSMapBytes[s] ? m_FSMapBytes[s][block_num] : 0;
      if (!gen && page < CeilDiv(bytes, m_mainarea_sz_bytes)) {
        const u8* src = nullptr;
        for (u32 k = 0; k < m_fs_alloc && !src; ++k) {
          const tImage& fi = m_pFSImage[k];
          if (!(fi.start < block_num && block_num < (u64)fi.start + fi.count)) continue;
          u64 G = fi.start;
          for (u32 g = 0; g < m_FSRegionCnt[k]; ++g) {
            const u32* rec = m_FSRegionRec[k] + 12 * g;
            const u32 K = BlocksOf(rec);
            if (block_num >= G + rec[0] && block_num < G + rec[0] + K) {
              if (page == 0) dbgprintf("PageDataGet disk %d region %d\n", (int)k, (int)g);
              if (!m_FSMapPage[s] || !m_FSMapPage[s][k] || !m_FSMapPage[s][k][g])
                Raise(EXC_CONFIG, __LINE__, V310_FILE, "Algo logic error!.\n");
              const u32 m = (u32)(block_num - G - rec[0]);
              // The buffer holds the region's table blocks in a row: page 3 of the second block,
              // at 64 pages each, is index 67.
              const u32 idx = m * m_pages_per_block + page;
              if (idx < MapPagesOf(rec)) src = m_FSMapPage[s][k][g] + (u64)idx * m_page_sz_bytes;
              break;
            }
            G += (u64)rec[0] + K + rec[3];
          }
        }
        if (src) {
          std::memcpy(m_pCommonPage, src, m_page_sz_bytes);
          gen = true;
        }
      }
    }
    if (!gen) continue;
    u8* out = m_pPageBuf[s];
    ConvertFormat(out, m_pCommonPage);
    // The encoder needs the bytes of each 16-bit word in little-endian order, so they are swapped
    // before it and swapped back after.
    if (m_dev_word_size == 2) SwapPairs(out, m_page_sz_bytes);
    for (u32 c = 0; c < m_page_sz_bytes / kChunk; ++c) make_ecc_512_4bit_v31(out + kChunk * c);
    if (m_dev_word_size == 2) SwapPairs(out, m_page_sz_bytes);
    generated[s] = any = true;
  }
  if (any) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      // In per-socket mode every socket needs a page of its own, so one without a generated page
      // gets the converted image page.
      if (!generated[s]) ConvertFormat(m_pPageBuf[s], img);
      page_p[s] = m_pPageBuf[s];
    }
    mode = DATA_MODE_PER_SOCKET;
  } else {
    ConvertFormat(m_pPageBuf[0], img);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pPageBuf[0];
  }
  if (block_num == 0) {
    // Block 0 does not carry image data: it is all 0xFF, with the text and the re-mark word on
    // page 0. Initialize keeps boot and code images off this block, so no page is generated for it
    // and all sockets share this buffer.
    u8* r = page_p[0];
    std::memset(r, 0xFF, m_page_sz_bytes);
    if (page == 0) {
      // Cutting the text at 512 bytes keeps it clear of the re-mark word that starts there.
      const u32 len = (u32)strnlen(m_pRemarkPattern, 512);
      std::memcpy(r, m_pRemarkPattern, len);
      if (m_dev_word_size == 2) {
        // An odd length is rounded up, so 13 characters swap as 14 bytes, the last one with a
        // 0xFF.
        for (u32 i = 0; i + 1 < (len + 1) / 2 * 2; i += 2) {
          const u8 t = r[i];
          r[i] = r[i + 1];
          r[i + 1] = t;
        }
        r[512] = (u8)(GOOD_BI[1] >> 8);
        r[513] = (u8)GOOD_BI[1];
      } else {
        r[512] = (u8)GOOD_BI[1];
        r[513] = (u8)(GOOD_BI[1] >> 8);
      }
    }
  }
}

// ---- Re-marked devices ----

// Queries 0 and 1: the BI word of page 0 against 0xFFFF and the re-mark
// value; queries 2 and 3: the factory mark (spare word 0) of pages 0 and 1.
int BBMgr_MTK_WCT_V310::BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) {
  (void)block;
  if (index >= 2) {
    page = index - 2;
    // The first spare word, 2048 / 2 = 1024 on a 16-bit device. An 8-bit device fills only the low
    // byte of a compare word, so the mask 0xFF00 leaves out the upper one.
    const u32 w = m_mainarea_sz_bytes / m_dev_word_size;
    if (m_bus_width == 8) {
      data[w] = 0xFF;
      mask[w] = 0xFF00;
    } else if (m_bus_width == 16) {
      data[w] = 0xFFFF;
      mask[w] = 0;
    } else {
      Raise(EXC_CONFIG, __LINE__, V310_FILE, "Unsupported data width");
    }
    return 1;
  }
  page = index / 2;
  const u32 q = (u32)index % 2;
  // Both BI queries read page 0 and differ in the expected word. Byte 0x200 is word 256 on a
  // 16-bit device and word 512 on an 8-bit one.
  const u32 w = BI_OFFSET[q] / m_dev_word_size;
  if (m_bus_width == 8) {
    data[w] = (u16)(GOOD_BI[q] & 0xFF);
    data[w + 1] = (u16)(GOOD_BI[q] >> 8);
    mask[w] = mask[w + 1] = 0xFF00;
  } else if (m_bus_width == 16) {
    data[w] = GOOD_BI[q];
    mask[w] = 0;
  } else {
    Raise(EXC_CONFIG, __LINE__, V310_FILE, "Unsupported data width");
  }
  return 1;
}

int BBMgr_MTK_WCT_V310::BB_MarkAnalyzePageResult(int index, int block, u16* result) {
  if (block < 0 || (u32)block >= m_dev_blocks) Raise(EXC_CONFIG, __LINE__, V310_FILE, "Parament Error");
  if (index >= 2) {
    const u16 v = result[m_mainarea_sz_bytes / m_dev_word_size];
    // Query 2 sets the byte and query 3 adds to it, so a mark on either page counts. Query 2 has
    // to come first, or bits from an earlier device would remain.
    if (m_MarkResult) m_MarkResult[block] = (u8)(index == 2 ? v : (m_MarkResult[block] | v));
    return v;
  }
  const u32 q = (u32)index % 2;
  const u32 w = BI_OFFSET[q] / m_dev_word_size;
  u16 v = 0;
  if (m_bus_width == 8)
    v = (u16)(result[w] & result[w + 1]);
  else if (m_bus_width == 16)
    v = result[w];
  else
    Raise(EXC_CONFIG, __LINE__, V310_FILE, "Unsupported data width");
  if (m_BIResult[q]) m_BIResult[q][block] = (u8)v;
  return v;
}

// Decides for each active socket whether its device is fresh or was programmed before, using what
// BB_MarkAnalyzePageResult collected. With a fresh or undecided socket it returns false and leaves
// scan untouched.
bool BBMgr_MTK_WCT_V310::BB_GetBadBlockInfo(u8* scan) {
  if (!m_BIResult[0] || !m_BIResult[1]) return false;
  int state[MAX_SOCKET_NUM] = {2, 2, 2, 2};
  bool active[MAX_SOCKET_NUM] = {false, false, false, false};
  bool failed = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Host socket numbers run the other way: s = 0 is socket 4 and s = 3 is socket 1.
    if (m_api_p->SocketStateGet((u32)(4 - s)) != 1) {
      dbgprintf("Socket %d is not active !\n", 4 - s);
      continue;
    }
    active[s] = true;
    const u8 bit = (u8)(1u << s);
    bool ended = false;
    // The re-mark page goes to the highest good block, so the scan starts at the top and the first
    // block that matches either word decides.
    for (u32 b = m_dev_blocks; b-- > 0;) {
      // A factory-marked block is bad on a fresh and on a programmed device.
      if (m_MarkResult && (m_MarkResult[b] & bit)) continue;
      // A clear bit means that the word matched: 0xFFFF gives state 3, a fresh device, and the
      // re-mark word below gives state 4, a programmed one.
      if (!(m_BIResult[0][b] & bit)) {
        state[s] = 3;
        failed = true;
        ended = true;
        break;
      }
      if (!(m_BIResult[1][b] & bit)) {
        state[s] = 4;
        m_BIResult[0][b] = (u8)(m_BIResult[0][b] & ~bit);
        ended = true;
        break;
      }
    }
    // No block matched either word, so the state stays 2 and the call fails.
    if (!ended) {
      char line[112];
      std::snprintf(line, sizeof line,
                    "BBMgr_MTK_WCT_V310::BB_GetBadBlockInfo BI != 0xFFFF && BI != 0x1234 on socket %d\n", 4 - s);
      PostLine(line);
      failed = true;
    }
  }
  u32 mask4 = 0;
  bool any3 = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!active[s]) continue;
    if (state[s] == 2) dbgprintf("we are exception here,Exception of disable re-program socket %d\n", s);
    if (state[s] == 4) mask4 |= 1u << s;
    if (state[s] == 3) any3 = true;
  }
  // Programmed pages put sector data on the factory mark word, so the factory
  // bad blocks of a programmed device cannot be read back.
  if (mask4 && !any3) Raise(EXC_CONFIG, __LINE__, V310_FILE, kReprogramRefused);
  if (!failed && scan) std::memcpy(scan, m_BIResult[0], m_dev_blocks);
  // With fresh and programmed devices mixed, only the programmed sockets are reported as failed:
  // sockets 0 and 2 give mask 5.
  if (any3 && mask4) {
    char line[64];
    std::snprintf(line, sizeof line, "BYTE %d will to disable re-program ones\n", (int)mask4);
    PostLine(line);
    if (!m_api_p->SocketFailReport((AlgorithmTypes::DEV_OP_E)3, mask4, 0, 1)) dbgprintf("Exception\n ");
  }
  return !failed;
}
