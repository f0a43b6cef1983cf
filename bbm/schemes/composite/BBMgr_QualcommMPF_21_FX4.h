// QMP v2.1 partitions in front, FlashFX 4.1 in the last partition; the two FlashFX
// block-map pages carry the mixed-layout signature.
#pragma once
#include "BBCompositeFX.h"

class BBMgr_QualcommMPF_21_FX4 : public BBCompositeFX {
 public:
  BBMgr_QualcommMPF_21_FX4(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QualcommMPF_21_FX4>(params); }
  using BBCompositeFX::Construct;

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int ReportBadBlock(u16 socket_mask, u32 block) override;
  int QueryExpOnChipECCState(int block) override;
  ~BBMgr_QualcommMPF_21_FX4() override;

  u32 m_FXstartBlock;
  u32 m_data_offset;
  u32 m_data_offset_blocks;
};
