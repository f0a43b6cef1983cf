#include "BBMgr_1000_Logical_Block_Skip_2.h"

#include <cstdio>

#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define ZONE_B_FILE "BBMgr_1000_Logical_Block_Skip_2"

BB_SCHEME_UNIT(BBMgr_2_1000_LogBlock_Skip, "1000 Logical Block Skip 2.0", 0x36, "..\\BBMgr_1000_Logical_Block_Skip_2");

namespace {
const u32 kZoneBlocks = 1024;
const u32 kZoneImageBlocks = 1000;
const u32 kZoneReserve = 24;
}  // namespace

BBMgr_2_1000_LogBlock_Skip::~BBMgr_2_1000_LogBlock_Skip() { dbgprintf("BBMgr_2_1000_LogBlock_Skip: dtor\n"); }

void BBMgr_2_1000_LogBlock_Skip::Initialize() {
  m_wNumZones = (u16)(m_dev_blocks / kZoneBlocks);
  if (m_wNumZones == 0) {
    Raise(EXC_CONFIG, __LINE__, ZONE_B_FILE, "Device does not contain the correct number of blocks for this method");
    return;
  }
  BadBlockMgr::Initialize();
}

u32 BBMgr_2_1000_LogBlock_Skip::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - kZoneReserve * m_wNumZones;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

void BBMgr_2_1000_LogBlock_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 zone = block_num / kZoneImageBlocks;
  const u32 start = block_num + kZoneReserve * zone;
  bbcommon::SkipTranslate(*this, start, translated_block_nums, kZoneBlocks * zone, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, ZONE_B_FILE);
}

// More than 24 bad blocks in a zone push its last image blocks into the next zone;
// that matters only when the next zone holds image blocks too. A zone at the device
// end runs into the end instead (40 when translating).
int BBMgr_2_1000_LogBlock_Skip::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result != 0) return result;
  const u32 count = NumBlocksProgGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 z = 0; z < m_wNumZones && count > kZoneImageBlocks * (z + 1); ++z) {
      const u32 low = kZoneBlocks * z;
      const u32 bad = bblist::CountIn(*this, s, low, low + kZoneBlocks - 1);
      if (bad <= kZoneReserve) continue;
      char line[80];
      std::snprintf(line, sizeof line, "Too many bad blocks in DUT%d (Zone %d: %d blks)", s + 1, (int)z, (int)bad);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
      break;
    }
  }
  return result;
}
