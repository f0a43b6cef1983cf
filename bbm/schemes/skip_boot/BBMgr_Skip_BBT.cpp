#include "BBMgr_Skip_BBT.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_BBT"

BB_SCHEME_UNIT(BBMgr_Skip_BBT, "Skip BBT", 0xf7, "..\\BBMgr_Skip_BBT");

namespace {
const u32 kPageSlack = 100;
}

BBMgr_Skip_BBT::BBMgr_Skip_BBT(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS), m_wSpecialEnd(0), m_pBlockMap16(), m_pPageBuf(), m_dwMapEntries(0) {}

BBMgr_Skip_BBT::~BBMgr_Skip_BBT() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p && m_pBlockMap16[s]) m_api_p->MemFree(m_pBlockMap16[s]);
    if (m_api_p && m_pPageBuf[s]) m_api_p->MemFree(m_pPageBuf[s]);
    m_pBlockMap16[s] = nullptr;
    m_pPageBuf[s] = nullptr;
  }
  dbgprintf("BBMgr_Skip: dtor\n");
}

void BBMgr_Skip_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_dwMapEntries = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  u32 end = m_dev_blocks;
  m_api_p->SFValueGet("Special partition end block", &end);
  // The block number is kept in 16 bits; a larger one would wrap to a low block.
  if (end > 0xFFFFu) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Special partition end block exceeds 65535.");
    return;
  }
  m_wSpecialEnd = (u16)end;
  for (u32 b = m_wSpecialEnd; b < m_dev_blocks; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableSet(1, 0, true);
  m_api_p->BlockEnableUpdate();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBlockMap16[s]) {
      m_pBlockMap16[s] = static_cast<u16*>(m_api_p->MemAlloc(m_dwMapEntries * 2 + 2));
      if (!m_pBlockMap16[s]) break;
      std::memset(m_pBlockMap16[s], 0xFF, m_dwMapEntries * 2 + 2);
    }
    if (!m_pPageBuf[s]) {
      m_pPageBuf[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_bytes + kPageSlack));
      if (!m_pPageBuf[s]) break;
      std::memset(m_pPageBuf[s], 0xFF, m_page_bytes + kPageSlack);
    }
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_pBlockMap16[s] || !m_pPageBuf[s]) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
      return;
    }
}

u32 BBMgr_Skip_BBT::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_BBT::BuildMapPage(int s, u32 page) {
  u8* buf = m_pPageBuf[s];
  std::memset(buf, 0xFF, m_page_bytes);
  const u32 per_page = m_mainarea_sz_bytes / 2;
  const u32 c = m_dwMapEntries;
  const u32 h = m_bb_listed[s];
  // The socket's last h entries have no block behind them.
  const u32 valid = h < c ? c - h : 0;
  for (u32 n = 0; n < per_page; ++n) {
    const u64 i = (u64)page * per_page + n;
    if (i >= c) break;
    const u16 v = i < valid ? m_pBlockMap16[s][i] : 0xFFFF;
    buf[2 * n] = (u8)(v >> 8);
    buf[2 * n + 1] = (u8)v;
  }
}

void BBMgr_Skip_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num != 0) return;
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    BuildMapPage(s, page);
    page_p[s] = m_pPageBuf[s];
  }
}

int BBMgr_Skip_BBT::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  for (u32 i = 0; i < m_dwMapEntries; ++i) {
    u32 t[MAX_SOCKET_NUM];
    BBMgr_Skip::BlockNumTranslate(i, t);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_pBlockMap16[s][i] = (u16)t[s];
  }
  return r;
}
