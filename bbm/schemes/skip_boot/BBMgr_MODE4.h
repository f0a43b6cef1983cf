// Block 0 of each socket holds a signed list of that socket's bad blocks; the
// image follows from the next good block on.
#pragma once
#include "SignedList.h"

class BBMgr_MODE4 : public SignedListMgr {
 public:
  BBMgr_MODE4(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MODE4>(params); }

  int BadBlocksReadNotify() override;
  ~BBMgr_MODE4() override;
};
