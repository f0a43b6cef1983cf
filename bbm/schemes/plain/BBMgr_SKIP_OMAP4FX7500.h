// The skip scheme with logical block 0 always on block 0; a bad block 0 fails
// the socket.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_SKIP_OMAP4FX7500 : public BBMgr_Skip {
 public:
  BBMgr_SKIP_OMAP4FX7500(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SKIP_OMAP4FX7500>(params); }

  // Calls the three-argument form with first block 0.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override { return BadBlockMgr::BadBlocksReadNotify(); }
  ~BBMgr_SKIP_OMAP4FX7500() override;

  // Logical block 0 stays on 0; others as the skip scheme.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) override;
};
