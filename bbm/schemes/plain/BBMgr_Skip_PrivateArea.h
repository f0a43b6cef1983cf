// Plain skip; the image may use at most "Blocks of Private Area" blocks.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Skip_PRA : public BadBlockMgr {
 public:
  BBMgr_Skip_PRA(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_dwPrivateAreaBlocks(0) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_PRA>(params); }

  // Large pages only; reads "Blocks of Private Area" (required).
  void Initialize() override;
  // Calls the three-argument form with first block 0.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_Skip_PRA() override;

  // Skip translation from a first block; 40 past the device on any socket.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block);

  u32 m_dwPrivateAreaBlocks;
};
