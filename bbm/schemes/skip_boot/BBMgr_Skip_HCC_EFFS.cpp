#include "BBMgr_Skip_HCC_EFFS.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_HCC_EFFS"

BB_SCHEME_UNIT(BBMgr_Skip_HCC_EFFS, "Skip HCC EFFS", 0xa6, "..\\BBMgr_Skip_HCC_EFFS");

namespace {
const u8 kHead[4] = {0x42, 0x23, 0x1A, 0xBB};
const u8 kTail[4] = {0x53, 0x74, 0x98, 0x78};
const u32 kCrcAt = 4;
const u32 kCountAt = 8;
const u32 kListAt = 10;
const u32 kListEnd = 2052;
const u32 kCovered = 2048;
const u32 kCodeAt = 2052;
const u32 kTailAt = 2056;
}  // namespace

BBMgr_Skip_HCC_EFFS::BBMgr_Skip_HCC_EFFS(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwPageBytes((m_page_size + m_spare_sz_words) * m_dev_word_size),
      m_pTablePage() {}

BBMgr_Skip_HCC_EFFS::~BBMgr_Skip_HCC_EFFS() {
  dbgprintf("BBMgr_Skip_HCC_EFFS: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p && m_pTablePage[s]) m_api_p->MemFree(m_pTablePage[s]);
    m_pTablePage[s] = nullptr;
  }
}

void BBMgr_Skip_HCC_EFFS::Initialize() {
  BadBlockMgr::Initialize();
  if (m_dwPageBytes < kMinPageBytes) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Page too small for the HCC EFFS bad block table.");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pTablePage[s]) m_pTablePage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dwPageBytes));
    if (!m_pTablePage[s]) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
      return;
    }
    std::memset(m_pTablePage[s], 0xFF, m_dwPageBytes);
  }
}

void BBMgr_Skip_HCC_EFFS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                      ImagePageInfo& req) {
  if (block_num == 0 && page + 1 == m_pages_per_block) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pTablePage[s];
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

int BBMgr_Skip_HCC_EFFS::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  // A list the table cannot hold fails its socket: the target would not know those blocks.
  if (!r)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (m_bb_listed[s] > (kListEnd - kListAt) / 2) bbcommon::FailSocket(*this, nullptr, s, m_bb_listed[s], 0x4444);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pTablePage[s];
    if (!p) continue;
    std::memset(p, 0xFF, m_dwPageBytes);
    std::memcpy(p, kHead, 4);
    std::memcpy(p + kTailAt, kTail, 4);
    le16_put(p + kCountAt, (u16)m_bb_listed[s]);
    u32 at = kListAt;
    // Entries past byte 2051 do not fit the table.
    for (u32 i = 0; i < m_bb_listed[s] && at + 2 <= kListEnd; ++i, at += 2)
      le16_put(p + at, (u16)m_bb_list[s][i].dwBlock);
    CalculateECC_Page63_CRC32(p + kCrcAt, p + kCountAt, kCovered - kCountAt);
    CalculateECC_SpareArea(p + kCodeAt, p, kCovered);
  }
  return r;
}
