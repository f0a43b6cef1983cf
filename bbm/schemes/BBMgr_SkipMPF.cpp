#include "BBMgr_SkipMPF.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define SMPF_FILE "BBMgr_Skip_Partition"

BB_SCHEME_UNIT(BBMgr_SkipMPF, "Skip with Partition style", 0x42, "..\\BBMgr_Skip_Partition");

BBMgr_SkipMPF::BBMgr_SkipMPF(BB_SCHEME_CTOR_ARGS)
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
      m_szPartNumName(nullptr),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName() {}

BBMgr_SkipMPF::~BBMgr_SkipMPF() {
  dbgprintf("BBMgr_SkipMPF: dtor\n");
  smp::FreeMaps(*this, m_dwBlockMap);
  if (m_api_p) bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
}

void BBMgr_SkipMPF::Initialize() {
  BadBlockMgr::Initialize();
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

void BBMgr_SkipMPF::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

int BBMgr_SkipMPF::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) MapBlocks();
  return r;
}

void BBMgr_SkipMPF::MapBlocks() {
  const smp::PairRange none = {false, 0, 0};
  smp::MapBlocks(*this, kMaxPartitions, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize,
                 &m_dwPartBadBlocks[0][0], m_dwBlockMap, none, SMPF_FILE);
}
