#include "BBMgrDatalight_v41_OMAP.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgrDatalight_v41_OMAP, "FlashFX Pro 4.1 with OMAP", 0xd4, "..\\BBMgr_Datalight_v41_OMAP");

BBMgrDatalight_v41_OMAP::BBMgrDatalight_v41_OMAP(BB_SCHEME_CTOR_ARGS)
    : BBMgrDatalight_v3(BB_SCHEME_CTOR_PASS), m_ECCStoreFrom_Byte(2), m_OMAPECCBlockCnt(4) {
  m_ecc.file = "BBMgr_Datalight_v41_OMAP";
  dbgprintf("BBMgrDatalight_v41_OMAP construct\n");
}

BBMgrDatalight_v41_OMAP::~BBMgrDatalight_v41_OMAP() { dbgprintf("BBMgrDatalight_v41_OMAP Destruct()\n"); }

void BBMgrDatalight_v41_OMAP::Initialize() {
  dbgprintf("BBMgrDatalight_v41_OMAP Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  u32 v = 0;
  if (m_api_p->SFValueGet("OMAP ECC Block Cnt", &v)) m_OMAPECCBlockCnt = v;
  if (m_api_p->SFValueGet("ECC store from", &v)) {
    const s64 limit = (s64)SpareBytes() - 3 * (s64)(MainBytes() / 512);
    if ((s64)v < limit) {
      m_ECCStoreFrom_Byte = (u16)v;
    } else {
      char warn[96];
      std::snprintf(warn, sizeof warn, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                    (int)v, (int)(limit - 1));
      PostLine(warn);
    }
  }
  char line[80];
  std::snprintf(line, sizeof line, "OMAP ECC result store from #%d byte of spare area, 0 based.\n",
                m_ECCStoreFrom_Byte);
  PostLine(line);
}

void BBMgrDatalight_v41_OMAP::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                          ImagePageInfo& req) {
  BBMgrDatalight_v3::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num < m_UBABlocks || page != 0 || SpareBytes() < 4) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    BBMgr_SwapEndian(page_p[s], m_BMPBufSize, nullptr, 0);
    page_p[s][MainBytes() + 3] = 0x00;
    BBMgr_SwapEndian(page_p[s], m_BMPBufSize, nullptr, 0);
  }
}

int BBMgrDatalight_v41_OMAP::BadBlocksReadNotify() { return BBMgrDatalight_v3::BadBlocksReadNotify(); }

int BBMgrDatalight_v41_OMAP::QueryExpOnChipECCState(int block) {
  return (u32)block < m_OMAPECCBlockCnt ? 0 : 15;
}
