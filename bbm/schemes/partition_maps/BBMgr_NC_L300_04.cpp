#include "BBMgr_NC_L300_04.h"

#include <cstdio>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define NCL300_FILE "BBMgr_NC_L300_04"

BB_SCHEME_UNIT(BBMgr_NC_L300_04, "NComputing L300 0.4", 0xb6, "..\\BBMgr_NC_L300_04");

BBMgr_NC_L300_04::BBMgr_NC_L300_04(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_V21_MEMBERS_INIT {}

BBMgr_NC_L300_04::~BBMgr_NC_L300_04() {
  dbgprintf("BBMgr_NC_L300_04: dtor\n");
  qmp::V21Release(*this);
}

void BBMgr_NC_L300_04::Initialize() { qmp::V21Initialize(*this, false, NCL300_FILE); }

void BBMgr_NC_L300_04::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                   ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  bool unplaced = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) unplaced |= qmp::MapEntry(*this, m_dwBlockMap, s, block_num) == qmp::kEmpty;
  if (!unplaced) return;
  mode = DATA_MODE_PER_SOCKET;
  u8* const data = page_p[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    page_p[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num) == qmp::kEmpty ? nullptr : data;
}

void BBMgr_NC_L300_04::MapBlocks() {
  if (!m_dwPartStart) return;
  const u32 dev = m_dev_blocks, o = m_dwDataOffsetBlocks, n = m_dwMaxPartitions;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    for (u32 b = 0; b < dev; ++b) map[b] = qmp::kEmpty;
    // Partition 0: block for block, bad blocks left unplaced.
    if (IsPartitionUsed(0)) {
      for (u32 k = m_dwPartStart[0]; k < m_dwPartEnd[0] && k < dev; ++k)
        map[k] = k < o || bbcommon::IsListed(*this, s, k - o) ? qmp::kEmpty : k - o;
    }
    for (u32 i = 0; i < n; ++i) m_dwPartBadBlocks[s][i] = 0;
    const BadBlkTable* list = m_bb_list[s];
    const u32 listed = list ? m_bb_listed[s] : 0;
    for (u32 i = 1; i < n; ++i) {
      if (!IsPartitionUsed(i)) continue;
      const u32 start = m_dwPartStart[i], end = m_dwPartEnd[i];
      for (u32 e = 0; e < listed; ++e)
        if (start <= list[e].dwBlock && list[e].dwBlock <= end) ++m_dwPartBadBlocks[s][i];
      char msg[64];
      if (m_dwPartBadBlocks[s][i] > m_dwPartSize[i] - m_dwPartLength[i]) {
        std::snprintf(msg, sizeof msg, "Not enough blocks in partition %d on DUT%d \n", (int)i, SocketNumChange(s + 1));
        bbcommon::FailSocket(*this, msg, s, 0, 1);
      }
      if (bbcommon::IsListed(*this, s, 7)) {
        std::snprintf(msg, sizeof msg, "Block#7 is bad on DUT%d \n", SocketNumChange(s + 1));
        bbcommon::FailSocket(*this, msg, s, 0, 1);
      }
      if (end >= dev) Raise(EXC_ASSERT, __LINE__, NCL300_FILE, "assert failed: endPart<m_dev_blocks");
      if ((s32)start < 0) Raise(EXC_ASSERT, __LINE__, NCL300_FILE, "assert failed: logBlock>=0");
      // Any listed block is passed over while the cursor lasts; past it a data
      // block still never takes a listed one.
      u32 cursor = 0;
      while (cursor < listed && list[cursor].dwBlock < start) ++cursor;
      u32 p = start - o;
      for (u32 k = start; k <= end; ++k) {
        while (bbcommon::IsListed(*this, s, p)) {
          if (cursor < listed)
            ++cursor;
          else if (k - start < o)
            break;
          ++p;
        }
        map[k] = p++;
      }
    }
  }
}
