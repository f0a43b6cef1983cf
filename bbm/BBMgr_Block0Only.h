// The skip translation with only block 0 selected for programming; the counts
// keep no bad-block allowance.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Block0OnlyType : public BBMgr_Skip {
 public:
  BBMgr_Block0OnlyType(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Block0OnlyType>(params); }

  // Selects block 0, deselects blocks 1 to m_dev_blocks - 2.
  void Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override { return BadBlockMgr::BadBlocksReadNotify(); }
  ~BBMgr_Block0OnlyType() override;
};
