#include "BBMgr_MTK_FDM45.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "MtkFdmLayout.h"
#include "dbgport.h"

#define FDM45_FILE "..\\BBMgr_MTK_FDM45"

BB_SCHEME_UNIT(BBMgr_MTK_FDM45, "MTK NAND FDM 4.5", 0x9d, "..\\BBMgr_MTK_FDM45");

namespace {
const char kSuperHeader[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
const u32 kUnmapped = 0xFFFFFFFFu;

void PutTag(const BadBlockMgr& m, u8* buf, u32 at, u32 flag) {
  if (flag == 1) mtkfdm::PutMainBytes(m, buf, at, (const u8*)"ENFB", 4);
  if (flag == 2) mtkfdm::PutMainBytes(m, buf, at, (const u8*)"RESB", 4);
}
}  // namespace

BBMgr_MTK_FDM45::BBMgr_MTK_FDM45(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_Version(0),
      m_FeatureSet(0),
      m_Codepart_num(0),
      m_FS_Start(0),
      m_region_num(0),
      m_logical_blk_num(0),
      m_bFSArea(0),
      m_failed(0) {
  for (u32 i = 0; i < MTK_FDM45_PARTITIONS; ++i)
    m_PartStart[i] = m_PartSize[i] = m_PartCodeFlag[i] = m_PartMRFlag[i] = m_PartMaxBlocks[i] = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBlockMap[s] = nullptr;
    m_pPageBuf[s] = nullptr;
    m_BadBlksInRegion[s] = nullptr;
  }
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
  for (u32 n = 0; n < MTK_FDM45_PARTITIONS; ++n) {
    for (int k = 0; k < 5; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "MTK Partition %u %s", (unsigned)(n + 1), kinds[k]);
      u32 v = 0;
      SFValueGetPrivate(name, &v, __LINE__, FDM45_FILE);
      dest[k][n] = v;
    }
    if (m_PartStart[n] > m_dev_blocks && m_PartStart[n] != kUnmapped)
      Raise(EXC_CONFIG, __LINE__, FDM45_FILE, "Partition Address exceeds device size.");
  }

  m_bFSArea = 0;
  m_FS_Start = m_dev_blocks;
  m_region_num = 0;
  m_logical_blk_num = 0;
  m_Codepart_num = MTK_FDM45_PARTITIONS;
  for (u32 n = 0; n < MTK_FDM45_PARTITIONS; ++n) {
    if (m_PartCodeFlag[n] != 0) continue;
    m_Codepart_num = 0;
    if (m_PartStart[n] != kUnmapped) {
      m_FS_Start = m_PartStart[n];
      m_bFSArea = 1;
      m_region_num = m_PartSize[n] / 256;
      m_Codepart_num = n;
      m_logical_blk_num = m_PartMaxBlocks[n];
    }
    break;
  }
  mtkfdm::CheckRegions(*this, {m_bFSArea != 0, m_FS_Start, m_logical_blk_num, m_region_num}, FDM45_FILE);
  SFValueGetPrivate("Version", &m_Version, __LINE__, FDM45_FILE);
  SFValueGetPrivate("Feature set", &m_FeatureSet, __LINE__, FDM45_FILE);

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) {
      m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_dev_blocks));
      if (!m_dwBlockMap[s]) Raise(EXC_CONFIG, __LINE__, FDM45_FILE, "Not Enough Available Memory.");
    }
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
    if (!m_pPageBuf[s]) {
      m_pPageBuf[s] = new (std::nothrow) u8[m_page_sz_bytes];
      if (!m_pPageBuf[s]) Raise(EXC_CONFIG, __LINE__, FDM45_FILE, "Not Enough Available Memory.");
    }
    std::memset(m_pPageBuf[s], 0xFF, m_page_sz_bytes);
    delete[] m_BadBlksInRegion[s];
    m_BadBlksInRegion[s] = nullptr;
    if (m_bFSArea) {
      const u32 n = m_region_num ? m_region_num : 1;
      m_BadBlksInRegion[s] = new (std::nothrow) u32[n];
      if (!m_BadBlksInRegion[s]) Raise(EXC_CONFIG, __LINE__, FDM45_FILE, "Not Enough Available Memory.");
      std::memset(m_BadBlksInRegion[s], 0, 4 * n);
    }
  }

  mtkfdm::SelectBlocks(*this, m_PartStart, m_PartSize, m_Codepart_num, m_bFSArea != 0, m_FS_Start, m_logical_blk_num,
                       m_region_num);
}

int BBMgr_MTK_FDM45::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  m_failed = 0;
  if (m_bFSArea && mtkfdm::CheckFileSystem(*this, m_FS_Start, m_logical_blk_num, m_region_num, m_failed)) return 1;
  return MapBlocks();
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
  const mtkfdm::FsArea fs = {m_bFSArea != 0, m_FS_Start, m_logical_blk_num, m_region_num};
  const u32 code_end = mtkfdm::CodeEnd(m_PartStart, m_PartSize, m_Codepart_num, m_FS_Start);
  return mtkfdm::MapSockets(*this, m_dwBlockMap, m_BadBlksInRegion, fs, code_end, m_failed, false, FDM45_FILE,
                            [this](int s, u32* map) {
                              if (!(m_FeatureSet & 1)) return MapPacked(s);
                              mtkfdm::SkipCodeArea(*this, s, map, m_FS_Start);
                            });
}

void BBMgr_MTK_FDM45::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 phys = Loc(s, block_num);
    if (phys == kUnmapped) {
      translated_block_nums[s] = m_dev_blocks - 1;
      dbgprintf("unused %d blk in %d has called\n", (int)block_num, s);
    } else {
      translated_block_nums[s] = phys;
    }
  }
}

u8* BBMgr_MTK_FDM45::PageCopy(int s, const u8* image_page) {
  std::memcpy(m_pPageBuf[s], image_page, m_page_sz_bytes);
  return m_pPageBuf[s];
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
  const u8* img = page_p[0];
  if (!img) return;
  const u32 F = m_FS_Start;
  const u32 c = m_Codepart_num;

  if (block_num == 0 && page == 0) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* buf = PageCopy(s, img);
      for (u32 g = 0; g < 8; ++g)
        for (u32 k = 1; k <= 6; ++k)
          mtkfdm::PutMain16(*this, buf, 64 * g + 50 + 2 * (k - 1), k < m_PartSize[0] ? (u16)Loc(s, k) : 0);
      Spare(buf, false, 0);
      page_p[s] = buf;
    }
    mode = DATA_MODE_PER_SOCKET;
    return;
  }

  if (block_num < F) {
    const bool on_list_block = block_num == m_PartStart[1];
    if (m_FeatureSet & 1) {
      if (on_list_block && page == m_pages_per_block - 1) {
        for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
          u8* buf = PageCopy(s, img);
          for (u32 k = 1; k <= 10; ++k) {
            const u32 at = 16 * (k - 1);
            mtkfdm::PutMain32(*this, buf, at + 8, k < c ? Loc(s, m_PartStart[k]) : 0);
            PutTag(*this, buf, at + 12, m_PartMRFlag[k]);
          }
          mtkfdm::PutMain32(*this, buf, 160, c - 1);
          Spare(buf, false, 0);
          page_p[s] = buf;
        }
        mode = DATA_MODE_PER_SOCKET;
        return;
      }
    } else if (on_list_block && page <= 2) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = PageCopy(s, img);
        if (page == 0) {
          mtkfdm::PutMainBytes(*this, buf, 0, (const u8*)kSuperHeader, 31);
        } else if (page == 1) {
          PartitionRecord(s, buf);
          Spare(buf, false, 0);
        } else {
          for (u32 k = 2; k <= 11; ++k) {
            const u32 at = 16 * (k - 2);
            mtkfdm::PutMain32(*this, buf, at + 8, k < c ? Loc(s, m_PartStart[k]) : 0);
            PutTag(*this, buf, at + 12, m_PartMRFlag[k]);
          }
          mtkfdm::PutMain32(*this, buf, 160, c - 2);
          Spare(buf, false, 0);
        }
        page_p[s] = buf;
      }
      mode = DATA_MODE_PER_SOCKET;
      return;
    }
    for (u32 p = 0; p < c && p < MTK_FDM45_PARTITIONS; ++p) {
      if (m_PartStart[p] != block_num || m_PartMRFlag[p] != 1 || m_PartCodeFlag[p] != 1) continue;
      const u32 per_page = m_page_size / 4;
      const u64 first = (u64)page * per_page;
      if (per_page == 0 || first >= m_PartSize[p]) return;
      const u64 end = first + per_page < m_PartSize[p] ? first + per_page : m_PartSize[p];
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = PageCopy(s, img);
        for (u64 j = first; j < end; ++j)
          mtkfdm::PutMain32(*this, buf, (u32)(4 * (j - first)), Loc(s, (u32)(m_PartStart[p] + 1 + j)));
        Spare(buf, false, 0);
        page_p[s] = buf;
      }
      mode = DATA_MODE_PER_SOCKET;
      return;
    }
    return;
  }

  const u64 pattern = (u64)F + m_logical_blk_num;
  if (m_bFSArea && page == 0 && block_num >= pattern && block_num < pattern + m_region_num) {
    const u32 r = (u32)(block_num - pattern);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* buf = PageCopy(s, img);
      const u32 v = (m_BadBlksInRegion[s] ? m_BadBlksInRegion[s][r] : 0) + 12;
      mtkfdm::PutMain32(*this, buf, 64, v);
      mtkfdm::PutMain32(*this, buf, 320, v);
      Spare(buf, true, v);
      page_p[s] = buf;
    }
    mode = DATA_MODE_PER_SOCKET;
  }
}
