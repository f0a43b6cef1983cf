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

void BBMgr_SkipMPF_Boot_Base::ReadPartitionSettings() { smp::ReadNamedPartitions(*this, m_file); }

void BBMgr_SkipMPF_Boot_Base::FinishPartitions(u32 first) { smp::SelectPartitions(*this, first, m_file); }

void BBMgr_SkipMPF_Boot_Base::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  smp::Translate(*this, m_dwBlockMap, block_num, translated_block_nums);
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

void BBMgr_SkipMPF_Boot_Base::MapBlocks() { smp::MapPartitions(*this, smp::kNoPairs, m_file); }
