#include "BBMgr_SG_BBT_MPF.h"

#include "BBSchemeRegistry.h"
#include "SgMpf.h"
#include "SgTable.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_SG_BBT_MPF"

BB_SCHEME_UNIT(BBMgr_SG_BBT_MPF, "Skip_SG_BBT_MPF", 0xf4, "..\\BBMgr_Skip_SG_BBT_MPF");

BBMgr_SG_BBT_MPF::BBMgr_SG_BBT_MPF(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_dev_word_size * m_page_size),
      m_dwSpareBytes(m_dev_word_size * m_spare_sz_words),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_dwBlockBytes(m_dwPageBytes * m_pages_per_block),
      m_szMsg(),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartAttribute(),
      m_dwPartBadBlocks(),
      m_dwBlockMap(),
      m_dwSktBlock(),
      m_pWorkSpace(nullptr),
      m_dwHardwareECC(0) {
  sgtable::CheckGeometry(*this, FILE_NAME);
  m_bb_mark_offset = 48;
}

BBMgr_SG_BBT_MPF::~BBMgr_SG_BBT_MPF() {
  dbgprintf("BBMgr_SG_BBT_MPF: dtor\n");
  qmp::FreeMaps(*this, m_dwBlockMap);
}

void BBMgr_SG_BBT_MPF::Initialize() {
  BadBlockMgr::Initialize();
  sgtable::ReadHardwareEcc(*this, &m_dwHardwareECC, m_szMsg, sizeof m_szMsg, FILE_NAME);
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, nullptr, kSlots};
  sgmpf::ReadSlots(*this, l, m_dwPartAttribute, FILE_NAME);
  qmp::AllocMaps(*this, m_dwBlockMap, FILE_NAME);

  const u32 d = m_dev_blocks;
  for (u32 b = 0; b < d; ++b) m_api_p->BlockEnableSet(1, b, false);
  for (u32 j = 0; j < kSlots; ++j) {
    if (!IsPartitionUsed(j)) continue;
    const u32 start = m_dwPartStart[j];
    const u64 data_end = (u64)start + m_dwPartLength[j];
    if ((s32)start < 0 || start > d) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Partition Start Address is invalid value.");
      return;
    }
    if ((s32)(u32)data_end < 0 || data_end > d) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Partition Length is invalid value.");
      return;
    }
    for (u32 b = start; b < data_end; ++b) m_api_p->BlockEnableSet(1, b, true);
  }
  sgtable::SelectTable(*this);
  m_pWorkSpace = sgtable::WorkSpace(*this, m_dwPageBytes, m_szMsg, FILE_NAME);
}

void BBMgr_SG_BBT_MPF::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

void BBMgr_SG_BBT_MPF::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                   ImagePageInfo& req) {
  if (sgtable::TablePageGet(*this, m_pWorkSpace, m_dwPageBytes, m_dwBlockMap, block_num, page, 2, mode, page_p)) return;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

void BBMgr_SG_BBT_MPF::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (m_pWorkSpace) sgtable::Clear(m_pWorkSpace, m_dwPageBytes, 31);
}

int BBMgr_SG_BBT_MPF::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, nullptr, kSlots};
  sgmpf::MapAndBuild(*this, l, m_dwBlockMap, &m_dwPartBadBlocks[0][0], m_pWorkSpace, m_dwPageBytes, FILE_NAME,
                     [this](u8* p) {
                       if (m_dwHardwareECC == 0) sgtable::HammingCodes(p, m_dwMainBytes);
                     });
  return 0;
}
