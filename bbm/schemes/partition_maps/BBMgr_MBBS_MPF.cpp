#include "BBMgr_MBBS_MPF.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MBBS_FILE "BBMgr_MBBS_MPF"

BB_SCHEME_UNIT(BBMgr_MBBS_MPF, "Multi bad block scheme multi partition style", 0xf3, "..\\BBMgr_MBBS_MPF");

namespace {
const char* const kShortage = "Not enough blocks in partition %d on SKT %d \n";
}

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
  char name[48];
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    u32 start = 0, length = 0, size = 0;
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %u Start", (unsigned)j);
    bool used = m_api_p->SFValueGet(name, &start);
    if (used) {
      std::snprintf(name, sizeof name, "ALG_MBBS: Partition %u Length", (unsigned)j);
      used = m_api_p->SFValueGet(name, &length);
    }
    if (used) {
      std::snprintf(name, sizeof name, "ALG_MBBS: Partition %u Size", (unsigned)j);
      used = m_api_p->SFValueGet(name, &size);
    }
    if (!used) {
      m_dwPartStart[j] = m_dwPartEnd[j] = m_dwPartLength[j] = m_dwPartSize[j] = qmp::kEmpty;
      continue;
    }
    if (length > size) Raise(EXC_CONFIG, __LINE__, MBBS_FILE, "Partition size too small for data.");
    if (j >= 2 && start < m_dwPartStart[j - 1] + m_dwPartSize[j - 1])
      Raise(EXC_CONFIG, __LINE__, MBBS_FILE, "Partition overlap.");
    m_dwPartStart[j] = start;
    m_dwPartLength[j] = length;
    m_dwPartSize[j] = size;
    m_dwPartEnd[j] = start + size - 1;
    // Branches 1 and 2 place blocks up to End.
    if ((u64)start + size > m_dev_blocks)
      Raise(EXC_CONFIG, __LINE__, MBBS_FILE, "Partition End Address exceeds device size.");
  }
  for (u32 i = 0; i < 2; ++i) {
    m_dwBBSPartition[i] = i;
    std::snprintf(name, sizeof name, "ALG_MBBS: BBS %u partition", (unsigned)i);
    m_api_p->SFValueGet(name, &m_dwBBSPartition[i]);
    if (m_dwBBSPartition[i] >= qmp::kSlots) Raise(EXC_CONFIG, __LINE__, MBBS_FILE, "Partition boundary out of range.");
  }
  const qmp::Layout l = Slots();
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

void BBMgr_MBBS_MPF::FailSlot(int s, u32 a) const {
  char msg[64];
  std::snprintf(msg, sizeof msg, kShortage, (int)a, SocketNumChange(s + 1));
  bbcommon::FailSocket(*this, msg, s, 0, 1);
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
      FailSlot(s, a);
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
      FailSlot(s, a);
      return;
    }
  }
}

void BBMgr_MBBS_MPF::MapBlocks_Branch3(int s, u32 first) {
  u32 counts[qmp::kSlots] = {};
  const qmp::MapRules rules = {kShortage, 0, false, first};
  qmp::MapSlots(*this, Slots(), s, m_dwBlockMap[s], counts, rules, MBBS_FILE);
}
