// Voicemate2 handset layout: fixed regions skipped on their own, pair and triple
// regions found at run time, three zones near the device end; page 0 of logical
// blocks 0 and 65 carries each socket's management block, and per-socket copies
// of a few image blocks get their block addresses moved.
#pragma once
#include "BBMgr_Voicemate2_Base.h"
#include "Hamming.h"

class BBMgr_Voicemate2 : public BBMgr_Voicemate2_Base {
 public:
  static const u32 kZones = 3;
  static const u32 kZoneArea = 1524;
  static const u32 kTail = 330;
  static const u32 kWorkBlocks = 100;

  BBMgr_Voicemate2(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Voicemate2>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Voicemate2() override;

  static int tools_calculate_ecc(const u8* data, u8 length) { return ecc::BBMgr_Voicemate2::tools_calculate_ecc(data, length); }
  static u8 SwapByte(u8 v) { return ecc::BBMgr_Voicemate2::SwapByte(v); }

  u32 Zone(u32 z) const { return m_dev_blocks - kZoneArea + kZoneBlocks * z; }
  u32 Translate(int s, u32 c) const override;

  u32 m_dwRegionStart[MAX_SOCKET_NUM][8];
  u32 m_dwZonePair[MAX_SOCKET_NUM][10];

 private:
  ZoneSet Zones() const { return {Zone(0), kZones, 0}; }
};
