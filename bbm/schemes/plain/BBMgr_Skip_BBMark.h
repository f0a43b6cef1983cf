// Plain skip; factory marks are read through a 32-entry special mark table at
// spare positions 0, 5 and "Bad Block Marker Offset".
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Skip_BBMark : public BadBlockMgr {
 public:
  static constexpr u32 kTableEntries = 32;

  BBMgr_Skip_BBMark(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_pSpecialBBmark(nullptr) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_BBMark>(params); }

  // Builds the table on the first call only.
  void Initialize() override;
  // Calls the three-argument form with first block 0.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Skip_BBMark() override;

  // Skip translation from a first block; 40 past the device on any socket.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block);

  u16* m_pSpecialBBmark;  // host memory
};
