#include "BBMgr_Motorola_NAND.h"

#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "..\\BBMgr_Motorola_NAND"

BB_SCHEME_UNIT(BBMgr_Motorola_NAND, "Motorola NAND", 0xae, "..\\BBMgr_Motorola_NAND");

const char* const BBMgr_Motorola_NAND::NFI_MARKER = "fN0i";
const char* const BBMgr_Motorola_NAND::BBT0_MARKER = "bB0t";
const char* const BBMgr_Motorola_NAND::BBT1_MARKER = "t1Bb";
const char* const BBMgr_Motorola_NAND::BBM0_MARKER = "bB0m";
const char* const BBMgr_Motorola_NAND::BBM1_MARKER = "m1Bb";

namespace {
const u32 kMarkEntries = 64;
bool Listed(const BadBlockMgr& m, int s, u32 b) {
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (m.m_bb_list[s][i].dwBlock == b) return true;
  return false;
}
}  // namespace

BBMgr_Motorola_NAND::BBMgr_Motorola_NAND(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_pBlankPage(nullptr),
      m_dwBBTPages(0),
      m_pBBT(),
      m_pBBM(),
      m_usMarkerLen(4),
      m_dwLastDataBlock(dev_blocks - max_bad_blocks - 1),
      m_pSpecialBBmark(nullptr) {}

BBMgr_Motorola_NAND::~BBMgr_Motorola_NAND() {
  delete[] m_pBlankPage;
  m_pBlankPage = nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pBBT[s];
    delete[] m_pBBM[s];
    m_pBBT[s] = m_pBBM[s] = nullptr;
  }
  if (m_pSpecialBBmark && m_api_p) m_api_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

u32 BBMgr_Motorola_NAND::BbmPages() const {
  const u32 w = MainBytes();
  u32 pages = w ? 2 * m_dev_blocks / w : 0;
  if (pages < 1024 && m_page_size > 512) ++pages;
  return pages;
}

u32 BBMgr_Motorola_NAND::FirstTableBlock() const { return HasTables() ? m_img_blocks - m_blk_bad_max - 5 : 0; }

bool BBMgr_Motorola_NAND::HasTables() const { return m_img_blocks >= (u64)m_blk_bad_max + 5; }

void BBMgr_Motorola_NAND::Initialize() {
  BadBlockMgr::Initialize();
  const u32 w = MainBytes();
  m_dwBBTPages = w ? (m_dev_blocks + 4 * w - 1) / (4 * w) : 0;
  if (!m_pBlankPage) m_pBlankPage = new (std::nothrow) u8[m_page_sz_bytes];
  if (!m_pBlankPage) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Unable to allocate Blank Page memory");
  std::memset(m_pBlankPage, 0xFF, m_page_sz_bytes);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBBM[s]) m_pBBM[s] = new (std::nothrow) u8[(size_t)BbmPages() * m_page_sz_bytes + 1];
    if (!m_pBBM[s]) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Unable to allocate BBM table memory");
    if (!m_pBBT[s]) m_pBBT[s] = new (std::nothrow) u8[(size_t)m_dwBBTPages * m_page_sz_bytes + 1];
    if (!m_pBBT[s]) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Unable to allocate BBT table memory");
    std::memset(m_pBBM[s], 0xFF, (size_t)BbmPages() * m_page_sz_bytes);
    std::memset(m_pBBT[s], 0xFF, (size_t)m_dwBBTPages * m_page_sz_bytes);
  }
  if (m_img_blocks > m_dev_blocks) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Image blks exceed device blks");
  if (!m_pSpecialBBmark) {
    m_pSpecialBBmark = static_cast<u16*>(m_api_p->MemAlloc(kMarkEntries * 2));
    if (!m_pSpecialBBmark) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Not Enough Available Memory.");
    u32 valid = 0, offset = 0, masks = 0;
    m_api_p->SFValueGet("Special BB Mark Valid", &valid);
    m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
    m_api_p->SFValueGet("Bad Block Mark Masks", &masks);
    u16 code = 1;
    u32 small = 256;
    if (m_dev_word_size == 1) {
      code = 3;
      small = 512;
    } else if (valid && masks == 1) {
      code = 3;
    } else if (valid && masks == 2) {
      code = 5;
    }
    // Each named word reads a mark on its own.
    code = bbcommon::OwnMarkCode(code);
    for (u32 i = 0; i < kMarkEntries; ++i) m_pSpecialBBmark[i] = 0;
    m_pSpecialBBmark[0] = code;
    if (m_page_size == small) m_pSpecialBBmark[5] = code;
    // An offset on the end code's word or beyond has no word of its own.
    if (valid && offset < kMarkEntries - 1) m_pSpecialBBmark[offset] = code;
    m_pSpecialBBmark[kMarkEntries - 1] = 15;
  }
}

void BBMgr_Motorola_NAND::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 first = FirstTableBlock();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 r = block_num;
    if (HasTables() && block_num >= first && block_num < first + 5) {
      // The (a - first + 1)-th good block from the device's top down.
      u32 need = block_num - first + 1, b = m_dev_blocks;
      while (need && b > 0) {
        --b;
        if (!Listed(*this, s, b)) --need;
      }
      r = b;
    } else if (block_num >= first + (HasTables() ? 5 : 0) && HasTables()) {
      // Past the tables a smaller image has no place to go.
      Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
    } else {
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        if (m_bb_list[s][i].dwBlock == block_num) {
          r = m_bb_list[s][i].dwExtra;
          break;
        }
      }
    }
    translated_block_nums[s] = r;
  }
}

u32 BBMgr_Motorola_NAND::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgr_Motorola_NAND::SpareCode(u8* page) const {
  const u32 w = MainBytes();
  u8* spare = page + w;
  const u32 sectors = w / 512;
  if (m_dev_word_size == 1) {
    for (u32 j = 0; j < sectors && 43 + 3 * j <= m_spare_sz_bytes; ++j) ECC_Hamming_3BYTE(page + 512 * j, spare + 40 + 3 * j, 1);
    return;
  }
  // Pairs of sectors; an odd last sector has no pair and no code.
  for (u32 p = 0; 2 * p + 1 < sectors && 46 + 6 * p <= m_spare_sz_bytes; ++p) {
    u8 a[3], b[3];
    ECC_Hamming_3BYTE(page + 1024 * p, a, 2);
    ECC_Hamming_3BYTE(page + 1024 * p + 512, b, 2);
    u8* o = spare + 40 + 6 * p;
    o[0] = a[1], o[1] = a[0], o[2] = b[0], o[3] = a[2], o[4] = b[2], o[5] = b[1];
  }
}

void BBMgr_Motorola_NAND::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                      ImagePageInfo& req) {
  const u32 first = FirstTableBlock();
  if (!HasTables() || block_num < first || block_num >= first + 5) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  if (page >= m_pages_per_block) Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
  mode = DATA_MODE_PER_SOCKET;
  const bool bbm = block_num >= first + 3;
  const u32 pages = bbm ? BbmPages() : m_dwBBTPages;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (page >= pages) {
      page_p[s] = m_pBlankPage;
      continue;
    }
    u8* p = (bbm ? m_pBBM[s] : m_pBBT[s]) + (size_t)page * m_page_sz_bytes;
    if (MainBytes() >= 512) SpareCode(p);
    if (page == 0) InsertTableMarker(block_num, p);
    page_p[s] = p;
  }
}

int BBMgr_Motorola_NAND::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (!result) {
    if (HasTables())
      for (u32 b = FirstTableBlock(); b < FirstTableBlock() + 5; ++b) m_api_p->BlockEnableSet(1, b, true);
    for (u32 b = m_dev_blocks - m_blk_bad_max; b < m_dev_blocks; ++b) {
      m_api_p->BlockEnableSet(0, b, true);
      m_api_p->BlockEnableSet(1, b, false);
    }
    MapTableGenerate();
  }
  m_api_p->BlockEnableUpdate();
  return result;
}

void BBMgr_Motorola_NAND::MapTableGenerate() {
  if (m_dev_blocks > 8192) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "BBM table is larger than one block");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_pBBM[s], 0xFF, (size_t)BbmPages() * m_page_sz_bytes);
    std::memset(m_pBBT[s], 0xFF, (size_t)m_dwBBTPages * m_page_sz_bytes);
    for (u32 j = 0; j < m_bb_listed[s]; ++j) {
      BadBlkTable& e = m_bb_list[s][j];
      UPDATE_BBT(e.dwBlock, m_pBBT[s]);
      e.dwExtra = e.dwBlock;
      if ((u64)e.dwBlock + m_blk_bad_max + 6 <= m_dev_blocks) {
        e.dwExtra = FindReplacement(e.dwBlock, j, s);
        UPDATE_BBM(e.dwBlock, m_pBBM[s], e.dwExtra);
      }
    }
  }
}

u32 BBMgr_Motorola_NAND::FindReplacement(u32 block, u32 index, int socket) {
  (void)block;
  u32 need = index + 1, b = m_dev_blocks - m_blk_bad_max - 5;
  for (; b < m_dev_blocks; ++b) {
    if (Listed(*this, socket, b)) continue;
    if (--need == 0) return b;
  }
  return b;
}

void BBMgr_Motorola_NAND::UPDATE_BBT(u32 block, u8* bbt) {
  const u32 w = MainBytes();
  u32 byte, shift;
  if (m_dev_word_size == 1) {
    byte = block / 4;
    shift = 2 * (block % 4);
  } else {
    // Word block / 8, high byte first: the low byte holds blocks 8k .. 8k + 3.
    const u32 bit = 2 * (block % 8);
    byte = 2 * (block / 8) + (bit < 8 ? 1 : 0);
    shift = bit % 8;
  }
  const u32 page = byte / w;
  if (page >= m_dwBBTPages) return;
  bbt[(size_t)page * m_page_sz_bytes + byte % w] &= (u8)~(3u << shift);
}

void BBMgr_Motorola_NAND::UPDATE_BBM(u32 block, u8* bbm, u32 replacement) {
  const u32 w = MainBytes();
  const u32 page = block / (w / 2);
  if (page >= BbmPages()) return;
  u8* p = bbm + (size_t)page * m_page_sz_bytes + (2 * block) % w;
  const u16 v = (u16)(replacement - (m_dev_blocks - m_blk_bad_max - 5));
  if (m_dev_word_size == 1)
    le16_put(p, v);
  else
    be16_put(p, v);
}

void BBMgr_Motorola_NAND::InsertTableMarker(u32 logical_block, u8* page) {
  static const char* const markers[5] = {NFI_MARKER, BBT0_MARKER, BBT1_MARKER, BBM0_MARKER, BBM1_MARKER};
  const u32 i = logical_block - FirstTableBlock();
  if (i >= 5) return;
  page[MainBytes() + 1] = 0x00;
  std::memcpy(page + m_page_sz_bytes - m_usMarkerLen, markers[i], m_usMarkerLen);
}
