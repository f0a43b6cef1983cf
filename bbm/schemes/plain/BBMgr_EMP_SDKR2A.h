// Plain skip where blocks 0 (MBBS) and 1 (IFBS) must be good; factory marks are
// read through a special mark table of spare words 0, 1 and 5.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_EMP_SDKR2A : public BadBlockMgr {
 public:
  static constexpr u32 kTableEntries = 9;

  BBMgr_EMP_SDKR2A(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_pSpecialBBmark(nullptr) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_EMP_SDKR2A>(params); }

  void Initialize() override;
  // Skip translation from block 0; 40 past the device on any socket.
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // The base judgement, then a bad block 0 or 1 fails its socket.
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_EMP_SDKR2A() override;

  // Inverted three-byte SmartMedia code of 512 bytes.
  static void LLCalculateECC512(const u8* data, u8* out);
  // Whether the three code bytes at `spare` are the code of the 512 bytes at `data`.
  static bool CompareSpareValue(const u8* data, const u8* spare);

  u16* m_pSpecialBBmark;  // host memory
};
