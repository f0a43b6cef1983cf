#include "BBMgrDatalight_v3MVECC.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "BBFlashFX3Page.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MV_FILE "BBMgr_Datalight_v3_MVECC"

BB_SCHEME_UNIT(BBMgrDatalight_v3MVECC, "FlashFX Pro 3.0 with MarvelECC", 0x8e, "..\\BBMgr_Datalight_v3_MVECC");

namespace {
const u32 kMarkWords = 9;
const u32 kChunk = 512;

u32 Replaces(const ecc::EccHost&, u32 block, u32) { return block | ffx3::kReplaces; }
}  // namespace

BBMgrDatalight_v3MVECC::BBMgrDatalight_v3MVECC(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_RBAStartBlock(0),
      m_RBABlocks(0),
      m_UBAStartBlock(0),
      m_UBABlocks(0),
      m_BMPBufSize(0),
      m_pBMPBuf(),
      m_pFFPage(nullptr),
      m_pSpecialBBmark(nullptr),
      m_LastBlock(dev_blocks - 1),
      m_BMPPhyBlock(),
      m_ecc() {
  m_ecc.api = api_p;
  m_ecc.file = MV_FILE;
}

BBMgrDatalight_v3MVECC::~BBMgrDatalight_v3MVECC() {
  dbgprintf("BBMgrDatalight_v3MVECC: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (int c = 0; c < 2; ++c) {
      delete[] m_pBMPBuf[s][c];
      m_pBMPBuf[s][c] = nullptr;
    }
  delete[] m_pFFPage;
  m_pFFPage = nullptr;
  if (m_pSpecialBBmark && m_api_p) m_api_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

void BBMgrDatalight_v3MVECC::Initialize() {
  const u32 N = m_dev_blocks;
  m_blk_bad_max = (N * 24) >> 10;
  BadBlockMgr::Initialize();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bb_listed[s] = 0;

  m_BMPBufSize = (m_page_size + m_spare_sz_words) * m_dev_word_size;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (int c = 0; c < 2; ++c) {
      if (!m_pBMPBuf[s][c]) m_pBMPBuf[s][c] = new (std::nothrow) u8[m_BMPBufSize];
      if (!m_pBMPBuf[s][c]) {
        Raise(EXC_CONFIG, __LINE__, MV_FILE, "Malloc is not successful.");
        return;
      }
      std::memset(m_pBMPBuf[s][c], 0xFF, m_BMPBufSize);
    }
  if (!m_pFFPage) m_pFFPage = new (std::nothrow) u8[m_BMPBufSize];
  if (!m_pFFPage) {
    Raise(EXC_CONFIG, __LINE__, MV_FILE, "Malloc is not successful.");
    return;
  }
  std::memset(m_pFFPage, 0xFF, m_BMPBufSize);

  const u32 R = m_blk_bad_max;
  m_RBAStartBlock = N - R;
  m_RBABlocks = R;
  m_UBAStartBlock = 0;
  if (m_img_blocks > N) {
    Raise(EXC_CONFIG, __LINE__, MV_FILE, "Image blks exceed device blks");
    return;
  }
  if (m_UBAStartBlock >= N) {
    Raise(EXC_CONFIG, __LINE__, MV_FILE, "UBA area exceeds device size.");
    return;
  }
  if ((u64)m_RBAStartBlock + m_RBABlocks > N) {
    Raise(EXC_CONFIG, __LINE__, MV_FILE, "RBA area exceeds device size.");
    return;
  }
  if (m_RBAStartBlock <= m_UBAStartBlock && (u64)m_UBAStartBlock <= (u64)m_RBAStartBlock + m_RBABlocks) {
    Raise(EXC_CONFIG, __LINE__, MV_FILE, "UBA start block is in RBA area.");
    return;
  }
  // The chunk codes of the map pages must lie in the spare area.
  if ((u64)kCodeAt + 6 * (MainBytes() / kChunk) > SpareBytes()) {
    Raise(EXC_CONFIG, __LINE__, MV_FILE, "Spare area too small for the map page codes.");
    return;
  }

  const u32 take = m_UBAStartBlock < m_RBAStartBlock ? m_RBABlocks + m_UBAStartBlock : m_UBAStartBlock;
  m_UBABlocks = m_img_blocks > take ? m_img_blocks - take : 0;
  m_api_p->BlockEnableSet(1, m_UBABlocks, true);
  m_api_p->BlockEnableSet(1, m_UBABlocks + 1, true);
  m_api_p->BlockEnableUpdate();

  if (!m_pSpecialBBmark && HasSpecialBBmark()) {
    m_pSpecialBBmark = static_cast<u16*>(m_api_p->MemAlloc(kMarkWords * sizeof(u16)));
    if (m_pSpecialBBmark) {
      static const u16 kTable[kMarkWords] = {3, 0, 3, 0, 0, 0, bbcommon::kMarkEnd, 0, 0};
      for (u32 i = 0; i < kMarkWords; ++i) m_pSpecialBBmark[i] = kTable[i];
    }
  }

  const u32 words = m_page_size + (m_prog_spare == 1 ? m_spare_sz_words : 0);
  char line[64];
  std::snprintf(line, sizeof line, "Max user data size = %d bytes",
                (int)(words * m_dev_word_size * m_UBABlocks * m_pages_per_block));
  PostLine(line);
}

u32 BBMgrDatalight_v3MVECC::BlockSizeCode() const {
  const u32 bytes = m_page_size * m_pages_per_block * m_dev_word_size;
  for (u32 code = 15; code <= 21; ++code)
    if (bytes == (1u << code)) return code;
  return bytes & 0xFFFF;
}

u32 BBMgrDatalight_v3MVECC::NumBlocksProgGet() { return m_UBABlocks + 2; }

u32 BBMgrDatalight_v3MVECC::NumBlocksReadGet() { return m_UBABlocks; }

u32 BBMgrDatalight_v3MVECC::NumWordsProgPerPageGet(u32 block, u32) {
  return (m_prog_spare || block >= m_UBABlocks) ? m_page_size + m_spare_sz_words : m_page_size;
}

u32 BBMgrDatalight_v3MVECC::NumWordsReadPerPageGet(u32, u32) {
  return m_prog_spare ? m_page_size + m_spare_sz_words : m_page_size;
}

int BBMgrDatalight_v3MVECC::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  return BMPBufferGenerate() ? 1 : 0;
}

bool BBMgrDatalight_v3MVECC::BMPBufferGenerate() {
  const u32 R = m_blk_bad_max;
  const u32 main = MainBytes();
  const u32 E = ffx3::MapEntries(main);
  std::vector<u32> map(E ? E : 1);
  std::vector<u8> bus(m_BMPBufSize);
  bool result = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_listed[s];
    bool overflow = false, exhausted = false;
    m_BMPPhyBlock[s] =
        ffx3::CompactMap(*this, s, map.data(), E, 0, m_LastBlock, &Replaces, m_ecc, 0, &overflow, &exhausted);
    char line[96];
    if (n > R || (u64)n + 2 > m_RBABlocks || exhausted) {
      std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n", (int)n, s + 1);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = true;
    }
    if ((n > 118 && main == 512) || (n > 502 && main == 2048) || (n > 1014 && main == 4096) || overflow) {
      std::snprintf(line, sizeof line, "Map table is too small for %d blocks on DUT%d \n", (int)n, s + 1);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = true;
    }
    const ffx3::Fields f = {m_RBAStartBlock, BlockSizeCode(), false, m_RBABlocks};
    for (u32 c = 0; c < 2; ++c) {
      u8* page = m_pBMPBuf[s][c];
      ffx3::WritePage(m_ecc, page, m_BMPBufSize, main, f, map.data(), E, c);
      // The codes cover the main area as it goes on the bus.
      std::memcpy(bus.data(), page, m_BMPBufSize);
      BBMgr_SwapEndian(bus.data(), m_BMPBufSize, nullptr, 0);
      for (u32 m = 0; m < main / kChunk; ++m)
        ECC_Monahans_6BYTE(bus.data() + kChunk * m, page + main + kCodeAt + 6 * m, (u8)m_dev_word_size);
      BBMgr_SwapEndian(page, m_BMPBufSize, nullptr, 0);
    }
  }
  return result;
}

void BBMgrDatalight_v3MVECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 e = m_UBABlocks;
  if (block_num == e || block_num == e + 1) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = m_BMPPhyBlock[s] + (block_num - e);
    return;
  }
  u32 p = block_num + m_UBAStartBlock;
  if (m_UBAStartBlock <= m_RBAStartBlock && p >= m_RBAStartBlock) p += m_RBABlocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    translated_block_nums[s] = p;
    for (u32 i = 0; i < m_bb_listed[s]; ++i)
      if (m_bb_list[s][i].dwBlock == p) {
        translated_block_nums[s] = m_bb_list[s][i].dwExtra;
        break;
      }
  }
}

void BBMgrDatalight_v3MVECC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                         ImagePageInfo& req) {
  const u32 e = m_UBABlocks;
  if (block_num < e) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  if (page != 0) {
    mode = DATA_MODE_SINGLE;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pFFPage;
    return;
  }
  const u32 bmp_copy = block_num - e;
  if (bmp_copy >= 2) {
    Raise(EXC_ASSERT, __LINE__, MV_FILE, "assert failed: bmp_copy<2 && bmp_copy>=0");
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pBMPBuf[s][bmp_copy];
}
