#include "BBMgr_SKIP_OMAP4FX7500.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define OMAP_FILE "BBMgr_SKIP_OMAP4FX7500"

BB_SCHEME_UNIT(BBMgr_SKIP_OMAP4FX7500, "SKIP OMAP4FX7500", 0xe4, "..\\BBMgr_SKIP_OMAP4FX7500");

BBMgr_SKIP_OMAP4FX7500::~BBMgr_SKIP_OMAP4FX7500() { dbgprintf("BBMgr_SKIP_OMAP4FX7500: dtor\n"); }

u32 BBMgr_SKIP_OMAP4FX7500::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_SKIP_OMAP4FX7500::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_SKIP_OMAP4FX7500::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM],
                                               u32 first_block) {
  if (block_num == 0) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = 0;
    return;
  }
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, OMAP_FILE);
}
