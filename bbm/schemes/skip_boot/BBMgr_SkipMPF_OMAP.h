// Partition skip over up to 16 SMP partitions; every good block of partition 1
// but its last receives a copy of the image's first block.
#pragma once
#include "BBMgr_SkipMPF_Boot_Base.h"

class BBMgr_SkipMPF_OMAP : public BBMgr_SkipMPF_Boot_Base {
 public:
  BBMgr_SkipMPF_OMAP(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SkipMPF_OMAP>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  ~BBMgr_SkipMPF_OMAP() override;

  u8* m_pWorkSpace;
};
