#include "BBMgr_BH200_Broadcom.h"

#include <algorithm>
#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define BH200_FILE "BBMgr_BH200_Broadcom"

BB_SCHEME_UNIT(BBMgr_BH200_Broadcom, "BroadCom XOR Remapping", 0x56, "..\\BBMgr_BH200_Broadcom");

BBMgr_BH200_Broadcom::BBMgr_BH200_Broadcom(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_dwPad(),
      m_dwBlockMap(),
      m_dwXorBadBlocks(),
      m_dwStartOffset(0),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName() {}

BBMgr_BH200_Broadcom::~BBMgr_BH200_Broadcom() {
  dbgprintf("BBMgr_BH200_Broadcom: dtor\n");
  qmp::FreeMaps(*this, m_dwBlockMap);
  qmp::FreeMaps(*this, m_dwXorBadBlocks);
}

u32 BBMgr_BH200_Broadcom::StartOffset() const {
  const u64 bytes = (u64)BlockBytes() * m_dev_blocks;
  if (bytes <= 0x8000000u) return 0x18000000u;
  if (bytes <= 0x10000000u) return 0x10000000u;
  return 0;
}

void BBMgr_BH200_Broadcom::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  const qmp::Layout l = qmp::SlotsOf(*this, qmp::kSlots);
  for (u32 j = 0; j < qmp::kSlots; ++j)
    qmp::ReadSlot(*this, l, j, m_szPartStartName[j], m_szPartEndName[j], m_szPartLengthName[j], BH200_FILE);
  qmp::CheckLayout(*this, l, BH200_FILE);
  if (BlockBytes() == 0) Raise(EXC_CONFIG, __LINE__, BH200_FILE, "Page Size is not supported");
  // The view is defined inside the 512 MiB window only.
  for (u32 j = 0; j < qmp::kSlots; ++j)
    if (IsPartitionUsed(j) && m_dwPartEnd[j] >= WindowBlocks())
      Raise(EXC_CONFIG, __LINE__, BH200_FILE, "Partition End Address exceeds device size.");
  m_dwStartOffset = StartOffset();
  dbgprintf("m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", (int)m_dev_blocks, (unsigned)m_dwStartOffset);
  qmp::SelectByGaps(*this, l, true, true);
  qmp::AllocMaps(*this, m_dwBlockMap, BH200_FILE);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwXorBadBlocks[s]) continue;
    m_dwXorBadBlocks[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * (m_blk_bad_max ? m_blk_bad_max : 1)));
    if (!m_dwXorBadBlocks[s]) Raise(EXC_CONFIG, __LINE__, BH200_FILE, "Not Enough Available Memory.");
  }
}

int BBMgr_BH200_Broadcom::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  m_dwStartOffset = StartOffset();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 listed = m_bb_list[s] ? std::min(m_bb_listed[s], m_blk_bad_max) : 0;
    if (!listed || !m_dwXorBadBlocks[s]) continue;
    for (u32 k = 0; k < listed; ++k) m_dwXorBadBlocks[s][k] = ViewOf(m_bb_list[s][k].dwBlock);
    std::sort(m_dwXorBadBlocks[s], m_dwXorBadBlocks[s] + listed);
  }
  MapBlocks();
  return 0;
}

void BBMgr_BH200_Broadcom::MapBlocks() {
  const u32 dev = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    if (!map) continue;
    for (u32 b = 0; b < dev; ++b) map[b] = qmp::kEmpty;
    const u32* list = m_dwXorBadBlocks[s];
    const u32 listed = list && m_bb_list[s] ? std::min(m_bb_listed[s], m_blk_bad_max) : 0;
    for (u32 j = 0; j < qmp::kSlots; ++j) {
      m_dwPartBadBlocks[s][j] = 0;
      if (!IsPartitionUsed(j)) continue;
      const u32 start = m_dwPartStart[j], end = m_dwPartEnd[j];
      for (u32 i = 0; i < listed; ++i)
        if (start <= list[i] && list[i] <= end) ++m_dwPartBadBlocks[s][j];
      if (m_dwPartBadBlocks[s][j] > m_dwPartSize[j] - m_dwPartLength[j]) {
        char msg[64];
        std::snprintf(msg, sizeof msg, "Not enough blocks in partition %d on DUT%d \n", (int)j, SocketNumChange(s + 1));
        bbcommon::FailSocket(*this, msg, s, 0, 1);
      }
      if (end >= dev) Raise(EXC_ASSERT, __LINE__, BH200_FILE, "assert failed: endPart<m_dev_blocks");
      if ((s32)start < 0) Raise(EXC_ASSERT, __LINE__, BH200_FILE, "assert failed: logBlock>=0");
      if (start >= WindowBlocks()) continue;
      u32 cursor = 0;
      while (cursor < listed && list[cursor] < start) ++cursor;
      u32 v = start;
      for (u32 k = start; k <= end; ++k) {
        while (cursor < listed && list[cursor] <= v) {
          if (list[cursor] == v) ++v;
          ++cursor;
        }
        map[k] = DeviceOf(v++);
      }
    }
  }
}
