// RBA remap table of the larger LGE device: the same layout higher up.
#pragma once
#include "BBMgrRBALGE25.h"

class BBMgrRBALGE22 : public BBMgrRBALGE25 {
 public:
  BBMgrRBALGE22(BB_SCHEME_CTOR_ARGS) : BBMgrRBALGE25(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrRBALGE22>(params); }
  void Initialize() override;
};
