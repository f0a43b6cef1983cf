#include "BBMgr_Skip_MLC4.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MLC4_FILE "BBMgr_Skip_MLC4"

BB_SCHEME_UNIT(BBMgr_Skip_MLC4, "Skip bad blocks MLC4", 0xb0, "..\\BBMgr_Skip_MLC4");

BBMgr_Skip_MLC4::~BBMgr_Skip_MLC4() { dbgprintf("BBMgr_Skip_MLC4: dtor\n"); }

u32 BBMgr_Skip_MLC4::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_MLC4::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_MLC4::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, MLC4_FILE);
}

void BBMgr_Skip_MLC4::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num != 0) return;
  if ((page >= 4 && page <= 9) || page == 126 || page == 127)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
}

void BBMgr_Skip_MLC4::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}
