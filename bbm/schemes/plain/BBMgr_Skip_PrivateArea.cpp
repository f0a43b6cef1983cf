#include "BBMgr_Skip_PrivateArea.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PRA_FILE "BBMgr_Skip_PrivateArea"

BB_SCHEME_UNIT(BBMgr_Skip_PRA, "Skip Bad Blocks within PrivateArea", 0x6b, "..\\BBMgr_Skip_PrivateArea");

BBMgr_Skip_PRA::~BBMgr_Skip_PRA() { dbgprintf("BBMgr_Skip_PRA: dtor\n"); }

void BBMgr_Skip_PRA::Initialize() {
  dbgprintf("BBMgr_Skip_PRA::Initialize ()\n");
  BadBlockMgr::Initialize();
  if (m_spare_sz_words != 64) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, PRA_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  u32 value = 0;
  if (!m_api_p->SFValueGet("Blocks of Private Area", &value)) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, PRA_FILE, "Missed Special Feature 'Blocks of Private Area'");
    return;
  }
  m_dwPrivateAreaBlocks = value;
  if (m_dwPrivateAreaBlocks > m_dev_blocks - m_blk_bad_max) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, PRA_FILE, "the value of 'Blocks of Private Area' is over range!");
    return;
  }
  dbgprintf("Blocks of Private Area=#%d\n", (int)m_dwPrivateAreaBlocks);
}

u32 BBMgr_Skip_PRA::NumBlocksProgGet() {
  return m_img_blocks < m_dwPrivateAreaBlocks ? m_img_blocks : m_dwPrivateAreaBlocks;
}

void BBMgr_Skip_PRA::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_PRA::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, PRA_FILE);
}
