#include "BBMgr_None_IgnoreBB.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define IGNORE_FILE "BBMgr_None_IgnoreBB"

BB_SCHEME_UNIT(BBMgr_None_IgnoreBB, "None_IgnoreBB", 0x111, "..\\BBMgr_None_IgnoreBB");

BBMgr_None_IgnoreBB::BBMgr_None_IgnoreBB(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_dwBlockMap() {
  bbcommon::MarkerOffsetSetting(*this, 48, __LINE__, IGNORE_FILE);
}

BBMgr_None_IgnoreBB::~BBMgr_None_IgnoreBB() {
  dbgprintf("BBMgr_None: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s] && m_api_p) m_api_p->MemFree(m_dwBlockMap[s]);
    m_dwBlockMap[s] = nullptr;
  }
}

void BBMgr_None_IgnoreBB::Initialize() {
  BadBlockMgr::Initialize();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s]) continue;
    m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(m_dev_blocks * 4));
    if (!m_dwBlockMap[s]) {
      bbcommon::Raise(*this, EXC_CONFIG, __LINE__, IGNORE_FILE, "Not Enough Available Memory.");
      return;
    }
  }
  MapBlocks();  // one to one until the first scan
}

void BBMgr_None_IgnoreBB::MapBlocks() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    if (!map) continue;
    for (u32 i = 0; i < m_dev_blocks; ++i) map[i] = i;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b < m_dev_blocks) map[b] = 0;
    }
  }
}

int BBMgr_None_IgnoreBB::BadBlocksReadNotify() {
  MapBlocks();
  return 0;
}

u32 BBMgr_None_IgnoreBB::NumBlocksProgGet() { return bbcommon::PlainBlockCount(*this); }

void BBMgr_None_IgnoreBB::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  // An image larger than the device reads past the maps: no such block exists.
  if (block_num >= m_dev_blocks) {
    bbcommon::Raise(*this, EXC_BLOCK_RANGE, __LINE__, IGNORE_FILE, nullptr);
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_dwBlockMap[s]) translated_block_nums[s] = m_dwBlockMap[s][block_num];
}

void BBMgr_None_IgnoreBB::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                      ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num == 0) return;
  if (block_num >= m_dev_blocks) {
    bbcommon::Raise(*this, EXC_BLOCK_RANGE, __LINE__, IGNORE_FILE, nullptr);
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] || m_dwBlockMap[s][block_num] != 0) continue;
    if (page == 0) dbgprintf("   Drop Block %d, Skt %d\n", (int)block_num, 4 - s);
    mode = DATA_MODE_PER_SOCKET;
    page_p[s] = nullptr;
  }
}
