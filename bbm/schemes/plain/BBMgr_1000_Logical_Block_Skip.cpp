#include "BBMgr_1000_Logical_Block_Skip.h"

#include <cstdio>

#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define ZONE_A_FILE "BBMgr_1000_Logical_Block_Skip"

BB_SCHEME_UNIT(BBMgr_1000_Logical_Block_Skip, "1000 Logical Block Skip", 0x15, "..\\BBMgr_1000_Logical_Block_Skip");

namespace {
const u32 kZoneBlocks = 1024;
const u32 kZoneImageBlocks = 1000;
const u32 kZoneReserve = 24;
const u32 kZoneBadMax = 22;
}  // namespace

BBMgr_1000_Logical_Block_Skip::BBMgr_1000_Logical_Block_Skip(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_wNumZones((u16)(m_dev_blocks / kZoneBlocks)) {
  bbcommon::MarkerOffsetSetting(*this, 53, __LINE__, ZONE_A_FILE);
}

BBMgr_1000_Logical_Block_Skip::~BBMgr_1000_Logical_Block_Skip() {
  dbgprintf("BBMgr_1000_Logical_Block_Skip: dtor\n");
}

void BBMgr_1000_Logical_Block_Skip::Initialize() {
  if (m_wNumZones == 0) {
    Raise(EXC_CONFIG, __LINE__, ZONE_A_FILE, "Device does not contain the correct number of blocks for this method");
    return;
  }
  BadBlockMgr::Initialize();
}

u32 BBMgr_1000_Logical_Block_Skip::NumBlocksProgGet() {
  // Zone 0 takes block 0 as an extra image block: one reserve block less.
  const u32 reserved = m_wNumZones ? kZoneReserve * m_wNumZones - 1 : 0;
  const u32 usable = m_dev_blocks - reserved;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

void BBMgr_1000_Logical_Block_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 zone = block_num == 0 ? 0 : (block_num - 1) / kZoneImageBlocks;
  const u32 start = zone == 0 ? block_num : block_num + kZoneReserve * zone - 1;
  bbcommon::SkipTranslate(*this, start, translated_block_nums, kZoneBlocks * zone, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, ZONE_A_FILE, m_dwZoneFailedMask);
}

int BBMgr_1000_Logical_Block_Skip::BadBlocksReadNotify() {
  m_dwZoneFailedMask = 0;
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result != 0) return result;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 z = 0; z < m_wNumZones; ++z) {
      const u32 low = kZoneBlocks * z;
      const u32 count = bblist::CountIn(*this, s, low, low + kZoneBlocks - 1);
      if (count <= kZoneBadMax) continue;
      char line[80];
      std::snprintf(line, sizeof line, "Too many bad blocks in DUT%d (Zone %d: %d blks)", s + 1, (int)z, (int)count);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
      m_dwZoneFailedMask |= 1u << s;
      break;
    }
  }
  return result;
}
