#include "BBMgr_MPF_DaVinci.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define DAVINCI_FILE "BBMgr_MPF_DaVinci"

BB_SCHEME_UNIT(BBMgr_MPF_DaVinci, "MPF - Davinci", 0x11c, "..\\BBMgr_MPF_DaVinci");

BBMgr_MPF_DaVinci::~BBMgr_MPF_DaVinci() { dbgprintf("BBMgr_MPF_DaVinci: dtor\n"); }

void BBMgr_MPF_DaVinci::Initialize() {
  u32 v = 0;
  m_dwKernelBlock = 50;
  if (m_api_p && m_api_p->SFValueGet("Kernel Block #", &v)) m_dwKernelBlock = v;
  m_dwDebugLevel = 1;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) m_dwDebugLevel = v;
  char line[160];
  std::snprintf(line, sizeof line, "BBMgr_MPF_DaVinci was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__,
                (int)m_dwKernelBlock, (int)m_dwDebugLevel);
  PostLine(line);
  m_dwBBTEnabled = 1;  // no table partition: every used slot is data
  InitializeBody();
}

void BBMgr_MPF_DaVinci::MapBlocks() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    StartMaps(s);
    for (u32 j = 0; j < m_dwUsedParts; ++j) {
      if (!IsPartitionUsed(j)) continue;
      if (j >= 2) {
        CountPartition(s, j, "Not enough blocks in partition %d on DUT%d \n", true);
        SkipMap(s, j, "assert failed: endPart<m_dev_blocks");
        continue;
      }
      // Boot partitions: bad blocks below the kernel block stay where they are.
      CountPartition(s, j, "Not enough good blocks in partition %d on DUT%d \n", false);
      u32 passed = 0;
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        const u32 b = m_bb_list[s][i].dwBlock;
        if (b < m_dwPartStart[j] || b > m_dwPartEnd[j] || b >= m_dev_blocks || b >= m_dwKernelBlock) continue;
        ++passed;
        Log(2, "BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d", (int)Shown(s), (int)j,
            (int)passed, (int)b, (int)m_dwBlockMap[s][b], (int)m_dwPartEnd[j]);
      }
      if (m_dwPartEnd[j] >= m_dev_blocks) {
        Raise(EXC_ASSERT, __LINE__, DAVINCI_FILE, "assert failed: endPart<m_dev_blocks");
        return;
      }
      // From the kernel block on a bad block gets no data: it is passed over.
      BootSlotMap(s, j, m_dwKernelBlock, "Not enough good blocks in partition %d on DUT%d \n");
    }
  }
}

void BBMgr_MPF_DaVinci::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                    ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num >= m_dwKernelBlock) return;
  if (block_num == 1 && page == 0) {
    const u8* p = page_p[0];
    if (p[1] && p[2] && p[3] && !(p[1] == 0xED && p[2] == 0xAC && p[3] == 0xA1)) {
      char line[80];
      std::snprintf(line, sizeof line, "Image does not have proper Signature- %2X %2X %2X %2X!", p[1], p[2], p[3],
                    p[4]);
      PostLine(line);
      Raise(EXC_INTERNAL, __LINE__, DAVINCI_FILE, "Signature missing in image.");
      return;
    }
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      if (m_bb_list[s][i].dwBlock != block_num) continue;
      mode = DATA_MODE_PER_SOCKET;
      page_p[s] = nullptr;
      if (page == 0) Log(1, "Device bad block igored DUT %x block#: %x", (unsigned)Shown(s), (unsigned)block_num);
    }
  }
}

void BBMgr_MPF_DaVinci::PrintMappedBlocks(int s) { PrintMappedOrNotUsed(s); }
