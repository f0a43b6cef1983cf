// QMP partitions with the selection built from scratch: every block out, then the
// data blocks of each partition back in. Fixed small-page mark table.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpClass.h"

class BBMgr_GenericMPF : public BBMgr_Qualcomm {
 public:
  BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GenericMPF>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  // Small pages only; never without a table.
  bool HasSpecialBBmark() override { return m_page_size <= 512 && m_pSpecialBBmark != nullptr; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_GenericMPF() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return m_dwPartStart[index] != qmp::kEmpty; }

  static const qmp::Rules kRules;
  QMP_PARTITION_MEMBERS(qmp::kSlots);
  QMP_NAME_MEMBERS;
};
