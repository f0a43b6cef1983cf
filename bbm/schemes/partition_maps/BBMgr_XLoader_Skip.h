#pragma once
#include "BBMgr_GenericMPF.h"

// The generic layout under another entry.
class BBMgr_XLoader_Skip : public BBMgr_GenericMPF {
 public:
  BBMgr_XLoader_Skip(BB_SCHEME_CTOR_ARGS) : BBMgr_GenericMPF(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_XLoader_Skip>(params); }
  ~BBMgr_XLoader_Skip() override {}
};
