#include "BBMgr_Thales_Nav_Skip.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THALES_FILE "BBMgr_Thales_Nav_Skip"

BB_SCHEME_UNIT(BBMgr_Thales_Nav_Skip, "Thales Navigation Skip", 0x17, "..\\BBMgr_Thales_Nav_Skip");

BBMgr_Thales_Nav_Skip::~BBMgr_Thales_Nav_Skip() { dbgprintf("BBMgr_Thales_Nav_Skip: dtor\n"); }

u32 BBMgr_Thales_Nav_Skip::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Thales_Nav_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, 0, bbcommon::CHECK_ALL_SOCKETS, __LINE__,
                          THALES_FILE);
}

void BBMgr_Thales_Nav_Skip::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                        ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
