#include "BBMgr_Palm_MultiPartition.h"

#include <cstdio>

#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PALM_FILE "BBMgr_Palm_MultiPartition"

BB_SCHEME_UNIT(BBMgr_PalmMP, "Palm MultiPartition", 0x5d, "..\\BBMgr_Palm_MultiPartition");

BBMgr_PalmMP::BBMgr_PalmMP(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwBootCodeMaxBB(0),
      m_dwTokensMaxBB(0),
      m_dwTokensPhyStartBlock(0),
      m_dwOSImagePhyStartBlock(0) {
  dbgprintf("BBMgr_PalmMP: contruct\n");
}

BBMgr_PalmMP::~BBMgr_PalmMP() { dbgprintf("BBMgr_PalmMP: dtor\n"); }

void BBMgr_PalmMP::Initialize() {
  BadBlockMgr::Initialize();

  struct Setting {
    const char* name;
    u32* member;
    const char* missing;
  } const settings[] = {
      {"PMP: BootCode Parition MaxBB", &m_dwBootCodeMaxBB, "Missed Special Feature 'PMP: BootCode Parition MaxBB'"},
      {"PMP: Tokens Parition MaxBB", &m_dwTokensMaxBB, "Missed Special Feature 'PMP: Tokens Parition MaxBB'"},
      {"PMP: Tokens Parition Physical Block starts", &m_dwTokensPhyStartBlock,
       "Missed PMP: Tokens Parition Physical Block starts'"},
      {"PMP: OS Image Parition Physical Block starts", &m_dwOSImagePhyStartBlock,
       "Missed PMP: OS Image Parition Physical Block starts'"},
  };
  for (const Setting& s : settings) {
    if (!m_api_p || !m_api_p->SFValueGet(s.name, s.member)) {
      Raise(EXC_CONFIG, __LINE__, PALM_FILE, s.missing);
      return;
    }
  }
  const u32 ts = m_dwTokensPhyStartBlock;
  const u32 os = m_dwOSImagePhyStartBlock;
  if (m_dwBootCodeMaxBB > ts) {
    Raise(EXC_CONFIG, __LINE__, PALM_FILE, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
    return;
  }
  // The partitions must follow each other inside the device (the difference below
  // would wrap, and the reserves could name blocks past the device).
  if (os < ts) {
    Raise(EXC_CONFIG, __LINE__, PALM_FILE, "ERROR: m_dwOSImagePhyStartBlock<m_dwTokensPhyStartBlock");
    return;
  }
  if (os >= m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, PALM_FILE, "ERROR: m_dwOSImagePhyStartBlock>=m_dev_blocks");
    return;
  }
  if (m_dwTokensMaxBB >= os - ts) {
    Raise(EXC_CONFIG, __LINE__, PALM_FILE,
          "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
    return;
  }
  bbcommon::DeselectBlocks(*this, ts - m_dwBootCodeMaxBB, ts, false, false);
  bbcommon::DeselectBlocks(*this, os - m_dwTokensMaxBB, os, false, true);

  dbgprintf("BBMgr_PalmMP::Initialize ()\n");
  dbgprintf("BCPMAXBB=#%d, TPMAXBB=#%d,TPBS=#%d,OPBS=#%d\n", (int)m_dwBootCodeMaxBB, (int)m_dwTokensMaxBB,
            (int)ts, (int)os);
}

u32 BBMgr_PalmMP::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - m_blk_bad_max + m_dwTokensMaxBB + m_dwBootCodeMaxBB;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

bool BBMgr_PalmMP::InReserve(u32 block) const {
  const u32 ts = m_dwTokensPhyStartBlock, os = m_dwOSImagePhyStartBlock;
  return (block < ts && block >= ts - m_dwBootCodeMaxBB) || (block < os && block >= os - m_dwTokensMaxBB);
}

void BBMgr_PalmMP::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (InReserve(block_num)) {
    // The highest block good on every socket, no lower than the programmed range.
    const u32 lowest = NumBlocksProgGet();
    u32 c = m_dev_blocks;
    bool found = false;
    while (c > lowest) {
      --c;
      if (!bblist::ListedOnAny(*this, c)) {
        found = true;
        break;
      }
    }
    if (!found) {
      Raise(EXC_CONFIG, __LINE__, PALM_FILE, "Too many BadBlocks ERROR: Please use another chip to load!");
      return;
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = c;
    return;
  }
  const u32 first = block_num < m_dwTokensPhyStartBlock    ? 0
                    : block_num < m_dwOSImagePhyStartBlock ? m_dwTokensPhyStartBlock
                                                           : m_dwOSImagePhyStartBlock;
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first, bbcommon::CHECK_ALL_SOCKETS, __LINE__,
                          PALM_FILE);
}

int BBMgr_PalmMP::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result != 0) return result;
  const u32 ts = m_dwTokensPhyStartBlock, os = m_dwOSImagePhyStartBlock;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 boot = ts ? bblist::CountIn(*this, s, 0, ts - 1) : 0;
    const u32 tokens = os > ts ? bblist::CountIn(*this, s, ts, os - 1) : 0;
    char line[96];
    if (boot > m_dwBootCodeMaxBB)
      std::snprintf(line, sizeof line, "There are too many bad blocks#%d in bootcode partition on DUT%d \n", (int)boot, s);
    else if (tokens > m_dwTokensMaxBB)
      std::snprintf(line, sizeof line, "There are too many bad blocks#%d in tokens partition on DUT%d \n", (int)tokens,
                    s);
    else
      continue;
    if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
  }
  return result;
}
