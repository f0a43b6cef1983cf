// GBBM 2.2 of the SMD image format that rebuilds its generated pages at the start
// of every programming pass (page 0 of logical block 0).
#pragma once
#include "BBMgr_GBBM22_SMDImageFormat.h"

class BBMgr_GBBM22_AMAX : public BBMgr_GBBM22_SMDImageFormat {
 public:
  BBMgr_GBBM22_AMAX(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GBBM22_AMAX>(params); }

  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;

 protected:
  const char* FileName() const override { return "BBMgr_GBBM22_AMAX"; }
};
