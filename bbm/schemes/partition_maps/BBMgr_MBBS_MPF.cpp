#include "BBMgr_MBBS_MPF.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "MbbsPartitions.h"
#include "dbgport.h"

#define MBBS_FILE "BBMgr_MBBS_MPF"

BB_SCHEME_UNIT(BBMgr_MBBS_MPF, "Multi bad block scheme multi partition style", 0xf3, "..\\BBMgr_MBBS_MPF");

BBMgr_MBBS_MPF::BBMgr_MBBS_MPF(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwBBSPartition(),
      m_pBadFlags(),
      m_pSpecialBBmark(nullptr),
      m_dwPad(),
      m_dwBlockMap() {}

BBMgr_MBBS_MPF::~BBMgr_MBBS_MPF() {
  dbgprintf("BBMgr_MBBS_MPF: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s] && m_api_p) m_api_p->MemFree(m_dwBlockMap[s]);
    if (m_pBadFlags[s] && m_api_p) m_api_p->MemFree(m_pBadFlags[s]);
    m_dwBlockMap[s] = nullptr;
    m_pBadFlags[s] = nullptr;
  }
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
}

void BBMgr_MBBS_MPF::Initialize() {
  BadBlockMgr::Initialize();
  const qmp::Layout l = Slots();
  for (u32 j = 0; j < qmp::kSlots; ++j) mbbs::ReadSlot(*this, l, j, MBBS_FILE);
  char name[48];
  for (u32 i = 0; i < 2; ++i) {
    m_dwBBSPartition[i] = i;
    std::snprintf(name, sizeof name, "ALG_MBBS: BBS %u partition", (unsigned)i);
    m_api_p->SFValueGet(name, &m_dwBBSPartition[i]);
    if (m_dwBBSPartition[i] >= qmp::kSlots) Raise(EXC_CONFIG, __LINE__, MBBS_FILE, "Partition boundary out of range.");
  }
  qmp::CheckLayout(*this, l, MBBS_FILE);
  qmp::SelectByGaps(*this, l, true, true);
  qmp::AllocMaps(*this, m_dwBlockMap, MBBS_FILE);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBadFlags[s]) m_pBadFlags[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks ? m_dev_blocks : 1));
    if (!m_pBadFlags[s]) Raise(EXC_CONFIG, __LINE__, MBBS_FILE, "Not Enough Available Memory.");
  }
  // Sized from the spare area on every page size.
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), MBBS_FILE);
}

void BBMgr_MBBS_MPF::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

void BBMgr_MBBS_MPF::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (qmp::MapEntry(*this, m_dwBlockMap, s, block_num) != qmp::kEmpty) continue;
    mode = DATA_MODE_PER_SOCKET;
    page_p[s] = nullptr;
  }
}

int BBMgr_MBBS_MPF::BadBlocksReadNotify() {
  const int stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_MBBS_MPF::MapBlocks() {
  const u32 dev = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] || !m_pBadFlags[s]) continue;
    for (u32 b = 0; b < dev; ++b) m_dwBlockMap[s][b] = qmp::kEmpty;
    std::memset(m_pBadFlags[s], 0, dev);
    for (u32 i = 0; m_bb_list[s] && i < m_bb_listed[s]; ++i)
      if (m_bb_list[s][i].dwBlock < dev) m_pBadFlags[s][m_bb_list[s][i].dwBlock] = 1;
    MapBlocks_Branch1(s, 0, m_dwBBSPartition[0]);
    MapBlocks_Branch2(s, m_dwBBSPartition[0] + 1, m_dwBBSPartition[1]);
    MapBlocks_Branch3(s, m_dwBBSPartition[1] + 1);
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch1(int s, u32 first, u32 last) {
  u32* map = m_dwBlockMap[s];
  const u8* bad = m_pBadFlags[s];
  for (u32 a = first; a <= last && a < qmp::kSlots; ++a) {
    if (!IsPartitionUsed(a)) continue;  // nothing to place
    bool good = false;
    if (m_dwPartEnd[a] >= m_dwPartStart[a]) {
      for (u32 i = m_dwPartStart[a]; i <= m_dwPartEnd[a]; ++i) {
        if (bad[i]) continue;
        map[i] = i;
        good = true;
      }
    }
    if (!good) {
      mbbs::FailSlot(*this, s, a);
      return;
    }
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch2(int s, u32 first, u32 last) {
  u32* map = m_dwBlockMap[s];
  const u8* bad = m_pBadFlags[s];
  for (u32 a = first; a <= last && a < qmp::kSlots; ++a) {
    if (!IsPartitionUsed(a)) continue;
    bool good = false;
    if (m_dwPartEnd[a] >= m_dwPartStart[a]) {
      // A last block without its pair partner inside the slot stays unplaced.
      for (u32 i = m_dwPartStart[a]; i < m_dwPartEnd[a]; i += 2) {
        map[i] = map[i + 1] = qmp::kEmpty;
        if (bad[i] || bad[i + 1]) continue;
        map[i] = i;
        map[i + 1] = i + 1;
        good = true;
      }
    }
    if (!good) {
      mbbs::FailSlot(*this, s, a);
      return;
    }
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch3(int s, u32 first) {
  u32 counts[qmp::kSlots] = {};
  const qmp::MapRules rules = {mbbs::kShortage, 0, false, first};
  qmp::MapSlots(*this, Slots(), s, m_dwBlockMap[s], counts, rules, MBBS_FILE);
}
