#include "BBMgr_HarmanMPF_V2.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_HarmanMPF_V2"

BB_SCHEME_UNIT(BBMgr_HarmanMPF_V2, "Harman Multiple Partition V2 style", 0xdd, "..\\BBMgr_HarmanMPF_V2");

const qmp::Rules BBMgr_HarmanMPF_V2::kRules = {"QMP", qmp::kSlots, true, true,
                                               "Not enough blocks in partition %d on DUT%d \n"};

BBMgr_HarmanMPF_V2::BBMgr_HarmanMPF_V2(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartValidPageCnt(),
      m_dwPartNum(0),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_pSpecialBBmark(nullptr),
      m_dwPad(),
      m_dwBlockMap(),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName(),
      m_szPartValidPageCntName() {}

BBMgr_HarmanMPF_V2::~BBMgr_HarmanMPF_V2() {
  dbgprintf("BBMgr_HarmanMPF_V2: dtor\n");
  qmp::Release(*this);
}

int BBMgr_HarmanMPF_V2::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_HarmanMPF_V2::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_HarmanMPF_V2::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  const qmp::Layout l = qmp::SlotsOf(*this, qmp::kSlots);
  for (u32 j = 0; j < qmp::kSlots; ++j)
    qmp::ReadSlot(*this, l, j, m_szPartStartName[j], m_szPartEndName[j], m_szPartLengthName[j], THIS_FILE);
  m_dwPartNum = 0;
  while (m_dwPartNum < qmp::kSlots && IsPartitionUsed(m_dwPartNum)) ++m_dwPartNum;
  for (u32 number = 5; number <= m_dwPartNum; ++number) {
    std::snprintf(m_szPartValidPageCntName[number - 1], kNameLen, "QMP Partition %u validpagecnt", (unsigned)number);
    SFValueGetPrivate(m_szPartValidPageCntName[number - 1], &m_dwPartValidPageCnt[number - 1], __LINE__, THIS_FILE);
  }
  qmp::CheckLayout(*this, l, THIS_FILE);
  qmp::SelectByGaps(*this, l, kRules.tail, kRules.update);
  qmp::AllocMaps(*this, m_dwBlockMap, THIS_FILE);
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, 64, THIS_FILE);
}

void BBMgr_HarmanMPF_V2::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  for (u32 j = 4; j < m_dwPartNum; ++j) {
    // A partition without data has no last block (Start - 1 belongs to another).
    if (m_dwPartLength[j] == 0) continue;
    const u32 valid = m_dwPartValidPageCnt[j] - (m_dwPartLength[j] - 1) * m_pages_per_block;
    if (block_num == m_dwPartStart[j] + m_dwPartLength[j] - 1 && page < m_pages_per_block && valid < page) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
      return;
    }
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
