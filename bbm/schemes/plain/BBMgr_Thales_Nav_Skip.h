// Plain skip from block 0, with no three-argument translation.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Thales_Nav_Skip : public BadBlockMgr {
 public:
  BBMgr_Thales_Nav_Skip(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Thales_Nav_Skip>(params); }

  // Skip translation from block 0; 40 past the device on any socket.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  ~BBMgr_Thales_Nav_Skip() override;
};
