#include "BBMgr_TI_XL_FFX3.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "BBFlashFX3Page.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define TI_FILE "BBMgr_TI_XL_FFX3"

BB_SCHEME_UNIT(BBMgr_TI_XL_FFX3, "TI X-Loader and FFX3.0", 0x8d, "..\\BBMgr_TI_XL_FFX3");

namespace {
u32 FsEntry(const ecc::EccHost& host, u32 block, u32 fs_start) {
  u32 v = block - fs_start;
  ecc::BBMgr_TI_XL_FFX3::InsertParityBit(host, v, 1, 31);
  return v;
}
}  // namespace

BBMgr_TI_XL_FFX3::BBMgr_TI_XL_FFX3(BB_SCHEME_CTOR_ARGS)
    : BBFlashFX3Mgr(BB_SCHEME_CTOR_PASS, TI_FILE),
      m_pBlockMap(),
      m_Img1PadBlocks(0),
      m_Img2PadBlocks(0),
      m_Img1StartBlock(0),
      m_Img2StartBlock(0),
      m_FSStartBlock(0),
      m_Img1Blocks(0),
      m_Img2Blocks(0),
      m_pSFName{"TI Parition: 1st Image Start Block", "TI Partition: 2nd Image Start Block",
                "TI Partition: FS Image Start Block", "TI Partition: 1st Image Code Size (blocks)",
                "TI Partition: 2nd Image Code Size (blocks)"},
      m_LastBlock(dev_blocks - 1) {}

BBMgr_TI_XL_FFX3::~BBMgr_TI_XL_FFX3() {
  dbgprintf("BBMgr_TI_XL_FFX3: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pBlockMap[s] && m_api_p) m_api_p->MemFree(m_pBlockMap[s]);
    m_pBlockMap[s] = nullptr;
  }
}

void BBMgr_TI_XL_FFX3::Initialize() {
  BadBlockMgr::Initialize();
  const u32 N = m_dev_blocks;
  u32* const members[5] = {&m_Img1StartBlock, &m_Img2StartBlock, &m_FSStartBlock, &m_Img1Blocks, &m_Img2Blocks};
  const u32 defaults[5] = {0, 53, 165, 52, 56};
  for (int i = 0; i < 5; ++i) {
    *members[i] = defaults[i];
    u32 v = 0;
    if (m_api_p->SFValueGet(m_pSFName[i], &v)) *members[i] = v;
  }
  const u32 S1 = m_Img1StartBlock, S2 = m_Img2StartBlock, F = m_FSStartBlock;
  const u32 L1 = m_Img1Blocks, L2 = m_Img2Blocks;
  char line[96];
  std::snprintf(line, sizeof line, "1st ptn, start at blk #%d, total #%d blks\n", (int)S1, (int)L1);
  PostLine(line);
  std::snprintf(line, sizeof line, "2nd ptn, start at blk #%d, total #%d blks\n", (int)S2, (int)L2);
  PostLine(line);
  std::snprintf(line, sizeof line, "FFX ptn, start at blk #%d\n", (int)F);
  PostLine(line);
  // Each image must also fit its region, or it would run into the next one.
  if (!(S1 < S2 && S2 < F) || (u64)S1 + L1 > S2 || (u64)S2 + L2 > F) {
    Raise(EXC_CONFIG, __LINE__, TI_FILE, "Image 1 followed by 2 then File System");
    return;
  }
  // The regions lie inside the device.
  if (F >= N) {
    Raise(EXC_CONFIG, __LINE__, TI_FILE, "FS Image start block exceeds the device.");
    return;
  }
  m_Img1PadBlocks = S2 - S1 - L1;
  m_Img2PadBlocks = F - S2 - L2;

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBlockMap[s]) m_pBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(N * 4));
    if (!m_pBlockMap[s]) {
      Raise(EXC_CONFIG, __LINE__, TI_FILE, "Malloc is not successful.");
      return;
    }
    for (u32 b = 0; b < N; ++b) m_pBlockMap[s][b] = 0;
  }
  for (u32 b = S1 + L1; b < S2; ++b) m_api_p->BlockEnableSet(1, b, false);
  for (u32 b = S2 + L2; b < F; ++b) m_api_p->BlockEnableSet(1, b, false);

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bb_listed[s] = 0;
  if (!ReserveSetUp(2)) return;
  UserBlocksSet();
  // The map blocks follow the file-system blocks of the image.
  if (F > m_UBABlocks) {
    Raise(EXC_CONFIG, __LINE__, TI_FILE, "FS Image start block exceeds the user area.");
    return;
  }
  m_api_p->BlockEnableSet(1, m_UBABlocks, true);
  m_api_p->BlockEnableSet(1, m_UBABlocks + 1, true);
  m_api_p->BlockEnableUpdate();
}

int BBMgr_TI_XL_FFX3::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  const u32 S1 = m_Img1StartBlock, S2 = m_Img2StartBlock, F = m_FSStartBlock;
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 before = 0, a = 0, b = 0;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 blk = m_bb_list[s][i].dwBlock;
      if (blk < S1) ++before;
      if (blk <= S2) ++a;
      // Image 2 also skips a bad block at its start.
      if (blk >= S2 && blk <= F) ++b;
    }
    char line[128];
    line[0] = '\0';
    const int shown = SocketNumChange(s + 1);
    if (before) {
      // The blocks before image 1 would be pushed into its first block.
      std::snprintf(line, sizeof line, "There are bad blocks before Image 1 on the device on DUT%d \n", shown);
    } else if (a > m_Img1PadBlocks) {
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks in Image 1 on the device need:%d blocks of padding on DUT%d \n",
                    (int)a, shown);
    } else if (b > m_Img2PadBlocks) {
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks in Image 2 on the device need:%d blocks of padding on DUT%d \n",
                    (int)b, shown);
    }
    if (line[0] && !bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
  }
  if (result) return result;
  MapBlocks();
  return BMPBufferGenerate() ? 1 : 0;
}

void BBMgr_TI_XL_FFX3::MapBlocks() {
  const u32 N = m_dev_blocks;
  const u32 S1 = m_Img1StartBlock, S2 = m_Img2StartBlock, F = m_FSStartBlock;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_pBlockMap[s];
    u32 p = 0;
    auto next_good = [&]() {
      while (p < N && bbcommon::IsListed(*this, s, p)) ++p;
      const u32 got = p < N ? p : N - 1;  // only on a socket already failed
      ++p;
      return got;
    };
    for (u32 b = 0; b < S1; ++b) map[b] = next_good();
    p = S1;
    for (u32 b = S1; b < S1 + m_Img1Blocks; ++b) map[b] = next_good();
    for (u32 b = S1 + m_Img1Blocks; b < S2; ++b) map[b] = 0;
    p = S2;
    for (u32 b = S2; b < S2 + m_Img2Blocks; ++b) map[b] = next_good();
    for (u32 b = S2 + m_Img2Blocks; b < F; ++b) map[b] = 0;
  }
}

bool BBMgr_TI_XL_FFX3::BMPBufferGenerate() {
  const u32 N = m_dev_blocks;
  const u32 main = MainBytes();
  const u32 E = ffx3::MapEntries(main);
  const u32 P = N - m_FSStartBlock;
  const u32 Q = (3 * P) >> 7;
  std::vector<u32> map(E ? E : 1);
  bool result = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    bool overflow = false, exhausted = false;
    m_BMPPhyBlock[s] = ffx3::CompactMap(*this, s, map.data(), E, m_FSStartBlock, m_LastBlock, &FsEntry, m_ecc,
                                        m_FSStartBlock, &overflow, &exhausted);
    SocketCountsFail(s, exhausted, overflow, result);
    const ffx3::Fields f = {P - Q, (m_page_size * m_pages_per_block) & 0xFFFF, true, Q};
    for (u32 c = 0; c < 2; ++c) {
      ffx3::WritePage(m_ecc, m_pBMPBuf[s][c], m_BMPBufSize, main, f, map.data(), E, c);
      BBMgr_SwapEndian(m_pBMPBuf[s][c], m_BMPBufSize, nullptr, 0);
    }
  }
  return result;
}

void BBMgr_TI_XL_FFX3::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (block_num < m_FSStartBlock) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = m_pBlockMap[s][block_num];
    return;
  }
  BBFlashFX3Mgr::BlockNumTranslate(block_num, translated_block_nums);
}
