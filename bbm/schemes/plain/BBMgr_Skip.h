// Each logical block goes to the next block that is not bad on its socket.
// A class below this one changes both translation forms by overriding the
// three-argument one; it then needs `using BBMgr_Skip::BlockNumTranslate;` to keep
// the two-argument form visible.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Skip : public BadBlockMgr {
 public:
  BBMgr_Skip(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip>(params); }

  // Calls the three-argument form with first block 0.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_Skip() override;

  // Skip translation counted from a first block; 40 past the device on any socket.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block);
};
