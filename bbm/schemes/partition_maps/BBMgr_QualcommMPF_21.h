// QMP partitions numbered from 0, any number of them, behind a block-aligned
// leading area of the image.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"

class BBMgr_QualcommMPF_21 : public BBMgr_Qualcomm {
 public:
  BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QualcommMPF_21>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_QualcommMPF_21() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return m_dwPartStart[index] != qmp::kEmpty; }

  u32* m_dwPartStart;
  u32* m_dwPartEnd;
  u32* m_dwPartLength;
  u32* m_dwPartSize;
  u32* m_dwPartBadBlocks[MAX_SOCKET_NUM];
  u16* m_pSpecialBBmark;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwMaxPartitions;
  u32 m_dwDataOffset;
  u32 m_dwDataOffsetBlocks;
};
