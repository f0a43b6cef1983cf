#include "BBMgrFS.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "..\\BBMgr_FS"

BB_SCHEME_UNIT(BBMgrFS, "File System style", 0xb, "..\\BBMgr_FS");

namespace {
// Replacement written for a reserve entry the reserve has no good block left for.
const u32 kNoBlock = 0xFFFF;
}  // namespace

BBMgrFS::BBMgrFS(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_usRBAStartNo(0),
      m_usRBABlkAmount(0),
      m_dwMapPageBytes(0),
      m_pMapPage(),
      m_pOutPage() {}

BBMgrFS::~BBMgrFS() {
  dbgprintf("BBMgrFS: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pMapPage[s] && m_api_p) m_api_p->MemFree(m_pMapPage[s]);
    if (m_pOutPage[s] && m_api_p) m_api_p->MemFree(m_pOutPage[s]);
    m_pMapPage[s] = nullptr;
    m_pOutPage[s] = nullptr;
  }
}

void BBMgrFS::Initialize() {
  const u32 n = m_dev_blocks;
  PostLine("No image page get.\n");
  m_usRBABlkAmount = m_blk_bad_max;
  BadBlockMgr::Initialize();
  m_dwMapPageBytes = (m_page_size + m_spare_sz_words) * m_dev_word_size;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pMapPage[s]) {
      m_pMapPage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dwMapPageBytes));
      if (!m_pMapPage[s]) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Allocation of FS map Failed.");
      std::memset(m_pMapPage[s], 0xFF, m_dwMapPageBytes);
    }
    if (!m_pOutPage[s]) {
      m_pOutPage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dwMapPageBytes));
      if (!m_pOutPage[s]) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Allocation of FS map page 0 Failed.");
      std::memset(m_pOutPage[s], 0xFF, m_dwMapPageBytes);
    }
  }
  // The map lives in block 0.
  m_req_good_start = 0;
  m_req_good_blocks = 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bb_listed[s] = 0;
  m_usRBAStartNo = n - m_blk_bad_max;
  char msg[96];
  std::snprintf(msg, sizeof msg, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", (int)m_usRBAStartNo, (int)m_usRBABlkAmount);
  PostLine(msg);
  std::snprintf(msg, sizeof msg, "m_usUBAStartNo=%d", 0);
  PostLine(msg);
  if (m_img_blocks > n) Raise(EXC_CONFIG, 192, THIS_FILE, "Image blks exceed device blks");
  if (n == 0) Raise(EXC_CONFIG, 195, THIS_FILE, "UBA area exceeds device size.");
  // A reserve larger than the device would wrap the start block.
  if ((u64)m_usRBABlkAmount > n || (u64)m_usRBAStartNo + m_usRBABlkAmount > n)
    Raise(EXC_CONFIG, 198, THIS_FILE, "RBA area exceeds device size.");
  if (m_usRBAStartNo == 0) Raise(EXC_CONFIG, 202, THIS_FILE, "UBA start block is in RBA area.");
  u64 max = (u64)m_dwMapPageBytes * (n - m_blk_bad_max) * m_pages_per_block;
  if (max > 0xFFFFFFFFull) max = 0xFFFFFFFFull;
  std::snprintf(msg, sizeof msg, "Max user data size = %u bytes", (unsigned)max);
  PostLine(msg);
  UserDataSizeCheck((u32)max);
}

void BBMgrFS::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    translated_block_nums[s] = block_num;
    for (u32 j = 0; j < m_bb_listed[s]; ++j) {
      if (m_bb_list[s][j].dwBlock == block_num) {
        translated_block_nums[s] = m_bb_list[s][j].dwExtra;
        break;
      }
    }
  }
}

u32 BBMgrFS::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_usRBABlkAmount;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgrFS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                          ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (block_num != 0 || page != 0) return;
  mode = DATA_MODE_PER_SOCKET;
  const u8* image = page_p[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memcpy(m_pOutPage[s], image, m_dwMapPageBytes);
    if (m_dwMapPageBytes > 8) std::memcpy(m_pOutPage[s] + 8, m_pMapPage[s] + 8, m_dwMapPageBytes - 8);
    page_p[s] = m_pOutPage[s];
  }
}

void BBMgrFS::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

int BBMgrFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  return BMPBufferGenerate();
}

int BBMgrFS::BMPBufferGenerate() {
  int result = 0;
  const bool high_first = m_dev_word_size == 2 && !m_api_p->IsOptionSet(8);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    BadBlkTable* list = m_bb_list[s];
    const u32 n = m_bb_listed[s];
    for (u32 j = 0; j < n; ++j) {
      if (list[j].dwBlock != 0) continue;
      char msg[64];
      std::snprintf(msg, sizeof msg, "Block 0 for map table is bad on DUT%d.", s + 1);
      PostLine(msg);
      if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 0)) result = 1;
      break;
    }
    // The k-th entry takes the k-th good block from the reserve's start.
    u32 candidate = m_usRBAStartNo;
    for (u32 k = 0; k < n; ++k) {
      bool listed = true;
      while (listed && candidate < m_dev_blocks) {
        listed = false;
        for (u32 i = 0; i < n; ++i)
          if (list[i].dwBlock == candidate) listed = true;
        if (listed) ++candidate;
      }
      list[k].dwExtra = candidate < m_dev_blocks ? candidate : kNoBlock;
      if (candidate < m_dev_blocks) ++candidate;
    }
    u8* map = m_pMapPage[s];
    std::memset(map + 8, 0xFF, m_dwMapPageBytes - 8);
    for (u32 k = 0; k < n && 8 + 4 * k + 4 <= m_dwMapPageBytes; ++k) {
      u8* p = map + 8 + 4 * k;
      const u16 b = (u16)list[k].dwBlock, r = (u16)list[k].dwExtra;
      if (high_first) {
        be16_put(p, b);
        be16_put(p + 2, r);
      } else {
        le16_put(p, b);
        le16_put(p + 2, r);
      }
    }
  }
  return result;
}
