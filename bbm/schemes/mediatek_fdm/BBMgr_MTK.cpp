#include "BBMgr_MTK.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "MtkFdmLayout.h"
#include "dbgport.h"

#define MTK_FILE "..\\BBMgr_MTK"

BB_SCHEME_UNIT(BBMgr_MTK, "MTK File Trans format", 0x63, "..\\BBMgr_MTK");

BBMgr_MTK::BBMgr_MTK(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_Codepart_num(0),
      m_FS_Start(0),
      m_region_num(0),
      m_logical_blk_num(0),
      m_bFSArea(0),
      m_failed(0) {
  for (u32 i = 0; i < MTK_PARTITIONS; ++i) m_PartStart[i] = m_PartSize[i] = m_PartCodeFlag[i] = m_PartMFlag[i] = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBlockMap[s] = nullptr;
    m_pPageBuf[s] = nullptr;
    m_BadBlksInRegion[s] = nullptr;
  }
  dbgprintf("BBMgr_MTK: ctor\n");
}

BBMgr_MTK::~BBMgr_MTK() {
  dbgprintf("BBMgr_MTK: dtor\n");
  mtkfdm::ReleaseBuffers(*this, m_dwBlockMap, m_pPageBuf, m_BadBlksInRegion);
}

u32 BBMgr_MTK::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

void BBMgr_MTK::SetSpareAreaValues(u8* page, bool fs_page, u32 value) { mtkfdm::SetSpareMTK(*this, page, fs_page, value); }

void BBMgr_MTK::Initialize() {
  BadBlockMgr::Initialize();
  static const char* const kinds[4] = {"Start", "Size", "CodeFlag", "MFlag"};
  u32* const dest[4] = {m_PartStart, m_PartSize, m_PartCodeFlag, m_PartMFlag};
  for (u32 n = 0; n < MTK_PARTITIONS; ++n) {
    for (int k = 0; k < 4; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "MTK Partition %u %s", (unsigned)(n + 1), kinds[k]);
      u32 v = 0;
      SFValueGetPrivate(name, &v, __LINE__, MTK_FILE);
      dest[k][n] = v;
    }
    if (m_PartStart[n] > m_dev_blocks && m_PartStart[n] != 0xFFFFFFFFu)
      Raise(EXC_CONFIG, __LINE__, MTK_FILE, "Partition Address exceeds device size.");
  }

  // The first partition that is not code holds the file system. Without one,
  // every partition counts as code and the code area covers the device.
  m_bFSArea = 0;
  m_FS_Start = m_dev_blocks;
  m_region_num = 0;
  m_logical_blk_num = 0;
  m_Codepart_num = MTK_PARTITIONS;
  for (u32 n = 0; n < MTK_PARTITIONS; ++n) {
    if (m_PartCodeFlag[n] != 0) continue;
    m_Codepart_num = 0;
    if (m_PartStart[n] != 0xFFFFFFFFu) {
      m_FS_Start = m_PartStart[n];
      m_bFSArea = 1;
      m_region_num = m_PartSize[n] / 256;
      m_Codepart_num = n;
      m_logical_blk_num = m_PartMFlag[n];
    }
    break;
  }
  dbgprintf("m_region_num = %d, m_logical_blk_num = %d, m_Codepart_num = %d\n", (int)m_region_num,
            (int)m_logical_blk_num, (int)m_Codepart_num);
  mtkfdm::CheckRegions(*this, {m_bFSArea != 0, m_FS_Start, m_logical_blk_num, m_region_num}, MTK_FILE);

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) {
      m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_dev_blocks));
      if (!m_dwBlockMap[s]) Raise(EXC_CONFIG, __LINE__, MTK_FILE, "Not Enough Available Memory.");
    }
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
    if (!m_pPageBuf[s]) {
      m_pPageBuf[s] = new (std::nothrow) u8[m_page_sz_bytes];
      if (!m_pPageBuf[s]) Raise(EXC_CONFIG, __LINE__, MTK_FILE, "Not Enough Available Memory.");
    }
    std::memset(m_pPageBuf[s], 0xFF, m_page_sz_bytes);
    // The region count follows the settings of this job.
    delete[] m_BadBlksInRegion[s];
    m_BadBlksInRegion[s] = nullptr;
    if (m_bFSArea) {
      m_BadBlksInRegion[s] = new (std::nothrow) u32[m_region_num ? m_region_num : 1];
      if (!m_BadBlksInRegion[s]) Raise(EXC_CONFIG, __LINE__, MTK_FILE, "Not Enough Available Memory.");
      std::memset(m_BadBlksInRegion[s], 0, 4 * (m_region_num ? m_region_num : 1));
    }
  }

  mtkfdm::SelectBlocks(*this, m_PartStart, m_PartSize, m_Codepart_num, m_bFSArea != 0, m_FS_Start, m_logical_blk_num,
                       m_region_num);
}

int BBMgr_MTK::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  m_failed = 0;
  if (m_bFSArea && mtkfdm::CheckFileSystem(*this, m_FS_Start, m_logical_blk_num, m_region_num, m_failed)) return 1;
  return MapBlocks();
}

int BBMgr_MTK::MapBlocks() {
  const mtkfdm::FsArea fs = {m_bFSArea != 0, m_FS_Start, m_logical_blk_num, m_region_num};
  const u32 code_end = mtkfdm::CodeEnd(m_PartStart, m_PartSize, m_Codepart_num, m_FS_Start);
  return mtkfdm::MapSockets(*this, m_dwBlockMap, m_BadBlksInRegion, fs, code_end, m_failed, true, MTK_FILE,
                            [this](int s, u32* map) {
                              mtkfdm::SkipCodeArea(*this, s, map, m_FS_Start);
                            });
}

void BBMgr_MTK::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 phys = mtkfdm::MapAt(*this, m_dwBlockMap[s], block_num);
    if (phys == 0xFFFFFFFFu) {
      translated_block_nums[s] = m_dev_blocks - 1;
      dbgprintf("unused %d blk in %d has called\n", (int)block_num, s);
    } else {
      translated_block_nums[s] = phys;
    }
  }
}

u8* BBMgr_MTK::PageCopy(int s, const u8* image_page) {
  std::memcpy(m_pPageBuf[s], image_page, m_page_sz_bytes);
  return m_pPageBuf[s];
}

void BBMgr_MTK::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                            ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  const u8* img = page_p[0];
  if (!img) return;
  const u32 F = m_FS_Start;

  if (block_num == 0 && page == 0) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* buf = PageCopy(s, img);
      for (u32 g = 0; g < 8; ++g)
        for (u32 k = 1; k <= 6; ++k) {
          const u16 v = k < m_PartSize[0] ? (u16)mtkfdm::MapAt(*this, m_dwBlockMap[s], k) : 0;
          mtkfdm::PutMain16(*this, buf, 64 * g + 50 + 2 * (k - 1), v);
        }
      SetSpareAreaValues(buf, false, 0);
      page_p[s] = buf;
    }
    mode = DATA_MODE_PER_SOCKET;
    return;
  }

  if (block_num < F) {
    if (block_num == m_PartStart[1] && page == m_pages_per_block - 1) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = PageCopy(s, img);
        for (u32 k = 1; k <= 10; ++k) {
          const u32 at = 16 * (k - 1);
          const u32 loc = k < m_Codepart_num ? mtkfdm::MapAt(*this, m_dwBlockMap[s], m_PartStart[k]) : 0;
          mtkfdm::PutMain32(*this, buf, at + 8, loc);
          if (m_PartMFlag[k] == 1) mtkfdm::PutMainBytes(*this, buf, at + 12, (const u8*)"ENFB", 4);
        }
        mtkfdm::PutMain16(*this, buf, 160, (u16)(m_Codepart_num - 1));
        SetSpareAreaValues(buf, false, 0);
        page_p[s] = buf;
      }
      mode = DATA_MODE_PER_SOCKET;
      return;
    }
    for (u32 p = 0; p < m_Codepart_num && p < MTK_PARTITIONS; ++p) {
      if (m_PartStart[p] != block_num || m_PartMFlag[p] != 1 || m_PartCodeFlag[p] != 1) continue;
      const u32 per_page = m_page_size / 4;
      const u64 first = (u64)page * per_page;
      if (per_page == 0 || first >= m_PartSize[p]) return;
      const u64 end = first + per_page < m_PartSize[p] ? first + per_page : m_PartSize[p];
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = PageCopy(s, img);
        for (u64 j = first; j < end; ++j)
          mtkfdm::PutMain32(*this, buf, (u32)(4 * (j - first)),
                            mtkfdm::MapAt(*this, m_dwBlockMap[s], (u32)(m_PartStart[p] + 1 + j)));
        SetSpareAreaValues(buf, false, 0);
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
      const u32 count = m_BadBlksInRegion[s] ? m_BadBlksInRegion[s][r] : 0;
      const u32 v = count + 12;
      mtkfdm::PutMain32(*this, buf, 64, v);
      mtkfdm::PutMain32(*this, buf, 320, v);
      dbgprintf("m_BadBlksInRegion[%d][%d] = %d (%d)\n", s, (int)r, (int)count, (int)v);
      SetSpareAreaValues(buf, true, v);
      page_p[s] = buf;
    }
    mode = DATA_MODE_PER_SOCKET;
  }
}
