#include "BBMgr_SkipMPF_Base.h"

#include "BBSchemeCommon.h"

BBMgr_SkipMPF_Base::BBMgr_SkipMPF_Base(BB_SCHEME_CTOR_ARGS, const char* file)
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
      m_szPartEndName(),
      m_file(file) {}

BBMgr_SkipMPF_Base::~BBMgr_SkipMPF_Base() {
  smp::FreeMaps(*this, m_dwBlockMap);
  if (m_api_p) bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
}

void BBMgr_SkipMPF_Base::SetUpPartitions() {
  m_szPartNumName = smp::kNumberName;
  for (u32 j = 0; j < kMaxPartitions; ++j) {
    m_szPartStartName[j] = smp::SettingName(smp::NAME_START, j);
    m_szPartEndName[j] = smp::SettingName(smp::NAME_END, j);
    m_szPartLengthName[j] = smp::SettingName(smp::NAME_LENGTH, j);
  }
  smp::ReadPartitions(*this, kMaxPartitions, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize,
                      m_file);
  smp::DeselectTails(*this, 0, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPad);
  smp::DeselectOutside(*this, m_dwPartNum, m_dwPartStart, m_dwPartEnd);
  m_api_p->BlockEnableUpdate();
  smp::AllocMaps(*this, m_dwBlockMap, m_file);
  if (!m_pSpecialBBmark) m_pSpecialBBmark = smp::BuildMarkTable(*this, m_file);
}

void BBMgr_SkipMPF_Base::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_SkipMPF_Base::MapPartitions(const smp::PairRange& pairs) {
  smp::MapBlocks(*this, kMaxPartitions, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize,
                 &m_dwPartBadBlocks[0][0], m_dwBlockMap, pairs, m_file);
}
