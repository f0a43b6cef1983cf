// QMP partitions, the engine's own mark check, and on-chip ECC from partition 2 on.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpClass.h"

class BBMgr_Skip_MixedECC : public BBMgr_Qualcomm {
 public:
  BBMgr_Skip_MixedECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_MixedECC>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return false; }
  const u16* GetSpecialBBmark() override { return nullptr; }
  // 15 (on-chip ECC) from the Start of partition 2 on.
  int QueryExpOnChipECCState(int block) override { return (u32)block >= m_dwPartStart[1] ? 15 : 0; }
  ~BBMgr_Skip_MixedECC() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }

  static const qmp::Rules kRules;
  QMP_PARTITION_MEMBERS(qmp::kSlots);
  QMP_NAME_MEMBERS;
};
