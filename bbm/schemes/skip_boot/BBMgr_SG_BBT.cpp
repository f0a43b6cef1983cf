#include "BBMgr_SG_BBT.h"

#include <cstdio>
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
  SFValueGetPrivate("Hardware ECC", &m_dwHardwareECC, __LINE__, FILE_NAME);
  char msg[64];
  std::snprintf(msg, sizeof msg, "ECC config for BBT %d \n", (int)m_dwHardwareECC);
  PostLine(msg);
  smp::AllocMaps(*this, m_dwBlockMap, FILE_NAME);
  // The image ends below the spare pool, whose blocks have no place on the devices.
  const u32 data = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  UserDataSizeCheck(data * m_dwBlockBytes);
  bbcommon::DeselectBlocks(*this, data, m_dev_blocks > 2 ? m_dev_blocks - 2 : 0, false, false);
  m_api_p->BlockEnableSet(1, m_dev_blocks - 1, true);
  m_api_p->BlockEnableSet(1, m_dev_blocks - 2, true);
  m_api_p->BlockEnableUpdate();
  m_pWorkSpace = sgtable::WorkSpace(*this, m_dwPageBytes, msg, FILE_NAME);
}

void BBMgr_SG_BBT::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_SG_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                               ImagePageInfo& req) {
  if ((block_num == m_dev_blocks - 1 || block_num == m_dev_blocks - 2) && page < 2 && m_pWorkSpace) {
    const u32 copy = block_num == m_dev_blocks - 1 ? 0 : 1;
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      page_p[s] = smp::Placed(*this, m_dwBlockMap, s, block_num)
                      ? sgtable::Page(m_pWorkSpace, m_dwPageBytes, s, copy, page)
                      : nullptr;
    return;
  }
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
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    sgtable::Build(*this, m_pWorkSpace, m_dwPageBytes, s);
    if (m_dwHardwareECC == 0)
      for (u32 copy = 0; copy < 2; ++copy)
        for (u32 page = 0; page < 2; ++page)
          sgtable::HammingCodes(sgtable::Page(m_pWorkSpace, m_dwPageBytes, s, copy, page), m_dwMainBytes);
  }
  return 0;
}
