// Plain skip on large pages; blocks 0 to 9 must be good: a bad block there fails
// its socket as soon as it is reported.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Skip_Inventec : public BadBlockMgr {
 public:
  BBMgr_Skip_Inventec(BB_SCHEME_CTOR_ARGS)
      : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_dwReqGoodStart(0), m_dwReqGoodBlocks(0), m_pSpecialBBmark(nullptr) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_Inventec>(params); }

  void Initialize() override;
  // Calls the three-argument form with first block 0.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Refuses the socket for a block inside the range; lists the others.
  int ReportBadBlock(u16 socket_mask, u32 block) override;
  bool HasSpecialBBmark() override { return false; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Skip_Inventec() override;

  // Skip translation from a first block; 40 past the device on any socket.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block);

  u32 m_dwReqGoodStart;
  u32 m_dwReqGoodBlocks;  // 0: no range
  u16* m_pSpecialBBmark;  // host memory; the engine never asks for it
};
