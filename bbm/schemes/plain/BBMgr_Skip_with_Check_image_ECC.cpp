#include "BBMgr_Skip_with_Check_image_ECC.h"

#include "BBListJudge.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define CIE_FILE "BBMgr_Skip_with_Check_image_ECC"

BB_SCHEME_UNIT(BBMgr_Skip_with_Check_image_ECC, "Skip with Check image ECC", 0xfe,
               "..\\BBMgr_Skip_with_Check_image_ECC");

BBMgr_Skip_with_Check_image_ECC::~BBMgr_Skip_with_Check_image_ECC() {
  dbgprintf("BBMgr_Skip_with_Check_image_ECC: dtor\n");
}

u32 BBMgr_Skip_with_Check_image_ECC::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM],
                                                        u32 first_block) {
  if (block_num == 0) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = 0;
    return;
  }
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, CIE_FILE);
}

u32 BBMgr_Skip_with_Check_image_ECC::BadBlockZeroMask() const {
  u32 mask = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (bbcommon::IsListed(*this, s, 0)) mask |= 1u << s;
  return mask;
}

void BBMgr_Skip_with_Check_image_ECC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                                  u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BBMgr_Skip::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num == 0) bbcommon::DropPages(mode, page_p, BadBlockZeroMask());
}

int BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() { return bblist::JudgeLists(*this, false); }
