#include "BBMgr_SkipMPF_OMAP.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_Partition_OMAP_boot"

BB_SCHEME_UNIT(BBMgr_SkipMPF_OMAP, "Skip with Partition style", 0x78, "..\\BBMgr_Skip_Partition_OMAP_boot");

BBMgr_SkipMPF_OMAP::BBMgr_SkipMPF_OMAP(BB_SCHEME_CTOR_ARGS)
    : BBMgr_SkipMPF_Boot_Base(BB_SCHEME_CTOR_PASS, FILE_NAME), m_pWorkSpace(nullptr) {}

BBMgr_SkipMPF_OMAP::~BBMgr_SkipMPF_OMAP() {
  dbgprintf("BBMgr_SkipMPF_OMAP: dtor\n");
}

void BBMgr_SkipMPF_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  ReadPartitionSettings();
  if (m_dwPartNum > 0) {
    // Partition 1 takes boot copies on every block but its last, which stays free.
    for (u32 k = m_dwPartStart[0]; k < m_dwPartEnd[0]; ++k) m_api_p->BlockEnableSet(1, k, true);
    if (m_dwPartEnd[0] < m_dev_blocks) m_api_p->BlockEnableSet(1, m_dwPartEnd[0], false);
    m_dwPartLength[0] = m_dwPartSize[0] - 1;
    m_dwPad[0] = 1;
  }
  FinishPartitions(1);

  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  const u32 ws_bytes = m_api_p->WorkSpaceGet(&m_pWorkSpace);
  if (!m_pWorkSpace || ws_bytes < block_bytes) {
    m_pWorkSpace = nullptr;
    Raise(EXC_DATABASE, __LINE__, FILE_NAME, "Work Space not large enough, check Database !!!");
    return;
  }
  // An image shorter than one block leaves erased bytes in the rest of the copy.
  std::memset(m_pWorkSpace, 0xFF, block_bytes);
  u8* dst = m_pWorkSpace;
  m_api_p->ImageBufGet(0, &dst, block_bytes);
}

void BBMgr_SkipMPF_OMAP::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  if (m_dwPartNum > 0 && block_num <= m_dwPartEnd[0] && m_pWorkSpace) {
    if (page >= m_pages_per_block) {
      Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
      return;
    }
    // The boot copy on every socket that places the block.
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      page_p[s] = smp::Placed(*this, m_dwBlockMap, s, block_num) ? m_pWorkSpace + page * m_page_sz_bytes : nullptr;
    return;
  }
  BBMgr_SkipMPF_Boot_Base::PageDataGet(block_num, page, mode, page_p, req);
}

