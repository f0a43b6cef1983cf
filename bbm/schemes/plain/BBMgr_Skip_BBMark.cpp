#include "BBMgr_Skip_BBMark.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define BBMARK_FILE "BBMgr_Skip_BBMark"

BB_SCHEME_UNIT(BBMgr_Skip_BBMark, "Skip with Specail Bad Block Mark", 0x3c, "..\\BBMgr_Skip_BBMark");

BBMgr_Skip_BBMark::~BBMgr_Skip_BBMark() {
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
  dbgprintf("BBMgr_Skip_BBMark: dtor\n");
}

void BBMgr_Skip_BBMark::Initialize() {
  BadBlockMgr::Initialize();
  if (m_pSpecialBBmark) return;

  u32 position = 0;
  SFValueGetPrivate("Bad Block Marker Offset", &position, __LINE__, BBMARK_FILE);
  // Position 31 holds the end code and leaves no code; beyond it lies past the table.
  if (position >= kTableEntries) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, BBMARK_FILE,
                    "the value of 'Bad Block Marker Offset' is over range!");
    return;
  }
  u32 masks = 0;
  if (!m_api_p->SFValueGet("Bad Block Mark Masks", &masks)) masks = 0;

  u16 code = 0;
  if (m_dev_word_size == 1) {
    code = 3;
  } else if (m_dev_word_size == 2) {
    static const u16 kByMasks[] = {1, 3, 5};
    code = masks < 3 ? kByMasks[masks] : 0;
  } else {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, BBMARK_FILE, "device data width specified niether 16 nor 8!?");
    return;
  }

  u16* table = bbcommon::MarkTableNew(*this, kTableEntries, __LINE__, BBMARK_FILE);
  if (!table) return;
  if (code) {
    const u16 own = bbcommon::OwnMarkCode(code);
    table[0] = own;
    table[5] = own;
    if (position < kTableEntries - 1) table[position] = own;
  }
  m_pSpecialBBmark = table;
}

u32 BBMgr_Skip_BBMark::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_BBMark::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_BBMark::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM],
                                          u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, BBMARK_FILE);
}
