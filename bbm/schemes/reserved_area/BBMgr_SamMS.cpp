#include "BBMgr_SamMS.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "..\\BBMgr_SamMS"

BB_SCHEME_UNIT(BBMgr_SamMS, "Samsung Windows CE style", 0x10, "..\\BBMgr_SamMS");

namespace {
bool Listed(const BadBlockMgr& m, int s, u32 b) {
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (m.m_bb_list[s][i].dwBlock == b) return true;
  return false;
}
}  // namespace

BBMgr_SamMS::BBMgr_SamMS(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_stBBFIInfo(),
      m_pImagePage0(nullptr),
      m_pImageNext(nullptr),
      m_pSpareTemplate(nullptr),
      m_dwBBFISize(0),
      m_dwSpareBytes(0) {}

BBMgr_SamMS::~BBMgr_SamMS() {
  dbgprintf("BBMgr_SamMS: dtor\n");
  if (m_api_p) {
    for (BBFIInfo& i : m_stBBFIInfo)
      if (i.pBBFI) m_api_p->MemFree(i.pBBFI);
    if (m_pImagePage0) m_api_p->MemFree(m_pImagePage0);
    if (m_pImageNext) m_api_p->MemFree(m_pImageNext);
    if (m_pSpareTemplate) m_api_p->MemFree(m_pSpareTemplate);
  }
  for (BBFIInfo& i : m_stBBFIInfo) i.pBBFI = nullptr;
  m_pImagePage0 = m_pImageNext = m_pSpareTemplate = nullptr;
}

void BBMgr_SamMS::ImagePageCopy(u64 offset, u8*& buf) {
  const u32 got = m_api_p->ImageBufGet(offset, &buf, m_page_sz_bytes);
  if (got < m_page_sz_bytes) std::memset(buf + got, 0xFF, m_page_sz_bytes - got);
}

void BBMgr_SamMS::Initialize() {
  m_dwSpareBytes = m_spare_sz_words * m_dev_word_size;
  m_dwBBFISize = m_page_sz_bytes * (m_pages_per_block ? m_pages_per_block - 1 : 0);
  auto get = [this](u8*& p, u32 bytes) {
    if (!p) p = static_cast<u8*>(m_api_p->MemAlloc(bytes ? bytes : 1));
    if (!p) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "No Enough memory allocated\n");
  };
  get(m_pImagePage0, m_page_sz_bytes);
  get(m_pImageNext, m_page_sz_bytes);
  get(m_pSpareTemplate, m_dwSpareBytes);
  for (BBFIInfo& i : m_stBBFIInfo) get(i.pBBFI, m_dwBBFISize);
  ImagePageCopy(0, m_pImagePage0);
  std::memcpy(m_pSpareTemplate, m_pImagePage0 + m_page_size * m_dev_word_size, m_dwSpareBytes);
  BadBlockMgr::Initialize();
  // The table block must lie on the device.
  if ((u64)m_blk_bad_max + 2 > m_dev_blocks) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Bad pBFFI");
  // Page 0 of the table block takes image page 0 and every other page the page
  // after it: the image ends at the first page of image block TableLogicalBlock().
  const u64 max = ((u64)TableLogicalBlock() * m_pages_per_block + 1) * m_page_sz_bytes;
  UserDataSizeCheck(max > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)max);
  // The rest of that image block has no place.
  if (m_pages_per_block > 1)
    ImageSpanDeclare(max, (u64)(m_pages_per_block - 1) * m_page_sz_bytes, false);
}

u8* BBMgr_SamMS::GetPointerToBlockInBBFI(u8* table, u32 j) {
  const u64 at = 2 + 2ull * (j + (u64)((j + 1) / m_page_size) * m_spare_sz_words);
  if (at + 2 > m_dwBBFISize) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Bad pBFFI");
  return table + at;
}

void BBMgr_SamMS::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (block_num == TableLogicalBlock()) {
      translated_block_nums[s] = m_stBBFIInfo[s].dwBBFIBlock;
      continue;
    }
    if (block_num >= m_dev_blocks) Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
    const u16 e = le16_get(GetPointerToBlockInBBFI(m_stBBFIInfo[s].pBBFI, block_num));
    translated_block_nums[s] = e == 0xFFFF ? block_num : e;
  }
}

u32 BBMgr_SamMS::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgr_SamMS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                              ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  if (block_num == TableLogicalBlock()) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      page_p[s] = page == 0 ? m_pImagePage0 : m_stBBFIInfo[s].pBBFI + (page - 1) * m_page_sz_bytes;
    return;
  }
  if (page + 1 < m_pages_per_block) {
    BadBlockMgr::PageDataGet(block_num, page + 1, mode, page_p, req);
    return;
  }
  // The last page carries the next block's first image page.
  if (block_num == req.beg_sector + req.num_sectors - 1 || block_num + 1 >= NumBlocksProgGet()) {
    ImagePageCopy((u64)(block_num + 1) * m_pages_per_block * m_page_sz_bytes, m_pImageNext);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pImageNext;
    return;
  }
  BadBlockMgr::PageDataGet(block_num + 1, 0, mode, page_p, req);
}

void BBMgr_SamMS::CodeTablePage(u8* table, u32 q) {
  u8* page = table + q * m_page_sz_bytes;
  if (m_page_size * m_dev_word_size < 512 || m_dwSpareBytes < 11) return;
  make_ecc_512(page);
  std::memcpy(page + m_page_size * m_dev_word_size + 8, ecc_gen, 3);
}

int BBMgr_SamMS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  const u32 n = m_dev_blocks, max = m_blk_bad_max;
  const u32 page_words = m_page_size + m_spare_sz_words;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    BBFIInfo& info = m_stBBFIInfo[s];
    const int d = SocketNumChange(s + 1);
    char msg[64];
    std::snprintf(msg, sizeof msg, "Number of bad blocks exceeds maximum on dut%d", d);
    info.dwBBFIBlock = info.dwBadCnt = info.dwNextRepl = 0;
    std::memset(info.pBBFI, 0xFF, m_dwBBFISize);
    info.dwBBFIBlock = n - 1;
    while (Listed(*this, s, info.dwBBFIBlock) && info.dwBBFIBlock > n - max - 2) {
      ++info.dwBadCnt;
      --info.dwBBFIBlock;
    }
    if (info.dwBadCnt >= max) {
      PostLine(msg);
      if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
      continue;
    }
    bool first_full = false;
    u32 k = info.dwBBFIBlock - 1;
    info.dwNextRepl = k;
    for (u32 j = 0; j < n; ++j) {
      u8* e = GetPointerToBlockInBBFI(info.pBBFI, j);
      if (Listed(*this, s, j)) {
        ++info.dwBadCnt;
        while (Listed(*this, s, k) && info.dwBadCnt <= max) {
          --k;
          ++info.dwBadCnt;
        }
        le16_put(e, (u16)k);
        for (u32 i = 0; i < m_bb_listed[s]; ++i)
          if (m_bb_list[s][i].dwBlock == j) m_bb_list[s][i].dwExtra = k;
        --k;
      } else {
        le16_put(e, 0xFFFF);
      }
      // A full page of entries gets the spare template and the page's code.
      const u32 w = (u32)(e - info.pBBFI) / 2;
      if (w % page_words == m_page_size - 1) {
        const u32 q = w / page_words;
        std::memcpy(info.pBBFI + q * m_page_sz_bytes + m_page_size * m_dev_word_size, m_pSpareTemplate,
                    m_dwSpareBytes);
        CodeTablePage(info.pBBFI, q);
        if (q == 0) first_full = true;
      }
    }
    if (info.dwBadCnt >= max) {
      PostLine(msg);
      if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
    }
    le16_put(info.pBBFI, (u16)info.dwBadCnt);
    // The count changes the first page: its code must cover the final count.
    if (first_full) CodeTablePage(info.pBBFI, 0);
  }
  return result;
}
