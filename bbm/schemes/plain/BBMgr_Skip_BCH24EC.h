// The skip scheme under an entry of its own; every page straight from the image.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Skip_BCH24EC : public BBMgr_Skip {
 public:
  BBMgr_Skip_BCH24EC(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_BCH24EC>(params); }
  ~BBMgr_Skip_BCH24EC() override;
};
