#include "BBMgr_Skip_PalmOne.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PALMONE_FILE "BBMgr_Skip_PalmOne"

BB_SCHEME_UNIT(BBMgr_Skip_PalmOne, "Skip PalmOne", 0x27, "..\\BBMgr_Skip_PalmOne");

namespace {
const u32 kStartMagic = 0xBAADFACEu;
const u32 kEndMagic = 0xCAFEDEAFu;
const u32 kEarlyBlocks = 4;     // blocks 0 to 3
const u32 kEarlyBadMax = 2;     // bad blocks allowed among them
const u32 kListFrameBytes = 12; // start magic, count, end magic
}  // namespace

BBMgr_Skip_PalmOne::BBMgr_Skip_PalmOne(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_pbBadBlockHi(),
      m_pbBadBlockLo(),
      m_pdwBadBlockList(),
      m_dwListStartMagic(0),
      m_dwListEndMagic(0),
      m_pbListPage(),
      m_dwBadBlockCount() {}

BBMgr_Skip_PalmOne::~BBMgr_Skip_PalmOne() {
  dbgprintf("BBMgr_Skip_PalmOne: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p) {
      if (m_pbBadBlockHi[s]) m_api_p->MemFree(m_pbBadBlockHi[s]);
      if (m_pbBadBlockLo[s]) m_api_p->MemFree(m_pbBadBlockLo[s]);
      if (m_pdwBadBlockList[s]) m_api_p->MemFree(m_pdwBadBlockList[s]);
    }
    m_pbBadBlockHi[s] = m_pbBadBlockLo[s] = nullptr;
    m_pdwBadBlockList[s] = nullptr;
  }
  m_pbListPage.Release(m_api_p);
}

u32 BBMgr_Skip_PalmOne::CrcOffset() const { return m_page_size == 2048 ? m_page_size + 1 : (m_page_size & ~3u); }

u32 BBMgr_Skip_PalmOne::ListRoom() const {
  const u32 page_room = m_page_size >= kListFrameBytes ? (m_page_size - kListFrameBytes) / 4 : 0;
  const u32 list_room = m_dev_blocks / 2;
  return page_room < list_room ? page_room : list_room;
}

void BBMgr_Skip_PalmOne::Initialize() {
  // The list page must exist and hold its frame, and the CRC must fit in the page.
  if (m_pages_per_block <= kListPage || m_page_size < kListFrameBytes ||
      (u64)CrcOffset() + 4 > m_page_sz_bytes) {
    Raise(EXC_CONFIG, __LINE__, PALMONE_FILE, "Page geometry cannot hold the bad block list page");
    return;
  }
  m_dwListStartMagic = kStartMagic;
  m_dwListEndMagic = kEndMagic;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBadBlockCount[s] = 0;
    if (m_api_p) {
      if (!m_pbBadBlockHi[s]) m_pbBadBlockHi[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
      if (!m_pbBadBlockLo[s]) m_pbBadBlockLo[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
      if (!m_pdwBadBlockList[s]) m_pdwBadBlockList[s] = static_cast<u32*>(m_api_p->MemAlloc(2 * m_dev_blocks));
    }
    if (!m_pbBadBlockHi[s] || !m_pbBadBlockLo[s] || !m_pdwBadBlockList[s]) {
      Raise(EXC_CONFIG, __LINE__, PALMONE_FILE, "Allocation of bad block list buffers failed.");
      return;
    }
    std::memset(m_pdwBadBlockList[s], 0xFF, 2 * m_dev_blocks);
  }
  if (!m_pbListPage.Allocate(m_api_p, m_page_sz_bytes)) {
    Raise(EXC_CONFIG, __LINE__, PALMONE_FILE, "Allocation of bad block list buffers failed.");
    return;
  }
  m_pbListPage.Fill(0xFF, m_page_sz_bytes);
  // Only where the CRC goes: the engine has read the mark offset already.
  m_bb_mark_offset = m_page_size == 2048 ? 0 : 5;
  BadBlockMgr::Initialize();
}

u32 BBMgr_Skip_PalmOne::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_PalmOne::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, 0, bbcommon::CHECK_ALL_SOCKETS, __LINE__,
                          PALMONE_FILE);
}

void BBMgr_Skip_PalmOne::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  if (block_num != kListBlock || page != kListPage) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  m_pbListPage.Serve(nullptr, m_page_sz_bytes, mode, page_p, [this](int s, u8* p) { BuildListPage(s, p); });
}

void BBMgr_Skip_PalmOne::BuildListPage(int s, u8* page) {
  const u32 n = m_dwBadBlockCount[s];
  le32_put(page, m_dwListStartMagic);
  le32_put(page + 4, n);
  for (u32 i = 0; i < n; ++i) le32_put(page + 8 + 4 * i, m_pdwBadBlockList[s][i]);
  le32_put(page + 8 + 4 * n, m_dwListEndMagic);
  crc32_init();
  le32_put(page + CrcOffset(), calc_crc(page, (int)m_page_size));
}

int BBMgr_Skip_PalmOne::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  MapBlocks();
  return result;
}

void BBMgr_Skip_PalmOne::MapBlocks() {
  const u32 room = ListRoom();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    char msg[80];
    const u32 listed = m_bb_listed[s] < m_dev_blocks ? m_bb_listed[s] : m_dev_blocks;
    u32 early = 0;
    for (u32 i = 0; i < listed; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      m_pbBadBlockLo[s][i] = (u8)b;
      m_pbBadBlockHi[s][i] = (u8)(b >> 8);
      if (b < kEarlyBlocks && ++early > kEarlyBadMax) {
        std::snprintf(msg, sizeof msg, "Too many early bad blocks on Skt%d", s);
        bbcommon::FailSocket(*this, msg, s, 0, 1);
      }
    }
    u32 n = listed;
    if (n > room) {
      std::snprintf(msg, sizeof msg, "Too many bad blocks for the list page on Skt%d", s);
      bbcommon::FailSocket(*this, msg, s, 0, 1);
      n = room;
    }
    for (u32 m = 0; m < n; ++m) m_pdwBadBlockList[s][m] = (u32)m_pbBadBlockLo[s][m] | ((u32)m_pbBadBlockHi[s][m] << 8);
    m_dwBadBlockCount[s] = n;
  }
}
