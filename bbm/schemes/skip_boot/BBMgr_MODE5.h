// Block 0 of each socket holds a signed list of that socket's bad blocks with a
// 16-bit count; the image follows from the next good block on.
#pragma once
#include "SignedList.h"

class BBMgr_MODE5 : public SignedListMgr {
 public:
  BBMgr_MODE5(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MODE5>(params); }

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MODE5() override;
};
