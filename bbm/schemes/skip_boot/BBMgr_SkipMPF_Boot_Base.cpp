#include "BBMgr_SkipMPF_Boot_Base.h"

#include "SmpPartitions.h"

BBMgr_SkipMPF_Boot_Base::BBMgr_SkipMPF_Boot_Base(BB_SCHEME_CTOR_ARGS, const char* file)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_dev_word_size * m_page_size),
      m_dwSpareBytes(m_dev_word_size * m_spare_sz_words),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_dwPartNum(0),
      m_dwPad(),
      m_dwBlockMap(),
      m_szPartNumName(nullptr),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName(),
      m_file(file) {}

BBMgr_SkipMPF_Boot_Base::~BBMgr_SkipMPF_Boot_Base() { smp::FreeMaps(*this, m_dwBlockMap); }

void BBMgr_SkipMPF_Boot_Base::ReadPartitionSettings() {
  m_szPartNumName = smp::kNumberName;
  for (u32 j = 0; j < kMaxPartitions; ++j) {
    m_szPartStartName[j] = smp::SettingName(smp::NAME_START, j);
    m_szPartEndName[j] = smp::SettingName(smp::NAME_END, j);
    m_szPartLengthName[j] = smp::SettingName(smp::NAME_LENGTH, j);
  }
  smp::ReadPartitions(*this, kMaxPartitions, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize,
                      m_file);
}

void BBMgr_SkipMPF_Boot_Base::FinishPartitions(u32 first) {
  smp::DeselectTails(*this, first, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPad);
  // Blocks outside every partition have no place on the devices.
  smp::DeselectOutside(*this, m_dwPartNum, m_dwPartStart, m_dwPartEnd);
  m_api_p->BlockEnableUpdate();
  smp::AllocMaps(*this, m_dwBlockMap, m_file);
}

void BBMgr_SkipMPF_Boot_Base::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_SkipMPF_Boot_Base::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                          ImagePageInfo& req) {
  if (smp::WithholdUnplaced(*this, m_dwBlockMap, block_num, page, mode, page_p, req)) return;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

int BBMgr_SkipMPF_Boot_Base::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) MapBlocks();
  return r;
}

void BBMgr_SkipMPF_Boot_Base::MapBlocks() {
  const smp::PairRange none = {false, 0, 0};
  smp::MapBlocks(*this, kMaxPartitions, m_dwPartNum, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize,
                 &m_dwPartBadBlocks[0][0], m_dwBlockMap, none, m_file);
}
