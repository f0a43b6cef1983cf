#include "BBFlashFX3Mgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"

BBFlashFX3Mgr::BBFlashFX3Mgr(BB_SCHEME_CTOR_ARGS, const char* file)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_RBAStartBlock(0),
      m_RBABlocks(0),
      m_UBAStartBlock(0),
      m_UBABlocks(0),
      m_BMPBufSize(0),
      m_pBMPBuf(),
      m_pFFPage(nullptr),
      m_BMPPhyBlock(),
      m_ecc(),
      m_file(file) {
  m_ecc.api = api_p;
  m_ecc.file = file;
}

BBFlashFX3Mgr::~BBFlashFX3Mgr() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (int c = 0; c < 2; ++c) {
      delete[] m_pBMPBuf[s][c];
      m_pBMPBuf[s][c] = nullptr;
    }
  delete[] m_pFFPage;
  m_pFFPage = nullptr;
}

bool BBFlashFX3Mgr::ReserveSetUp(u32 least) {
  const u32 N = m_dev_blocks;
  m_BMPBufSize = (m_page_size + m_spare_sz_words) * m_dev_word_size;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (int c = 0; c < 2; ++c) {
      if (!m_pBMPBuf[s][c]) m_pBMPBuf[s][c] = new (std::nothrow) u8[m_BMPBufSize];
      if (!m_pBMPBuf[s][c]) {
        Raise(EXC_CONFIG, __LINE__, m_file, "Malloc is not successful.");
        return false;
      }
      std::memset(m_pBMPBuf[s][c], 0xFF, m_BMPBufSize);
    }
  if (!m_pFFPage) m_pFFPage = new (std::nothrow) u8[m_BMPBufSize];
  if (!m_pFFPage) {
    Raise(EXC_CONFIG, __LINE__, m_file, "Malloc is not successful.");
    return false;
  }
  std::memset(m_pFFPage, 0xFF, m_BMPBufSize);

  const u32 R = m_blk_bad_max;
  m_RBAStartBlock = N - R;
  m_RBABlocks = R;
  m_UBAStartBlock = 0;
  if (m_img_blocks > N) {
    Raise(EXC_CONFIG, __LINE__, m_file, "Image blks exceed device blks");
    return false;
  }
  if (m_UBAStartBlock >= N) {
    Raise(EXC_CONFIG, __LINE__, m_file, "UBA area exceeds device size.");
    return false;
  }
  if ((u64)m_RBAStartBlock + m_RBABlocks > N) {
    Raise(EXC_CONFIG, __LINE__, m_file, "RBA area exceeds device size.");
    return false;
  }
  if (m_RBAStartBlock <= m_UBAStartBlock && (u64)m_UBAStartBlock <= (u64)m_RBAStartBlock + m_RBABlocks) {
    Raise(EXC_CONFIG, __LINE__, m_file, "UBA start block is in RBA area.");
    return false;
  }
  // Room for the two map blocks (and, with a searched pair, one more).
  if (R < least) {
    Raise(EXC_CONFIG, __LINE__, m_file, "RBA area too small for the map blocks.");
    return false;
  }
  return true;
}

void BBFlashFX3Mgr::UserBlocksSet() {
  // An image shorter than the reserve leaves no user blocks (never a wrapped count).
  const u32 take = m_UBAStartBlock < m_RBAStartBlock ? m_RBABlocks + m_UBAStartBlock : m_UBAStartBlock;
  m_UBABlocks = m_img_blocks > take ? m_img_blocks - take : 0;
}

u32 BBFlashFX3Mgr::GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 block = m_UBABlocks + (index ? 1 : 0);
  BlockNumTranslate(block, translated_block_nums);
  return block;
}

u16* BBFlashFX3Mgr::FlashFXMarkTableNew(u32 line) {
  // Nine words, the last two never read; the low bytes of spare words 0 and 2,
  // each read on its own.
  u16* table = bbcommon::MarkTableNew(*this, 7, line, m_file, 9 * sizeof(u16));
  if (table) table[0] = table[2] = bbcommon::OwnMarkCode(3);
  return table;
}

bool BBFlashFX3Mgr::SocketCountsFail(int s, bool exhausted, bool overflow, bool& refused) {
  const u32 n = m_bb_listed[s];
  const u32 main = MainBytes();
  bool failed = false;
  char line[96];
  // Two reserve blocks hold the map pages.
  if (n > m_blk_bad_max || (u64)n + 2 > m_RBABlocks || exhausted) {
    std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n", (int)n, s + 1);
    failed = true;
    if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
  }
  if ((n > 118 && main == 512) || (n > 502 && main == 2048) || (n > 1014 && main == 4096) || overflow) {
    std::snprintf(line, sizeof line, "Map table is too small for %d blocks on DUT%d \n", (int)n, s + 1);
    failed = true;
    if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
  }
  return failed;
}

u32 BBFlashFX3Mgr::BlockSizeCode() const {
  const u32 bytes = m_page_size * m_pages_per_block * m_dev_word_size;
  for (u32 code = 15; code <= 21; ++code)
    if (bytes == (1u << code)) return code;
  return bytes & 0xFFFF;
}

u32 BBFlashFX3Mgr::NumBlocksProgGet() { return m_UBABlocks + 2; }

u32 BBFlashFX3Mgr::NumBlocksReadGet() { return m_UBABlocks; }

u32 BBFlashFX3Mgr::NumWordsProgPerPageGet(u32 block, u32) {
  return (m_prog_spare || block >= m_UBABlocks) ? m_page_size + m_spare_sz_words : m_page_size;
}

u32 BBFlashFX3Mgr::NumWordsReadPerPageGet(u32, u32) {
  return m_prog_spare ? m_page_size + m_spare_sz_words : m_page_size;
}

int BBFlashFX3Mgr::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  return BMPBufferGenerate() ? 1 : 0;
}

void BBFlashFX3Mgr::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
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

void BBFlashFX3Mgr::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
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
    Raise(EXC_ASSERT, __LINE__, m_file, "assert failed: bmp_copy<2 && bmp_copy>=0");
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pBMPBuf[s][bmp_copy];
}
