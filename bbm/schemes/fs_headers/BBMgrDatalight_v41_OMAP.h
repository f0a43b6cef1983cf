// FlashFX Pro 4.1 on OMAP: the FlashFX 3.0 layout; the map pages carry 0x00 in
// spare byte 3 and the first blocks are programmed with the on-chip ECC off.
#pragma once
#include "BBMgrDatalight_v3.h"

class BBMgrDatalight_v41_OMAP : public BBMgrDatalight_v3 {
 public:
  BBMgrDatalight_v41_OMAP(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v41_OMAP>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  int QueryExpOnChipECCState(int block) override;
  ~BBMgrDatalight_v41_OMAP() override;

  u16 m_ECCStoreFrom_Byte;
  u32 m_OMAPECCBlockCnt;
};
