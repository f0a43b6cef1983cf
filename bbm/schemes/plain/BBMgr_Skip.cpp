#include "BBMgr_Skip.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define SKIP_FILE "BBMgr_Skip"

BB_SCHEME_UNIT(BBMgr_Skip, "Skip Bad Blocks", 0x1, "..\\BBMgr_Skip");

BBMgr_Skip::~BBMgr_Skip() { dbgprintf("BBMgr_Skip: dtor\n"); }

u32 BBMgr_Skip::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, SKIP_FILE);
}
