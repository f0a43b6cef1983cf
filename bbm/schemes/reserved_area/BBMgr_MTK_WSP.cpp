#include "BBMgr_MTK_WSP.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "GbbmPages.h"
#include "dbgport.h"

#define WSP_FILE "BBMgr_MTK_WSP"

BB_SCHEME_UNIT(BBMgr_MTK_WSP, "WSP NAND Training", 0x94, "..\\BBMgr_MTK_WSP");

BBMgr_MTK_WSP::BBMgr_MTK_WSP(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_ucBusWidth(bus_width),
      m_usRBAStartNo(0),
      m_usRBABlkAmount(0),
      m_usUBAStartNo(0),
      m_usBitMaskSize(0),
      m_usBBTSize(0),
      m_PageBufSize(0),
      m_usUBABlkAmount(0) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_NextReplBlk[s] = 0;
    m_pBBTBuf[s] = m_pBitMaskBuf[s] = m_pPageBuf[s] = nullptr;
    m_TableBlk[s][0] = m_TableBlk[s][1] = 0;
  }
  dbgprintf("BBMgr_MTK_WSP::ctor\n");
}

BBMgr_MTK_WSP::~BBMgr_MTK_WSP() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pBBTBuf[s];
    delete[] m_pBitMaskBuf[s];
    delete[] m_pPageBuf[s];
    m_pBBTBuf[s] = m_pBitMaskBuf[s] = m_pPageBuf[s] = nullptr;
  }
  dbgprintf("BBMgr_MTK_WSP: dtor\n");
}

void BBMgr_MTK_WSP::Fail(const char* message) const { Raise(EXC_CONFIG, __LINE__, WSP_FILE, message); }

u8* BBMgr_MTK_WSP::NewBuf(u32 bytes) {
  u8* p = new (std::nothrow) u8[bytes ? bytes : 1];
  if (!p) Fail("Not Enough Available Memory.");
  std::memset(p, 0xFF, bytes ? bytes : 1);
  return p;
}

void BBMgr_MTK_WSP::Initialize() {
  SFValueGetPrivate("Bad Block Table Size", &m_usBBTSize, __LINE__, WSP_FILE);
  SFValueGetPrivate("Bit Mask Table Size", &m_usBitMaskSize, __LINE__, WSP_FILE);
  dbgprintf("m_usBBTSize = %d\n", (int)m_usBBTSize);
  dbgprintf("m_usBitMaskSize = %d\n", (int)m_usBitMaskSize);
  const u32 N = m_dev_blocks;
  // The reserve must leave a user area; R would wrap otherwise.
  if ((u64)m_usBBTSize + 2 >= N) Fail("RBA area exceeds device size.");
  m_usRBABlkAmount = m_usBBTSize + 2;
  m_usRBAStartNo = N - m_usRBABlkAmount;
  m_usUBAStartNo = 0;
  m_blk_bad_max = m_usBBTSize;
  BadBlockMgr::Initialize();

  m_PageBufSize = (m_page_size + m_spare_sz_words) * m_dev_word_size;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBBTBuf[s]) m_pBBTBuf[s] = NewBuf(m_usBBTSize);
    if (!m_pBitMaskBuf[s]) m_pBitMaskBuf[s] = NewBuf(m_usBitMaskSize);
    if (!m_pPageBuf[s]) m_pPageBuf[s] = NewBuf(m_PageBufSize);
  }

  const u32 R = m_usRBAStartNo, C = m_usRBABlkAmount;
  if (m_img_blocks > N) Fail("Image blks exceed device blks");
  if (R + C > N) Fail("RBA area exceeds device size.");
  if (R + C != N) Fail("RBA area is not at the end of the device");
  if (R == 0) Fail("UBA start block is in RBA area.");
  // One bit for every user block.
  if (8ull * m_usBitMaskSize < R) Fail("Bit Mask Table Size too small for the user area.");
  // A shorter image would make the image block count wrap.
  if (m_img_blocks < C) Fail("Image blks below RBA size");
  m_usUBABlkAmount = m_img_blocks - C;

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_TableBlk[s][0] = N - 1;
    m_TableBlk[s][1] = N - 2;
    m_NextReplBlk[s] = R;
  }
  for (u32 b = R; b + 2 < N; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableSet(1, N - 2, true);
  m_api_p->BlockEnableSet(1, N - 1, true);
  m_api_p->BlockEnableUpdate();
}

u32 BBMgr_MTK_WSP::NumWordsProgPerPageGet(u32 block, u32 page) {
  (void)page;
  return gbbm::WordsProgPerPage(*this, block, m_usUBABlkAmount);
}

u32 BBMgr_MTK_WSP::NumWordsReadPerPageGet(u32 block, u32 page) {
  (void)block, (void)page;
  return gbbm::WordsReadPerPage(*this);
}

void BBMgr_MTK_WSP::BlockNumTranslate(u32 block_num, u32 out[MAX_SOCKET_NUM]) {
  const u32 N = m_dev_blocks;
  if (block_num >= N) {
    Raise(EXC_BLOCK_RANGE, __LINE__, WSP_FILE, nullptr);
    return;
  }
  if (block_num + 2 >= N) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) out[s] = m_TableBlk[s][block_num == N - 1 ? 0 : 1];
    return;
  }
  // Image blocks through their replacements; the unused reserve blocks as themselves.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    out[s] = block_num;
    if (block_num >= m_usUBABlkAmount) continue;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      if (m_bb_list[s][i].dwBlock == block_num) {
        out[s] = m_bb_list[s][i].dwExtra;
        break;
      }
    }
    if (out[s] >= N) Fail("effective block number exceeds device size");
  }
}

int BBMgr_MTK_WSP::BadBlocksReadNotify() {
  m_reported = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_bb_listed[s] > m_blk_bad_max) m_reported |= 1u << s;
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  return CalculateReplacementBlks();
}

int BBMgr_MTK_WSP::CalculateReplacementBlks() {
  int result = 0;
  const u32 N = m_dev_blocks, R = m_usRBAStartNo;
  char line[96];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (gbbm::ReserveTooSmall(*this, s, result)) continue;
    std::memset(m_pBitMaskBuf[s], 0xFF, m_usBitMaskSize);
    u32 t0 = N - 1;
    while (t0 > R && bbcommon::IsListed(*this, s, t0)) --t0;
    u32 t1 = t0 - 1;
    while (t1 > R && bbcommon::IsListed(*this, s, t1)) --t1;
    m_TableBlk[s][0] = t0;
    m_TableBlk[s][1] = t1;
    u32 up = R, below = 0;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      BadBlkTable& e = m_bb_list[s][i];
      if (e.dwBlock >= R) {
        e.dwExtra = e.dwBlock;
        continue;
      }
      ++below;
      while (up < N && bbcommon::IsListed(*this, s, up)) ++up;
      // Blocks beyond the table have no bit.
      if (e.dwBlock / 8 < m_usBitMaskSize) m_pBitMaskBuf[s][e.dwBlock / 8] &= (u8)~(1u << (e.dwBlock % 8));
      e.dwExtra = up;
      ++up;
    }
    m_NextReplBlk[s] = up;
    // Two bytes a bad block below R: the table holds half its size in entries
    // (a socket the base failed for its count is not reported again).
    if (up - 1 >= t1 || (below > m_usBBTSize / 2 && !(m_reported & (1u << s)))) {
      std::snprintf(line, sizeof line, "Bad block Table overflow : %d bad blocks on DUT%d \n", (int)m_bb_listed[s],
                    s + 1);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
      continue;
    }
    std::memset(m_pBBTBuf[s], 0xFF, m_usBBTSize);
    u32 at = 0;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b >= R) continue;
      if (at + 2 > m_usBBTSize) break;  // only on a socket already failed
      le16_put(m_pBBTBuf[s] + at, (u16)b);
      at += 2;
    }
  }
  return result;
}

void BBMgr_MTK_WSP::UpdateECCLargeBlk(u8* page, u8* spare) {
  const u32 chunks = m_mainarea_sz_bytes / 256 < 8 ? m_mainarea_sz_bytes / 256 : 8;
  for (u32 c = 0; c < chunks; ++c) {
    const u32 at = 8 + 16 * (c / 2) + 4 * (c % 2);
    if (at + 4 > m_spare_sz_bytes) break;
    u32 e1 = 0, e2 = 0;
    for (u32 j = 0; j <= 10; ++j) {
      e1 |= (u32)(calculate_ecc1(page + 256 * c, 1u << j) & 1) << j;
      e2 |= (u32)(calculate_ecc2(page + 256 * c, 1u << j) & 1) << j;
    }
    spare[at] = (u8)e1;
    spare[at + 1] = (u8)(e1 >> 8);
    spare[at + 2] = (u8)e2;
    spare[at + 3] = (u8)(e2 >> 8);
  }
}

void BBMgr_MTK_WSP::PatchPage(int s, u32 page, u8* p) const {
  const u32 main = m_mainarea_sz_bytes;
  const u32 half = main / 2;
  if (page == 0) {
    le16_put(p + 12, (u16)m_NextReplBlk[s]);
  } else if (page == 3) {
    std::memcpy(p, m_pBitMaskBuf[s], m_usBitMaskSize < main ? m_usBitMaskSize : main);
  } else {
    const u32 from = (page - 4) * half;
    const u32 n = m_usBBTSize - from < half ? m_usBBTSize - from : half;
    std::memcpy(p, m_pBBTBuf[s] + from, n);
  }
}

void BBMgr_MTK_WSP::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req) {
  const u32 N = m_dev_blocks;
  if (block_num >= N || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, WSP_FILE, nullptr);
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num + 2 < N) return;
  const u32 half = m_mainarea_sz_bytes / 2;
  const u32 table_pages = half ? (m_usBBTSize + half - 1) / half : 0;
  const bool table_page = page >= 4 && page < 4 + table_pages;
  if (page != 0 && page != 3 && !table_page) return;
  if (page == 3) dbgprintf("Make BitMaskTable : blk = %d, page = %d\n", (int)block_num, (int)page);
  if (table_page) dbgprintf("Make BadBlkTable : blk = %d, page = %d\n", (int)block_num, (int)page);
  const u8* image = page_p[0];
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pPageBuf[s];
    std::memcpy(p, image, m_PageBufSize);
    const bool wide = m_dev_word_size == 2;
    if (wide) BBMgr_SwapEndian(p, m_PageBufSize, nullptr, 16);
    PatchPage(s, page, p);
    if (m_page_size > 512) UpdateECCLargeBlk(p, p + m_mainarea_sz_bytes);
    if (wide) BBMgr_SwapEndian(p, m_PageBufSize, nullptr, 16);
    page_p[s] = p;
  }
}
