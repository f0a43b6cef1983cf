// Partition skip over up to 16 SMP partitions, every partition keeping its spare tail.
#pragma once
#include "BBMgr_SkipMPF_Boot_Base.h"

class BBMgr_SkipMPF_No_OMAP : public BBMgr_SkipMPF_Boot_Base {
 public:
  BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SkipMPF_No_OMAP>(params); }

  void Initialize() override;
  ~BBMgr_SkipMPF_No_OMAP() override;
};
