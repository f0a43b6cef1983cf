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
  smp::ReadNamedPartitions(*this, m_file);
  smp::SelectPartitions(*this, 0, m_file);
  if (!m_pSpecialBBmark) m_pSpecialBBmark = smp::BuildMarkTable(*this, m_file);
}

void BBMgr_SkipMPF_Base::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  smp::Translate(*this, m_dwBlockMap, block_num, translated_block_nums);
}

void BBMgr_SkipMPF_Base::MapPartitions(const smp::PairRange& pairs) { smp::MapPartitions(*this, pairs, m_file); }
