// Monahans relocation for the first blocks of the device, FlashFX 4.1 behind them;
// the two FlashFX block-map pages carry the mixed-layout signature.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Monahans_FX41_MIX : public BadBlockMgr {
 public:
  BBMgr_Monahans_FX41_MIX(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans_FX41_MIX>(params); }
  // One inner scheme through the registry.
  BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, u32 id);

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int ReportBadBlock(u16 socket_mask, u32 block) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  int QueryExpOnChipECCState(int block) override;
  ~BBMgr_Monahans_FX41_MIX() override;

  BadBlockMgr* m_front_bbm_p;
  BadBlockMgr* m_fx_bbm_p;
  u32 m_mon_blocks;
  u32 m_mon_reserved_blocks;

 private:
  // The inner schemes; raise when not there.
  BadBlockMgr* Front();
  BadBlockMgr* Fx();
  // First of the two block-map blocks.
  u32 FirstMapBlock();
};
