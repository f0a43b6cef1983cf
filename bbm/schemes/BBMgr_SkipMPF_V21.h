// Partition skip over up to 28 SMP partitions; inside a special block range that
// lies within one partition, blocks are placed in pairs of good blocks.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_SkipMPF_V21 : public BBMgr_Skip {
 public:
  static const u32 kMaxPartitions = 28;

  BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SkipMPF_V21>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_SkipMPF_V21() override;

  void MapBlocks();

  u32 m_dwPartStart[kMaxPartitions];
  u32 m_dwPartEnd[kMaxPartitions];
  u32 m_dwPartLength[kMaxPartitions];
  u32 m_dwPartSize[kMaxPartitions];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][kMaxPartitions];
  u32 m_dwPartNum;
  u16* m_pSpecialBBmark;
  u32 m_dwPad[kMaxPartitions];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwSpecialStart;
  u32 m_dwSpecialEnd;
  const char* m_szPartNumName;
  const char* m_szPartLengthName[kMaxPartitions];
  const char* m_szPartStartName[kMaxPartitions];
  const char* m_szPartEndName[kMaxPartitions];
};
