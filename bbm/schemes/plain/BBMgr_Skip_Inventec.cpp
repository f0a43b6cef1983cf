#include "BBMgr_Skip_Inventec.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define INVENTEC_FILE "BBMgr_Skip_Inventec"

BB_SCHEME_UNIT(BBMgr_Skip_Inventec, "Skip_Inventec", 0x58, "..\\BBMgr_Skip_Inventec");

BBMgr_Skip_Inventec::~BBMgr_Skip_Inventec() {
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
  dbgprintf("BBMgr_Skip_Inventec: dtor\n");
}

void BBMgr_Skip_Inventec::Initialize() {
  BadBlockMgr::Initialize();
  if (m_spare_sz_words != 64) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, INVENTEC_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  m_dwReqGoodStart = 0;
  m_dwReqGoodBlocks = 10;
  if (m_pSpecialBBmark) return;
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, INVENTEC_FILE, "device data width specified niether 16 nor 8!?");
    return;
  }
  // Nothing reads this table; without host memory there is none.
  u16* table = static_cast<u16*>(m_api_p->MemAlloc(2 * m_spare_sz_words));
  if (!table) return;
  for (u32 i = 0; i < m_spare_sz_words; ++i) table[i] = 0;
  if (m_dev_word_size == 1) {
    table[5] = table[21] = table[37] = table[53] = 4;
  } else {
    table[0] = 1;
  }
  table[m_spare_sz_words - 1] = bbcommon::kMarkEnd;
  m_pSpecialBBmark = table;
}

int BBMgr_Skip_Inventec::ReportBadBlock(u16 socket_mask, u32 block) {
  return bbcommon::ReportBadBlockRequiredGood(*this, socket_mask, block, m_dwReqGoodStart, m_dwReqGoodBlocks,
                                              "BBMgr_Skip_Inventec", __LINE__, INVENTEC_FILE);
}

u32 BBMgr_Skip_Inventec::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_Inventec::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_Inventec::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM],
                                            u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, INVENTEC_FILE);
}
