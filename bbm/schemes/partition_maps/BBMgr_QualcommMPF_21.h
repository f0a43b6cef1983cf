// QMP partitions numbered from 0, any number of them, behind a block-aligned
// leading area of the image.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpV21.h"

class BBMgr_QualcommMPF_21 : public BBMgr_Qualcomm {
 public:
  BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QualcommMPF_21>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override { return qmp::V21ReadNotify(*this); }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_QualcommMPF_21() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return m_dwPartStart[index] != qmp::kEmpty; }

  QMP_V21_MEMBERS;
};
