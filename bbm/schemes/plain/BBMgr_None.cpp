#include "BBMgr_None.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define NONE_FILE "BBMgr_None"

BB_SCHEME_UNIT(BBMgr_None, "None", 0x0, "..\\BBMgr_None");

BBMgr_None::BBMgr_None(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS) {
  u32 value = 0;
  if (m_api_p && m_api_p->SFValueGet("Bad Block Marker Offset", &value) && value == 1) {
    if (m_page_size == 2048)
      m_bb_mark_offset = 48;
    else
      Raise(EXC_CONFIG, __LINE__, NONE_FILE, "Invalid setting for \"BB Marker Offset\"");
  }
}

BBMgr_None::~BBMgr_None() { dbgprintf("BBMgr_None: dtor\n"); }

u32 BBMgr_None::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

u32 BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }

void BBMgr_None::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  // An image larger than the device reads past its end: no such block exists.
  if (block_num >= m_dev_blocks) Raise(EXC_BLOCK_RANGE, __LINE__, NONE_FILE, nullptr);
}
