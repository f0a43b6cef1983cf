#include "BBMgr_Skip_Monahans_ECC.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MONECC_FILE "BBMgr_Skip_Monahans_ECC"

BB_SCHEME_UNIT(BBMgr_Skip_Monahans_ECC, "Skip With Monahans ECC", 0xc0, "..\\BBMgr_Skip_Monahans_ECC");

BBMgr_Skip_Monahans_ECC::~BBMgr_Skip_Monahans_ECC() { dbgprintf("BBMgr_Skip_Monahans_ECC: dtor\n"); }

u32 BBMgr_Skip_Monahans_ECC::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_Monahans_ECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_Monahans_ECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM],
                                                u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, MONECC_FILE);
}
