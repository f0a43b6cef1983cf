// Plain skip; every page straight from the image (no code is computed).
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Skip_Monahans_ECC : public BadBlockMgr {
 public:
  BBMgr_Skip_Monahans_ECC(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_Monahans_ECC>(params); }

  // Calls the three-argument form with first block 0.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_Skip_Monahans_ECC() override;

  // Skip translation from a first block; 40 past the device on any socket.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block);
};
