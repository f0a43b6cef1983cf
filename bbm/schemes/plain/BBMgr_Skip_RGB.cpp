#include "BBMgr_Skip_RGB.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define RGB_FILE "BBMgr_Skip_RGB"

BB_SCHEME_UNIT(BBMgr_Skip_RGB, "Skip with Required Good Blocks", 0x5e, "..\\BBMgr_Skip_RGB");

BBMgr_Skip_RGB::~BBMgr_Skip_RGB() {
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
  dbgprintf("BBMgr_Skip_RGB: dtor\n");
}

void BBMgr_Skip_RGB::Initialize() {
  BadBlockMgr::Initialize();
  if (m_spare_sz_words != 64) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, RGB_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  u32 start = 0, blocks = 0;
  if (!m_api_p->SFValueGet(m_spec_func_needed_good_blk_start, &start)) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, RGB_FILE,
                    "Missed Special Feature 'Required good block area: Start block'");
    return;
  }
  m_dwReqGoodStart = start;
  if (!m_api_p->SFValueGet(m_spec_func_needed_good_blk_size, &blocks)) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, RGB_FILE,
                    "Missed Special Feature 'Required good block area: Number of blocks'");
    return;
  }
  m_dwReqGoodBlocks = blocks;
  dbgprintf("RequiredGood Block start=#%d, Number of Required good block=#%d\n", (int)m_dwReqGoodStart,
            (int)m_dwReqGoodBlocks);
  if (m_pSpecialBBmark) return;
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, RGB_FILE, "device data width specified niether 16 nor 8!?");
    return;
  }
  // Nothing reads this table; without host memory there is none.
  u16* table = static_cast<u16*>(m_api_p->MemAlloc(2 * m_spare_sz_words));
  if (!table) return;
  for (u32 i = 0; i < m_spare_sz_words; ++i) table[i] = 0;
  if (m_dev_word_size == 1)
    table[5] = 3;
  else
    table[0] = 1;
  table[m_spare_sz_words - 1] = bbcommon::kMarkEnd;
  m_pSpecialBBmark = table;
}

int BBMgr_Skip_RGB::ReportBadBlock(u16 socket_mask, u32 block) {
  return bbcommon::ReportBadBlockRequiredGood(*this, socket_mask, block, m_dwReqGoodStart, m_dwReqGoodBlocks,
                                              "BBMgr_Skip_RGB", __LINE__, RGB_FILE);
}

u32 BBMgr_Skip_RGB::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_RGB::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_RGB::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, RGB_FILE);
}
