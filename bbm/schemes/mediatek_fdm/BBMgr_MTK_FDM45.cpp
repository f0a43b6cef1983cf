#include "BBMgr_MTK_FDM45.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "MtkFdmPartitions.h"
#include "dbgport.h"

#define FDM45_FILE "..\\BBMgr_MTK_FDM45"

BB_SCHEME_UNIT(BBMgr_MTK_FDM45, "MTK NAND FDM 4.5", 0x9d, "..\\BBMgr_MTK_FDM45");

namespace {
const char kSuperHeader[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
const u32 kUnmapped = 0xFFFFFFFFu;

// The MRFlag marks mapping tables; Max blocks gives the file-system blocks.
mtkfdm::Scheme View(BBMgr_MTK_FDM45& b) {
  return {b, FDM45_FILE, MTK_FDM45_PARTITIONS, b.m_PartStart, b.m_PartSize, b.m_PartCodeFlag, b.m_PartMRFlag,
          b.m_PartMaxBlocks, b.m_dwBlockMap, b.m_pPageBuf, b.m_BadBlksInRegion, b.m_Codepart_num, b.m_FS_Start,
          b.m_region_num, b.m_logical_blk_num, b.m_bFSArea, b.m_failed};
}
}  // namespace

BBMgr_MTK_FDM45::BBMgr_MTK_FDM45(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_PartStart(),
      m_PartSize(),
      m_PartCodeFlag(),
      m_PartMRFlag(),
      m_PartMaxBlocks(),
      m_Version(0),
      m_FeatureSet(0),
      m_dwBlockMap(),
      m_pPageBuf(),
      m_Codepart_num(0),
      m_FS_Start(0),
      m_region_num(0),
      m_logical_blk_num(0),
      m_BadBlksInRegion(),
      m_bFSArea(0),
      m_failed(0) {
  dbgprintf("BBMgr_MTK_FDM45: ctor\n");
}

BBMgr_MTK_FDM45::~BBMgr_MTK_FDM45() {
  dbgprintf("BBMgr_MTK_FDM45: dtor\n");
  mtkfdm::ReleaseBuffers(*this, m_dwBlockMap, m_pPageBuf, m_BadBlksInRegion);
}

u32 BBMgr_MTK_FDM45::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

void BBMgr_MTK_FDM45::SetSpareAreaValues(u8* page, bool fs_page, u32 value) {
  mtkfdm::SetSpareMTK(*this, page, fs_page, value);
}
void BBMgr_MTK_FDM45::SetSpareAreaValues_Ver2(u8* page, bool fs_page, u32 value) {
  (void)value;
  mtkfdm::SetSpareVer2(*this, page, fs_page);
}
void BBMgr_MTK_FDM45::Spare(u8* page, bool fs_page, u32 value) {
  if (m_Version == 2)
    SetSpareAreaValues_Ver2(page, fs_page, value);
  else
    SetSpareAreaValues(page, fs_page, value);
}

u32 BBMgr_MTK_FDM45::Loc(int s, u32 block) const { return mtkfdm::MapAt(*this, m_dwBlockMap[s], block); }

void BBMgr_MTK_FDM45::Initialize() {
  BadBlockMgr::Initialize();
  static const char* const kinds[5] = {"Start", "Size", "CodeFlag", "MRFlag", "Max blocks"};
  u32* const dest[5] = {m_PartStart, m_PartSize, m_PartCodeFlag, m_PartMRFlag, m_PartMaxBlocks};
  const mtkfdm::Scheme v = View(*this);
  mtkfdm::ReadPartitions(v, kinds, dest, 5);
  mtkfdm::FindFileSystem(v, false);
  SFValueGetPrivate("Version", &m_Version, __LINE__, FDM45_FILE);
  SFValueGetPrivate("Feature set", &m_FeatureSet, __LINE__, FDM45_FILE);
  mtkfdm::PrepareSockets(v);
}

int BBMgr_MTK_FDM45::BadBlocksReadNotify() {
  return mtkfdm::AfterBadBlocksRead(View(*this), [this] { return MapBlocks(); });
}

void BBMgr_MTK_FDM45::MapPacked(int s) {
  u32* map = m_dwBlockMap[s];
  u32 e = 2;
  while (e < MTK_FDM45_PARTITIONS && m_PartCodeFlag[e] == 1) ++e;
  u32 f = 2;
  while (f < e && m_PartMaxBlocks[f] == 0) ++f;
  const u32 F = m_FS_Start < m_dev_blocks ? m_FS_Start : m_dev_blocks;
  const u32 X = f == e ? F : (m_PartStart[f] < F ? m_PartStart[f] : F);
  mtkfdm::SkipCodeArea(*this, s, map, X);
  for (u32 q = f; q < e; ++q) {
    const u32 prev = q - 1;
    u64 base;
    if (m_PartMaxBlocks[prev]) {
      const u32 first = Loc(s, m_PartStart[prev]);
      if (first == kUnmapped) return;
      base = (u64)first + m_PartMaxBlocks[prev];
    } else {
      const u32 last = Loc(s, (u32)((u64)m_PartStart[prev] + m_PartSize[prev] - 1));
      if (last == kUnmapped) return;
      base = (u64)last + 1;
    }
    if (base >= m_dev_blocks) return;
    for (u32 n = 0; n < m_PartSize[q]; ++n) {
      const u64 logical = (u64)m_PartStart[q] + n;
      if (logical >= F) break;
      const u32 phys = bbcommon::SkipWalk(*this, s, (u32)base + n, (u32)base);
      if (phys >= m_dev_blocks) break;
      map[logical] = phys;
    }
  }
}

int BBMgr_MTK_FDM45::MapBlocks() {
  return mtkfdm::MapBlocks(View(*this), false, [this](int s, u32* map) {
    if (!(m_FeatureSet & 1)) return MapPacked(s);
    mtkfdm::SkipCodeArea(*this, s, map, m_FS_Start);
  });
}

void BBMgr_MTK_FDM45::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  mtkfdm::Translate(View(*this), block_num, translated_block_nums);
}

void BBMgr_MTK_FDM45::PartitionRecord(int s, u8* buf) {
  const u32 c = m_Codepart_num;
  mtkfdm::PutMain32(*this, buf, 4, c - 2);
  for (u32 k = 2; k < MTK_FDM45_PARTITIONS; ++k) {
    const u32 at = k < 12 ? 8 + 12 * (k - 2) : 144 + 12 * (k - 12);
    u32 first = 0, last = 0, reach = 0;
    if (k < c) {
      first = Loc(s, m_PartStart[k]);
      last = Loc(s, (u32)((u64)m_PartStart[k] + m_PartSize[k] - 1));
      reach = m_PartMaxBlocks[k] ? first + m_PartMaxBlocks[k] - 1 : last;
    }
    mtkfdm::PutMain32(*this, buf, at, first);
    mtkfdm::PutMain32(*this, buf, at + 4, last);
    mtkfdm::PutMain32(*this, buf, at + 8, reach);
  }
  mtkfdm::FillMain(*this, buf, 128, 0xFF, 16);
  mtkfdm::FillMain(*this, buf, 192, 0x00, 76);
  if (m_mainarea_sz_bytes >= 272) {
    u32 sum = 0;
    for (u32 w = 0; w < 67; ++w) sum += le32_get(buf + 4 * w);
    mtkfdm::PutMain32(*this, buf, 268, sum);
  }
}

void BBMgr_MTK_FDM45::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  const mtkfdm::Scheme v = View(*this);
  const auto spare = [this](u8* buf, bool fs_page, u32 value) { Spare(buf, fs_page, value); };
  mtkfdm::GeneratePage(v, block_num, page, mode, page_p, spare, false, [&] {
    if (block_num != m_PartStart[1]) return false;
    if (m_FeatureSet & 1) {
      if (page != m_pages_per_block - 1) return false;
      mtkfdm::PerSocket(v, page_p, mode, [&](int s, u8* buf) {
        mtkfdm::ListEntries(v, s, buf, 1, true);
        mtkfdm::PutMain32(*this, buf, 160, m_Codepart_num - 1);
        Spare(buf, false, 0);
      });
      return true;
    }
    if (page > 2) return false;
    mtkfdm::PerSocket(v, page_p, mode, [&](int s, u8* buf) {
      if (page == 0) {
        mtkfdm::PutMainBytes(*this, buf, 0, (const u8*)kSuperHeader, 31);
      } else if (page == 1) {
        PartitionRecord(s, buf);
        Spare(buf, false, 0);
      } else {
        mtkfdm::ListEntries(v, s, buf, 2, true);
        mtkfdm::PutMain32(*this, buf, 160, m_Codepart_num - 2);
        Spare(buf, false, 0);
      }
    });
    return true;
  });
}
