#include "BBMgr_SkipMPF_V21.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define SMPF_FILE "BBMgr_Skip_Partition_V21"

BB_SCHEME_UNIT(BBMgr_SkipMPF_V21, "Skip with Partition V21 style", 0xd7, "..\\BBMgr_Skip_Partition_V21");

BBMgr_SkipMPF_V21::BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_dwPartNum(0),
      m_pSpecialBBmark(nullptr),
      m_dwPad(),
      m_dwBlockMap(),
      m_dwSpecialStart(509),
      m_dwSpecialEnd(3708),
      m_szPartNumName(nullptr),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName() {}

BBMgr_SkipMPF_V21::~BBMgr_SkipMPF_V21() {
  dbgprintf("BBMgr_SkipMPF_V21: dtor\n");
  smp::FreeMaps(*this, m_dwBlockMap);
  if (m_api_p) bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
}

void BBMgr_SkipMPF_V21::Initialize() {
  BadBlockMgr::Initialize();
  m_dwSpecialStart = 509;
  m_dwSpecialEnd = 3708;
  u32 v;
  if (m_api_p->SFValueGet("SWP: Special Range Start Block", &v)) m_dwSpecialStart = v;
  if (m_api_p->SFValueGet("SWP: Special Range End Block", &v)) m_dwSpecialEnd = v;
  if ((m_dwSpecialEnd - m_dwSpecialStart + 1) & 1) {
    Raise(EXC_CONFIG, __LINE__, SMPF_FILE, "The special Range must have even number of blocks!");
    return;
  }
  m_szPartNumName = smp::kNumberName;
  for (u32 j = 0; j < kMaxPartitions; ++j) {
    m_szPartStartName[j] = smp::SettingName(smp::NAME_START, j);
    m_szPartEndName[j] = smp::SettingName(smp::NAME_END, j);
    m_szPartLengthName[j] = smp::SettingName(smp::NAME_LENGTH, j);
  }
  smp::ReadPartitions(*this, kMaxPartitions, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize,
                      SMPF_FILE);
  smp::DeselectTails(*this, 0, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPad);
  smp::DeselectOutside(*this, m_dwPartNum, m_dwPartStart, m_dwPartEnd);
  m_api_p->BlockEnableUpdate();
  smp::AllocMaps(*this, m_dwBlockMap, SMPF_FILE);
  if (!m_pSpecialBBmark) m_pSpecialBBmark = smp::BuildMarkTable(*this, SMPF_FILE);
}

void BBMgr_SkipMPF_V21::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

int BBMgr_SkipMPF_V21::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) MapBlocks();
  return r;
}

void BBMgr_SkipMPF_V21::MapBlocks() {
  const smp::PairRange pairs = {true, m_dwSpecialStart, m_dwSpecialEnd};
  smp::MapBlocks(*this, kMaxPartitions, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize,
                 &m_dwPartBadBlocks[0][0], m_dwBlockMap, pairs, SMPF_FILE);
}
