// QMP partitions in 256 slots for a device whose UBI area (from "MTD1 Start
// block" on) is split into many partitions: there a short partition fails no
// socket, its logical blocks that no longer fit are left unplaced. The slot arrays
// live in the general heap so the object stays small in the pool.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpClass.h"

class BBMgr_Visteon_UBI : public BBMgr_Qualcomm {
 public:
  static const u32 kSlots256 = 256;

  BBMgr_Visteon_UBI(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Visteon_UBI>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Visteon_UBI() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const {
    return m_dwPartStart && index < kSlots256 && m_dwPartStart[index] != qmp::kEmpty;
  }

  static const qmp::Rules kRules;
  u32* m_dwPartStart;
  u32* m_dwPartEnd;
  u32* m_dwPartLength;
  u32* m_dwPartSize;
  u32* m_dwPartBadBlocks[MAX_SOCKET_NUM];
  u16* m_pSpecialBBmark;
  u32* m_dwPad;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_MTD1_StartBLK;
  u32 m_MTD2_StartBLK;
  u32 m_MTD3_StartBLK;
  u32 m_MTD4_StartBLK;
};
