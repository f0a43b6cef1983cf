// Voicemate2 1.27 layout: fixed regions skipped on their own, a single block,
// pair and quad regions found at run time, one zone per language at the device
// end; management block and moved table words as in the first layout.
#pragma once
#include "BBMgr_Voicemate2_Base.h"
#include "Hamming.h"

class BBMgr_Voicemate2_1 : public BBMgr_Voicemate2_Base {
 public:
  static const u32 kMaxZones = 5;

  BBMgr_Voicemate2_1(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Voicemate2_1>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Voicemate2_1() override;

  static int tools_calculate_ecc(const u8* data, u8 length) { return ecc::BBMgr_Voicemate2_1::tools_calculate_ecc(data, length); }
  static u8 SwapByte(u8 v) { return ecc::BBMgr_Voicemate2_1::SwapByte(v); }

  u32 Zone(u32 z) const { return m_dev_blocks - kZoneBlocks * (m_dwLanguageCnt - z); }
  u32 Translate(int s, u32 c) const override;

  u32 m_dwRegionStart[MAX_SOCKET_NUM][10];
  u32 m_dwZonePair[MAX_SOCKET_NUM][12];
  u32 m_dwLanguageCnt;

 private:
  ZoneSet Zones() const { return {Zone(0), m_dwLanguageCnt, 20}; }
};
