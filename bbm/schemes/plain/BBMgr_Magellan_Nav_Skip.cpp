#include "BBMgr_Magellan_Nav_Skip.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MAGELLAN_FILE "BBMgr_Magellan_Nav_Skip"

BB_SCHEME_UNIT(BBMgr_Magellan_Nav_Skip, "Magellan Navigation large blocks", 0x96, "..\\BBMgr_Magellan_Nav_Skip");

BBMgr_Magellan_Nav_Skip::~BBMgr_Magellan_Nav_Skip() {
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
  dbgprintf("BBMgr_Magellan_Nav_Skip: dtor\n");
}

void BBMgr_Magellan_Nav_Skip::Initialize() {
  if (!m_pSpecialBBmark) {
    // The table names a compare position for an 8-bit bus only.
    if (m_dev_word_size == 2) {
      bbcommon::Raise(*this, EXC_CONFIG, __LINE__, MAGELLAN_FILE, "Current only support 8 bit device.");
      return;
    }
    if (m_dev_word_size != 1) {
      bbcommon::Raise(*this, EXC_CONFIG, __LINE__, MAGELLAN_FILE, "device data width specified niether 16 nor 8!?");
      return;
    }
    u16* table = bbcommon::MarkTableNew(*this, kTableEntries, __LINE__, MAGELLAN_FILE);
    if (!table) return;
    table[5] = 3;
    m_pSpecialBBmark = table;
  }
  BadBlockMgr::Initialize();
}

u32 BBMgr_Magellan_Nav_Skip::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Magellan_Nav_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, 0, bbcommon::CHECK_ALL_SOCKETS, __LINE__,
                          MAGELLAN_FILE);
}

void BBMgr_Magellan_Nav_Skip::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                          u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
