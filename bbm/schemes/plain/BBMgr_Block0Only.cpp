#include "BBMgr_Block0Only.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define B0_FILE "BBMgr_Block0Only"

BB_SCHEME_UNIT(BBMgr_Block0OnlyType, "Block 0 Only", 0xd1, "..\\BBMgr_Block0Only");

BBMgr_Block0OnlyType::BBMgr_Block0OnlyType(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {
  dbgprintf("BBMgr_Block0OnlyType: construct\n");
}

BBMgr_Block0OnlyType::~BBMgr_Block0OnlyType() { dbgprintf("BBMgr_Block0OnlyType: dtor\n"); }

void BBMgr_Block0OnlyType::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
  BadBlockMgr::Initialize();
  if (!m_api_p) return;
  m_api_p->BlockEnableSet(1, 0, true);
  // The last block keeps the host's selection; fewer than two blocks leave nothing to deselect.
  const u32 end = m_dev_blocks >= 1 ? m_dev_blocks - 1 : 0;
  bbcommon::DeselectBlocks(*this, 1, end, false, true);
}

u32 BBMgr_Block0OnlyType::NumBlocksProgGet() { return bbcommon::PlainBlockCount(*this); }

u32 BBMgr_Block0OnlyType::UnplacedMask(u32 block_num, u32 first_block) const {
  u32 mask = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (bbcommon::SkipWalk(*this, s, block_num, first_block) >= m_dev_blocks) mask |= 1u << s;
  return mask;
}

void BBMgr_Block0OnlyType::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM],
                                             u32 first_block) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  if (block_num >= m_dev_blocks) {
    bbcommon::Raise(*this, EXC_BLOCK_RANGE, __LINE__, B0_FILE, nullptr);
    return;
  }
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, B0_FILE, 0xF);
}

void BBMgr_Block0OnlyType::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                       ImagePageInfo& req) {
  BBMgr_Skip::PageDataGet(block_num, page, mode, page_p, req);
  bbcommon::DropPages(mode, page_p, UnplacedMask(block_num, 0));
}

bool BBMgr_Block0OnlyType::BBMDisturbBlankCheck() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_bb_listed[s]) return true;
  return false;
}
