#include "BBMgr_Skip.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define SKIP_FILE "BBMgr_Skip"

BB_SCHEME_UNIT(BBMgr_Skip, "Skip Bad Blocks", 0x1, "..\\BBMgr_Skip");

BBMgr_Skip::~BBMgr_Skip() { dbgprintf("BBMgr_Skip: dtor\n"); }

u32 BBMgr_Skip::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

void BBMgr_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 lower = first_block;
    u32 candidate = block_num;
    u32 count;
    do {
      count = 0;
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        const u32 b = m_bb_list[s][i].dwBlock;
        if (lower <= b && b <= candidate) ++count;
      }
      lower = candidate + 1;
      candidate += count;
    } while (count != 0);
    translated_block_nums[s] = candidate;
    if (candidate >= m_dev_blocks) {
      Raise(EXC_BLOCK_RANGE, __LINE__, SKIP_FILE, nullptr);
      return;
    }
  }
}
