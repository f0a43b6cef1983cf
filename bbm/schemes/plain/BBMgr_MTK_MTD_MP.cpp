#include "BBMgr_MTK_MTD_MP.h"

#include <cstdio>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MTK_FILE "BBMgr_MTK_MTD_MP"

BB_SCHEME_UNIT(BBMgr_MTK_MTD_MP, "MTK_MTD_MP", 0xd5, "..\\BBMgr_MTK_MTD_MP");

BBMgr_MTK_MTD_MP::BBMgr_MTK_MTD_MP(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS) {
  for (u32 i = 0; i < MTK_MTD_MP_PARTS; ++i) {
    m_dwPartPhyStart[i] = 0xFFFFFFFFu;
    m_dwPartDataStart[i] = 0;
    m_dwPartDataSize[i] = 0;
  }
  dbgprintf("BBMgr_MTK_MTD_MP: ctor\n");
}

BBMgr_MTK_MTD_MP::~BBMgr_MTK_MTD_MP() { dbgprintf("BBMgr_MTK_MTD_MP: dtor\n"); }

u32 BBMgr_MTK_MTD_MP::NumBlocksProgGet() { return bbcommon::PlainBlockCount(*this); }

int BBMgr_MTK_MTD_MP::PartitionOf(u32 block) const {
  for (u32 i = 0; i < MTK_MTD_MP_PARTS; ++i)
    if (IsPartitionUsed(i) && block >= m_dwPartDataStart[i] && block - m_dwPartDataStart[i] < m_dwPartDataSize[i])
      return (int)i;
  return -1;
}

void BBMgr_MTK_MTD_MP::Initialize() {
  BadBlockMgr::Initialize();
  dbgprintf("BBMgr_MTK_MTD_MP::Initialize()\n");
  const u32 block_bytes = m_mainarea_sz_bytes * m_pages_per_block;

  for (u32 i = 0; i < MTK_MTD_MP_PARTS; ++i) {
    char name[40];
    u32 value = 0;
    m_dwPartPhyStart[i] = 0xFFFFFFFFu;
    m_dwPartDataSize[i] = 0;
    std::snprintf(name, sizeof name, "Partition %d Physical Start", (int)i);
    if (m_api_p && m_api_p->SFValueGet(name, &value)) m_dwPartPhyStart[i] = value / block_bytes;
    value = 0;
    std::snprintf(name, sizeof name, "Partition %d Data Size", (int)i);
    if (m_api_p && m_api_p->SFValueGet(name, &value)) m_dwPartDataSize[i] = value / block_bytes;
    m_dwPartDataStart[i] = i == 0 ? 0 : m_dwPartDataStart[i - 1] + m_dwPartDataSize[i - 1];
    if (!IsPartitionUsed(i)) continue;
    char line[120];
    std::snprintf(line, sizeof line, "Partition #%d: PhyStartBlock#%d, DataStartBlock#%d, DataBlocks#%d\n", (int)i,
                  (int)m_dwPartPhyStart[i], (int)m_dwPartDataStart[i], (int)m_dwPartDataSize[i]);
    PostLine(line);
  }

  if (m_api_p) {
    for (u32 b = 0; b < NumBlocksProgGet(); ++b)
      if (m_api_p->BlockEnableGet(1, b) && PartitionOf(b) < 0) m_api_p->BlockEnableSet(1, b, false);
    m_api_p->BlockEnableUpdate();
  }

  PostLine("Please note data blocks should be continuously allocated, NO padding data!!!!\n");
  PostLine("Please note FW >= 5.35.00 required!!!!\n");
}

void BBMgr_MTK_MTD_MP::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const int part = PartitionOf(block_num);
  if (part < 0) {
    dbgprintf("blk = #%d, doesn't belongs to any partition!\n", (int)block_num);
    Raise(EXC_BLOCK_RANGE, __LINE__, MTK_FILE, nullptr);
    return;
  }
  const u32 candidate = m_dwPartPhyStart[part] + (block_num - m_dwPartDataStart[part]);
  BadBlockMgr::BlockNumTranslate_Skip(candidate, translated_block_nums, 0);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (translated_block_nums[s] < m_dev_blocks) continue;
    dbgprintf("blk = #%d, dut = #%d, translated_block_nums#%d OVER RANGE as >= #%d blcks\n", (int)block_num, s,
              (int)translated_block_nums[s], (int)m_dev_blocks);
    Raise(EXC_BLOCK_RANGE, __LINE__, MTK_FILE, nullptr);
    return;
  }
}
