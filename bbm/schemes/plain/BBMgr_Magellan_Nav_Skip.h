// Plain skip from block 0 on an 8-bit bus; factory marks are read through a
// 64-entry special mark table that compares spare byte 5.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Magellan_Nav_Skip : public BadBlockMgr {
 public:
  static constexpr u32 kTableEntries = 64;

  BBMgr_Magellan_Nav_Skip(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_pSpecialBBmark(nullptr) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Magellan_Nav_Skip>(params); }

  // Builds the table (first call only), then the base set-up.
  void Initialize() override;
  // Skip translation from block 0; 40 past the device on any socket.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Magellan_Nav_Skip() override;

  u16* m_pSpecialBBmark;  // host memory
};
