// The EFS layout with every bad block of the device counted against the padding.
#pragma once
#include "BBMgr_QualcommEFS.h"

class BBMgr_Qualcomm6280EFS : public BBMgr_QualcommEFS {
 public:
  BBMgr_Qualcomm6280EFS(BB_SCHEME_CTOR_ARGS) : BBMgr_QualcommEFS(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Qualcomm6280EFS>(params); }
  int BadBlocksReadNotify() override;
  ~BBMgr_Qualcomm6280EFS() override;
};
