// QMP partitions from the "IMP Partition" settings; the fixed mark table is
// offered on large pages only.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpClass.h"

class BBMgr_InfinionMPF : public BBMgr_Qualcomm {
 public:
  BBMgr_InfinionMPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_InfinionMPF>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return m_page_size > 512; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_InfinionMPF() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }

  static const qmp::Rules kRules;
  QMP_PARTITION_MEMBERS(qmp::kSlots);
  QMP_NAME_MEMBERS;
};
