#include "BBMgr_SG_BBT.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SgTable.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_SG_BBT"

BB_SCHEME_UNIT(BBMgr_SG_BBT, "Skip_SG_BBT", 0xe3, "..\\BBMgr_Skip_SG_BBT");

BBMgr_SG_BBT::BBMgr_SG_BBT(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_dev_word_size * m_page_size),
      m_dwSpareBytes(m_dev_word_size * m_spare_sz_words),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_dwBlockBytes(m_dwPageBytes * m_pages_per_block),
      m_dwBlockMap(),
      m_dwSktBlock(),
      m_pWorkSpace(nullptr),
      m_dwHardwareECC(0) {
  sgtable::CheckGeometry(*this, FILE_NAME);
  m_bb_mark_offset = 48;
}

BBMgr_SG_BBT::~BBMgr_SG_BBT() {
  dbgprintf("BBMgr_SG_BBT: dtor\n");
  smp::FreeMaps(*this, m_dwBlockMap);
}

void BBMgr_SG_BBT::Initialize() {
  BadBlockMgr::Initialize();
  char msg[64];
  sgtable::ReadHardwareEcc(*this, &m_dwHardwareECC, msg, sizeof msg, FILE_NAME);
  smp::AllocMaps(*this, m_dwBlockMap, FILE_NAME);
  // The spare pool's blocks have no place on the devices, nor the image's own
  // pages under the two table pages of each table block.
  const u32 data = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  const u32 tables = m_dev_blocks > 2 ? m_dev_blocks - 2 : 0;
  if (tables > data) ImageSpanDeclare((u64)data * m_dwBlockBytes, (u64)(tables - data) * m_dwBlockBytes, false);
  for (u32 t = tables; t < m_dev_blocks; ++t) ImageSpanDeclare((u64)t * m_dwBlockBytes, 2ull * m_dwPageBytes, false);
  bbcommon::DeselectBlocks(*this, data, m_dev_blocks > 2 ? m_dev_blocks - 2 : 0, false, false);
  sgtable::SelectTable(*this);
  m_pWorkSpace = sgtable::WorkSpace(*this, m_dwPageBytes, msg, FILE_NAME);
}

void BBMgr_SG_BBT::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_SG_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                               ImagePageInfo& req) {
  if (sgtable::TablePageGet(*this, m_pWorkSpace, m_dwPageBytes, m_dwBlockMap, block_num, page, 2, mode, page_p)) return;
  // Blocks between the skipped area and the table have no place on any socket.
  if (smp::WithholdUnplaced(*this, m_dwBlockMap, block_num, page, mode, page_p, req)) return;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

void BBMgr_SG_BBT::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (m_pWorkSpace) sgtable::Clear(m_pWorkSpace, m_dwPageBytes, 31);
}

int BBMgr_SG_BBT::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
  const u32 lower = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  for (u32 j = 0; j < lower; ++j) {
    BBMgr_Skip::BlockNumTranslate(j, m_dwSktBlock);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwBlockMap[s][j] = m_dwSktBlock[s];
  }
  sgtable::MapTop(*this, m_dwBlockMap, lower);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    sgtable::BuildCoded(*this, m_pWorkSpace, m_dwPageBytes, s, [this](u8* p) {
      if (m_dwHardwareECC == 0) sgtable::HammingCodes(p, m_dwMainBytes);
    });
  return 0;
}
