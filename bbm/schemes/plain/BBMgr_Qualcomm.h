// Skip placement under a class of its own: the base of the partition-map schemes.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Qualcomm : public BBMgr_Skip {
 public:
  BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Qualcomm>(params); }

  void NewImageDataNotify() override {}
  ~BBMgr_Qualcomm() override;
};
