#include "BBMgr_EMP_SDKR2A.h"

#include <cstdio>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "Hamming.h"
#include "dbgport.h"

#define EMP_FILE "BBMgr_EMP_SDKR2A"

BB_SCHEME_UNIT(BBMgr_EMP_SDKR2A, "EMP File System for SDKR2A", 0x92, "..\\BBMgr_EMP_SDKR2A");

BBMgr_EMP_SDKR2A::~BBMgr_EMP_SDKR2A() {
  dbgprintf("BBMgr_EMP_SDKR2A:\tdtor\n");
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
}

void BBMgr_EMP_SDKR2A::Initialize() {
  BadBlockMgr::Initialize();
  if (m_pSpecialBBmark) return;
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, EMP_FILE, "device\tdata width specified niether 16\tnor\t8!?");
    return;
  }
  u16* table = bbcommon::MarkTableNew(*this, kTableEntries, __LINE__, EMP_FILE);
  if (!table) return;
  constexpr u16 kLow = bbcommon::OwnMarkCode(3);
  static const u16 kCodes[] = {kLow, kLow, 0, 0, 0, kLow, bbcommon::kMarkEnd, 0, 0};
  for (u32 i = 0; i < kTableEntries; ++i) table[i] = kCodes[i];
  m_pSpecialBBmark = table;
}

u32 BBMgr_EMP_SDKR2A::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_EMP_SDKR2A::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, 0, bbcommon::CHECK_ALL_SOCKETS, __LINE__,
                          EMP_FILE);
}

void BBMgr_EMP_SDKR2A::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                   ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

int BBMgr_EMP_SDKR2A::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b > 1) continue;
      char line[48];
      std::snprintf(line, sizeof line, b == 0 ? "\tMBBS block of DUT%d\tis bad\n" : "\tIFBS block of DUT%d\tis bad\n",
                    s + 1);
      if (!bbcommon::FailSocket(*this, line, s, 0, 0)) result = 1;
    }
  }
  return result;
}

void BBMgr_EMP_SDKR2A::LLCalculateECC512(const u8* data, u8* out) { ecc::BBMgr_EMP_SDKR2A::LLCalculateECC512(data, out); }

bool BBMgr_EMP_SDKR2A::CompareSpareValue(const u8* data, const u8* spare) {
  u8 code[3];
  LLCalculateECC512(data, code);
  return code[0] == spare[0] && code[1] == spare[1] && code[2] == spare[2];
}
