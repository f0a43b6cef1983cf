#include "BBMgr_HUMAXUBI.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define HUBI_FILE "BBMgr_HUMAX_UBI"

BB_SCHEME_UNIT(BBMgr_HUMAXUBI, "HUMAX UBI Style", 0xFA, "..\\BBMgr_HUMAX_UBI");

BBMgr_HUMAXUBI::BBMgr_HUMAXUBI(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwBlockMap(),
      m_pHeaderPage(),
      m_pBlankPage(nullptr),
      m_layout(),
      blankdatacheck(0),
      currentblocknum(0),
      m_name("BBMgr_HUMAXUBI") {}

BBMgr_HUMAXUBI::~BBMgr_HUMAXUBI() {
  dbgprintf("%s: dtor\n", m_name);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s] && m_api_p) m_api_p->MemFree(m_dwBlockMap[s]);
    m_dwBlockMap[s] = nullptr;
  }
  for (u32 i = 0; i < ubi::kEntries; ++i) {
    if (m_pHeaderPage[i] && m_api_p) m_api_p->MemFree(m_pHeaderPage[i]);
    m_pHeaderPage[i] = nullptr;
  }
  if (m_pBlankPage && m_api_p) m_api_p->MemFree(m_pBlankPage);
  m_pBlankPage = nullptr;
}

u8* BBMgr_HUMAXUBI::AllocPage() {
  u8* p = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
  if (!p) Raise(EXC_CONFIG, __LINE__, HUBI_FILE, "Not Enough Available Memory.");
  std::memset(p, 0xFF, m_page_sz_bytes);
  return p;
}

void BBMgr_HUMAXUBI::Initialize() {
  dbgprintf("%s::Initialize\n", m_name);
  BadBlockMgr::Initialize();
  // Header pages are laid out for 2048 + 64 bytes.
  if (m_mainarea_sz_bytes != 2048 || m_spare_sz_bytes != 64)
    Raise(EXC_CONFIG, __LINE__, HUBI_FILE, "Page Size is not supported");
  blankdatacheck = currentblocknum = 0;
  ubi::ReadTable(*this, m_layout, HUBI_FILE, m_pSpill);
  dbgprintf("m_num_partitions = %d\n", (int)m_layout.m_num_partitions);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) {
      m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_img_blocks));
      if (!m_dwBlockMap[s]) Raise(EXC_CONFIG, __LINE__, HUBI_FILE, "Not Enough Available Memory.");
    }
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_img_blocks);
  }
  PrepareHeaders();
  if (!m_pBlankPage) m_pBlankPage = AllocPage();
  dbgprintf(m_pSpill ? "UBI Loading complete\n" : "UBI Loading complite\n");
}

void BBMgr_HUMAXUBI::PrepareHeaders() {
  for (u32 i = 0; i < m_layout.m_used; ++i) {
    if (!m_layout.Ubi(i)) continue;
    u8 seq[4] = {0, 0, 0, 0};
    u8* p = seq;
    m_api_p->ImageBufGet((u64)m_page_sz_bytes * m_pages_per_block * (m_layout.m_table[i].LStart + 1) + 24, &p, 4);
    dbgprintf("UBI[%d]'s img_seq = %02X%02X%02X%02X\n", (int)i, seq[0], seq[1], seq[2], seq[3]);
    if (m_pHeaderPage[i]) continue;
    m_pHeaderPage[i] = AllocPage();
    ubi::BuildHeader(*this, m_pHeaderPage[i], seq);
  }
}

void BBMgr_HUMAXUBI::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_img_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

int BBMgr_HUMAXUBI::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  blankdatacheck = currentblocknum = 0;
  return stop;
}

void BBMgr_HUMAXUBI::MapBlocks() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) ubi::MapSocket(*this, m_layout, s, m_dwBlockMap[s], HUBI_FILE);
}

void BBMgr_HUMAXUBI::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  const bool blank = m_pBlankPage && page_p[0] && std::memcmp(page_p[0], m_pBlankPage, m_page_sz_bytes) == 0;
  u32 i = m_layout.DataEntry(block_num);
  if (i < ubi::kEntries) {
    if (block_num != currentblocknum) blankdatacheck = currentblocknum = 0;
    if (page == 0 && blank && m_pHeaderPage[i]) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pHeaderPage[i];
      blankdatacheck = 1;
      currentblocknum = block_num;
    } else if (blankdatacheck && currentblocknum == block_num) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
    }
    return;
  }
  i = m_layout.BlankEntry(block_num);
  if (i >= ubi::kEntries) return;
  if (page != 0 || !blank || !m_pHeaderPage[i]) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    page_p[s] = m_dwBlockMap[s] && m_dwBlockMap[s][block_num] != 0xFFFFFFFFu ? m_pHeaderPage[i] : nullptr;
}
