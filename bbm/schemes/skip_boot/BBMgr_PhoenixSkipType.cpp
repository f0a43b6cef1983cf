#include "BBMgr_PhoenixSkipType.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_PhoenixSkipType"

BB_SCHEME_UNIT(BBMgr_PhoenixSkipType, "Mixed style Multiple Partition", 0xcb, "..\\BBMgr_PhoenixSkipType");

BBMgr_PhoenixSkipType::BBMgr_PhoenixSkipType(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartMaxBad(),
      m_dwPartBadBlocks(),
      m_dwBlockMap() {
  dbgprintf("BBMgr_PhoenixSkipType: construct\n");
}

BBMgr_PhoenixSkipType::~BBMgr_PhoenixSkipType() {
  dbgprintf("BBMgr_PhoenixSkipType: dtor\n");
  smp::FreeMaps(*this, m_dwBlockMap);
}

void BBMgr_PhoenixSkipType::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", __DATE__ " " __TIME__);
  BadBlockMgr::Initialize();
  if (m_dev_blocks <= kBootArea) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Phoenix FileSystem Partition Length exceeds device size.");
    return;
  }
  m_dwPartStart[0] = 0;
  m_dwPartEnd[0] = kBootArea - 1;
  m_dwPartLength[0] = kBootBlocks;
  m_dwPartMaxBad[0] = kBootBlocks;
  m_dwPartStart[1] = kBootArea;
  m_dwPartEnd[1] = m_dev_blocks - 1;
  m_dwPartLength[1] = m_dev_blocks - m_blk_bad_max - kBootArea;
  u32 v;
  if (m_api_p->SFValueGet("Phoenix FileSystem Partition Length", &v)) m_dwPartLength[1] = v;
  // The file-system data and the boot blocks must fit the device.
  if (m_dwPartLength[1] > m_dev_blocks - kBootArea) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Phoenix FileSystem Partition Length exceeds device size.");
    return;
  }
  const u32 spare = m_dwPartEnd[1] - m_dwPartStart[1] - m_dwPartLength[1] + 1;
  m_dwPartMaxBad[1] = spare < 20 ? spare : m_blk_bad_max;

  const u32 last = m_dwPartLength[1] + kBootBlocks - 1;
  for (u32 k = 0; k <= last; ++k) m_api_p->BlockEnableSet(1, k, true);
  for (u32 k = last + 1; k < m_dev_blocks; ++k) m_api_p->BlockEnableSet(1, k, false);
  m_api_p->BlockEnableUpdate();
  smp::AllocMaps(*this, m_dwBlockMap, FILE_NAME);
  if (m_dev_word_size == 2)
    PostLine("Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function "
             "under 16bit mode.\n");
}

u32 BBMgr_PhoenixSkipType::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

void BBMgr_PhoenixSkipType::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

int BBMgr_PhoenixSkipType::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    if (!map) continue;
    std::memset(map, 0xFF, 4 * m_dev_blocks);
    m_dwPartBadBlocks[s][0] = m_dwPartBadBlocks[s][1] = 0;
    for (int i = 0; i < 2; ++i) {
      m_dwPartBadBlocks[s][i] = smp::CountBad(*this, s, m_dwPartStart[i], m_dwPartEnd[i]);
      if (m_dwPartBadBlocks[s][i] > m_dwPartMaxBad[i]) {
        char line[80];
        std::snprintf(line, sizeof line, "Not enough blocks in partition %d on skt %d \n", i, SocketNumChange(s + 1));
        bbcommon::FailSocket(*this, line, s, 0, 1);
      }
      // The file system's logical blocks follow the four boot blocks.
      const u32 first = i == 0 ? m_dwPartStart[0] : m_dwPartStart[1] - kBootBlocks;
      smp::Walk(*this, s, map, first, m_dwPartEnd[i], m_dwPartStart[i]);
    }
  }
  return 0;
}
