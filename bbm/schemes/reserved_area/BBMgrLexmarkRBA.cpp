#include "BBMgrLexmarkRBA.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Lexmark_RBA"

BB_SCHEME_UNIT(BBMgrLexmarkRBA, "Lexmark RBA style", 0xde, "..\\BBMgr_Lexmark_RBA");

namespace {
const u32 kHeaderAt[6] = {68, 72, 76, 104, 108, 132};
const u32 kEntriesAt = 176;
const u32 kReadEntries = 64;
}  // namespace

BBMgrLexmarkRBA::BBMgrLexmarkRBA(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwReservedNum(max_bad_blocks),
      m_dwReservedNext(dev_blocks),
      m_dwDataSwapMode(2),
      m_pBBTablePage(),
      m_pdwReplBlk(),
      m_dwManufactoryID(0),
      m_dwDeviceID(0),
      m_dwTableOffset(0),
      m_dwTableRead{-1, -1, -1, -1},
      m_BadBlockInfo_p(nullptr),
      m_pOutPage(),
      m_iMaxErrBitsPerBlock(-1),
      m_iNoErrBitsStart(0),
      m_iNoErrBitsNum(0),
      m_bBlankRecord(),
      m_bMarkScan(false) {
  dbgprintf("BBMgrLexmarkRBA: ctor\n");
}

BBMgrLexmarkRBA::~BBMgrLexmarkRBA() {
  dbgprintf("BBMgrLexmarkRBA: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p) {
      if (m_pdwReplBlk[s]) m_api_p->MemFree(m_pdwReplBlk[s]);
      if (m_pBBTablePage[s]) m_api_p->MemFree(m_pBBTablePage[s]);
      if (m_pOutPage[s]) m_api_p->MemFree(m_pOutPage[s]);
    }
    m_pdwReplBlk[s] = nullptr;
    m_pBBTablePage[s] = nullptr;
    m_pOutPage[s] = nullptr;
  }
  if (m_BadBlockInfo_p && m_api_p) m_api_p->MemFree(m_BadBlockInfo_p);
  m_BadBlockInfo_p = nullptr;
}

u32 BBMgrLexmarkRBA::RecordPage() const {
  if (m_mainarea_sz_bytes == 512) return 30;
  if (m_mainarea_sz_bytes == 2048) return 63;
  return 0;
}

void BBMgrLexmarkRBA::Initialize() {
  BadBlockMgr::Initialize();
  m_dwManufactoryID = 255;
  if (!m_api_p->SFValueGet("Lex: Manufactory ID", &m_dwManufactoryID))
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Missed Special Feature 'Lex: Manufactory ID'");
  m_dwDeviceID = 255;
  if (!m_api_p->SFValueGet("Lex: Device ID", &m_dwDeviceID))
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Missed Special Feature 'Lex: Device ID'");
  m_dwReservedNum = m_blk_bad_max;
  if (!m_api_p->SFValueGet("Lex: Number of Reserved blocks", &m_dwReservedNum))
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Missed Special Feature 'Lex: Number of Reserved blocks'");
  if (m_dwReservedNum > m_dev_blocks)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "the value of 'Lex: Number of Reserved blocks' is over range!");
  u32 v = 0;
  if (m_api_p->SFValueGet("Lex: Next Block of Reserved Area", &v)) m_dwReservedNext = v;
  if (m_api_p->SFValueGet("Lex: Data Swap Mode", &v)) m_dwDataSwapMode = v;

  char msg[200];
  m_iMaxErrBitsPerBlock = -1;
  if (m_api_p->SFValueGet("Max Error Bits Per Block", &v)) m_iMaxErrBitsPerBlock = (s32)v;
  int len = std::snprintf(msg, sizeof msg, "Only #%d error-bits allowed at maximum per block\n", (int)m_iMaxErrBitsPerBlock);
  MgrLogMsg(msg, len);
  m_iNoErrBitsStart = 0;
  if (m_api_p->SFValueGet("No Error Bits Area: Start Block", &v)) m_iNoErrBitsStart = (s32)v;
  m_iNoErrBitsNum = 0;
  if (m_api_p->SFValueGet("No Error Bits Area: Num Blocks", &v)) m_iNoErrBitsNum = (s32)v;
  len = std::snprintf(msg, sizeof msg, "#%d Block(s) from #%d DO NOT allow error-bits\n", (int)m_iNoErrBitsNum,
                      (int)m_iNoErrBitsStart);
  MgrLogMsg(msg, len);

  m_dwTableOffset = m_mainarea_sz_bytes == 512 ? 15360 : m_mainarea_sz_bytes == 2048 ? 130048 : 0;
  // The entries must fit the record buffer and the record page.
  if (RecordPage() != 0) {
    const u64 out_at = m_mainarea_sz_bytes == 2048 ? 1024 : 0;
    if (kEntriesAt + 4ull * m_dwReservedNum > m_page_sz_bytes || out_at + 4ull * m_dwReservedNum > m_page_sz_bytes)
      Raise(EXC_CONFIG, __LINE__, THIS_FILE, "No Enough space for the BB table\n");
  }

  for (u32 b = m_dev_blocks - m_dwReservedNum; b < m_dev_blocks; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pdwReplBlk[s]) m_pdwReplBlk[s] = static_cast<u32*>(m_api_p->MemAlloc(m_dwReservedNum ? 4 * m_dwReservedNum : 4));
    if (!m_pdwReplBlk[s]) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "No Enough memory allocated\n");
    if (!m_pBBTablePage[s]) m_pBBTablePage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_pBBTablePage[s]) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "No Enough memory allocated\n");
    std::memset(m_pBBTablePage[s], 0xFF, m_page_sz_bytes);
    if (!m_pOutPage[s]) m_pOutPage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
  }
  if (!m_BadBlockInfo_p) {
    m_BadBlockInfo_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks ? m_dev_blocks : 1));
    if (!m_BadBlockInfo_p) ExcErrorMsg(EXC_ASSERT, __LINE__, THIS_FILE, "assert failed: m_BadBlockInfo_p");
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  }
}

void BBMgrLexmarkRBA::Put32(u8* p, u32 v) const {
  const u8 b0 = (u8)v, b1 = (u8)(v >> 8), b2 = (u8)(v >> 16), b3 = (u8)(v >> 24);
  if (m_dwDataSwapMode == 2) {
    p[0] = b0, p[1] = b1, p[2] = b2, p[3] = b3;
  } else if (m_dwDataSwapMode == 1) {
    p[0] = b2, p[1] = b3, p[2] = b0, p[3] = b1;
  } else {
    p[0] = b3, p[1] = b2, p[2] = b1, p[3] = b0;
  }
}

void BBMgrLexmarkRBA::PutEntry(u8* p, u32 bad, u32 repl) const {
  if (m_dwDataSwapMode == 2) {
    le16_put(p, (u16)repl);
    le16_put(p + 2, (u16)bad);
  } else if (m_dwDataSwapMode == 1) {
    le16_put(p, (u16)bad);
    le16_put(p + 2, (u16)repl);
  } else {
    be16_put(p, (u16)bad);
    be16_put(p + 2, (u16)repl);
  }
}

int BBMgrLexmarkRBA::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  const u32 r_count = m_dwReservedNum;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m_bb_listed[s];
    BadBlkTable* list = m_bb_list[s];
    if (n > r_count) {
      char msg[120];
      std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", (int)n,
                    SocketNumChange(s + 1), (int)r_count);
      PostLine(msg);
      if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
      // No record: the socket's blocks stay where they are.
      for (u32 j = 0; j < n; ++j) list[j].dwExtra = list[j].dwBlock;
      continue;
    }
    for (u32 j = 0; j < n; ++j) {
      u32 c = 0;
      for (u32 i = 0; i < n; ++i)
        if (list[i].dwBlock <= list[j].dwBlock) ++c;
      m_pdwReplBlk[s][j] = m_dwReservedNext - c;
      list[j].dwExtra = m_pdwReplBlk[s][j];
    }
    u8* t = m_pBBTablePage[s];
    std::memset(t, 0xFF, m_page_sz_bytes);
    const u32 header[6] = {(m_dwManufactoryID & 0xFF) + 256 * (m_dwDeviceID & 0xFF),
                           m_mainarea_sz_words * m_pages_per_block,
                           m_dev_blocks * m_mainarea_sz_words * m_pages_per_block,
                           m_blk_bad_max,
                           m_dwTableOffset,
                           m_mainarea_sz_bytes};
    for (u32 i = 0; i < 6; ++i) Put32(t + kHeaderAt[i], header[i]);
    for (u32 j = 0; j < n && kEntriesAt + 4 * j + 4 <= m_page_sz_bytes; ++j)
      PutEntry(t + kEntriesAt + 4 * j, list[j].dwBlock, m_pdwReplBlk[s][j]);
  }
  return result;
}

void BBMgrLexmarkRBA::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgrLexmarkRBA::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 cur = block_num;
    // A chain longer than the list has come back to a block it visited.
    for (u32 steps = 0;; ++steps) {
      u32 j = 0;
      while (j < m_bb_listed[s] && m_bb_list[s][j].dwBlock != cur) ++j;
      if (j == m_bb_listed[s] || m_bb_list[s][j].dwExtra == cur) break;
      if (steps >= m_bb_listed[s]) Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
      cur = m_bb_list[s][j].dwExtra;
    }
    translated_block_nums[s] = cur;
    if (cur >= m_dev_blocks) Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
  }
}

u32 BBMgrLexmarkRBA::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_dwReservedNum;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgrLexmarkRBA::WriteSlot(const u8* sector, u8* slot) const {
  u8 rev[512];
  for (u32 k = 0; k < 512; k += 4) {
    rev[k] = sector[k + 3];
    rev[k + 1] = sector[k + 2];
    rev[k + 2] = sector[k + 1];
    rev[k + 3] = sector[k];
  }
  u32 code = 0;
  u8 crc = 0;
  GenerateECCandCRC_512(rev, &code, &crc);
  slot[0] = 0x00;
  slot[1] = slot[2] = slot[3] = crc;
  for (u32 i = 0; i < 3; ++i) le32_put(slot + 4 + 4 * i, code);
}

void BBMgrLexmarkRBA::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  if (block_num >= NumBlocksProgGet() || page >= m_pages_per_block)
    Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  const u32 record = RecordPage();
  if (block_num != 0 || record == 0 || (page != 0 && page != record)) return;
  mode = DATA_MODE_PER_SOCKET;
  const u8* image = page_p[0];
  const u32 main = m_mainarea_sz_bytes;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pOutPage[s]) m_pOutPage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_pOutPage[s]) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "No Enough memory allocated\n");
    u8* out = m_pOutPage[s];
    const u8* t = m_pBBTablePage[s];
    std::memcpy(out, image, m_page_sz_bytes);
    u32 sector = 0, slot = 0;
    if (page == 0) {
      std::memcpy(out + 68, t + 68, 12);
      std::memcpy(out + 104, t + 104, 8);
      std::memcpy(out + 132, t + 132, 4);
    } else {
      // All R entry slots: the socket's entries, then blank ones that end the
      // record for the read-back.
      const u32 at = main == 2048 ? 1024 : 0;
      std::memcpy(out + at, t + kEntriesAt, 4 * m_dwReservedNum);
      sector = at;
      slot = main == 2048 ? 32 : 0;
    }
    WriteSlot(out + sector, out + main + slot);
    page_p[s] = out;
  }
}

void BBMgrLexmarkRBA::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  DATA_MODE_E mode;
  u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  BadBlockMgr::PageDataGet(block_num, page, mode, pages, req);
  page_p = pages[0];
}

int BBMgrLexmarkRBA::BB_InitialHandleBBMark() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwTableRead[s] = -1, m_bBlankRecord[s] = false;
  m_bMarkScan = false;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgrLexmarkRBA::BB_TableQueryPage(int index, int& block, int& page) {
  if (index > 0 && index < BB_TableGetNumPages()) {
    block = (index - 1) / 2;
    page = (index - 1) % 2;
    return 1;
  }
  if (index != 0) return 0;
  block = 0;
  if (RecordPage() != 0) page = (int)RecordPage();
  return 1;
}

int BBMgrLexmarkRBA::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  const u16 active = ActiveDUTMaskGet();
  const u32 words = m_page_size + m_spare_sz_words;
  if (index > 0 && index < BB_TableGetNumPages()) {
    // A socket without a record: its factory mark, spare word 0 of pages 0 and 1.
    const u32 block = (u32)(index - 1) / 2;
    const u16 erased = m_dev_word_size == 2 ? 0xFFFF : 0xFF;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!(active & (1u << s)) || !page_bufs[s] || !m_bBlankRecord[s]) continue;
      if ((page_bufs[s][m_page_size] & erased) != erased) m_BadBlockInfo_p[block] |= (u8)(1u << s);
      if (index + 1 == BB_TableGetNumPages()) m_dwTableRead[s] = 0;
    }
    return 1;
  }
  if (index != 0) return 0;
  const u32 e = m_mainarea_sz_bytes == 2048 ? 1024 : 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !page_bufs[s]) continue;
    // An erased record page is no record: the socket is read as a fresh device.
    bool blank = true;
    for (u32 w = 0; w < words && blank; ++w) blank = (page_bufs[s][w] | (m_dev_word_size == 2 ? 0 : 0xFF00)) == 0xFFFF;
    if (blank) {
      m_bBlankRecord[s] = m_bMarkScan = true;
      continue;
    }
    u8* t = m_pBBTablePage[s];
    std::memset(t, 0xFF, m_page_sz_bytes);
    // Bus words back to the page bytes they were programmed from: high byte
    // first on a 16-bit bus.
    for (u32 w = 0; w < words; ++w) {
      const u16 v = page_bufs[s][w];
      if (m_dev_word_size == 2) {
        t[2 * w] = (u8)(v >> 8);
        t[2 * w + 1] = (u8)v;
      } else {
        t[w] = (u8)v;
      }
    }
    // The record ends after R entries or at the first blank bad-block field.
    for (u32 k = 0; k < kReadEntries && k < m_dwReservedNum && e + 4 * k + 4 <= m_page_sz_bytes; ++k) {
      const u8* p = t + e + 4 * k;
      const u8* bad = m_dwDataSwapMode == 2 ? p + 2 : p;
      if (bad[0] == 0xFF && bad[1] == 0xFF) break;
      const u32 b = m_dwDataSwapMode == 2 || m_dwDataSwapMode == 1 ? le16_get(bad) : be16_get(bad);
      if (b < m_dev_blocks) m_BadBlockInfo_p[b] |= (u8)(1u << s);
    }
    m_dwTableRead[s] = 0;
  }
  return 1;
}

bool BBMgrLexmarkRBA::BB_GetBadBlockInfo(u8* scan) {
  if (!scan || !m_BadBlockInfo_p) return false;
  const u16 active = ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_dwTableRead[s] == -1) return false;
  std::memcpy(scan, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}

u32 BBMgrLexmarkRBA::ErrorBitsAllowedPerSector(int block) {
  if (m_iNoErrBitsStart <= block && (s64)block < (s64)m_iNoErrBitsStart + m_iNoErrBitsNum) return 0;
  return 0xFFFFFFFFu;
}

u32 BBMgrLexmarkRBA::TotallyErrorBitsAllowedInBlock(int block) {
  (void)block;
  return (u32)m_iMaxErrBitsPerBlock;
}
