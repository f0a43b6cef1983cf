// Bad blocks skipped inside each of up to 28 partitions (SMP partition settings);
// a bad block shifts only the rest of its own partition.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_SkipMPF : public BBMgr_Skip {
 public:
  static const u32 kMaxPartitions = 28;

  BBMgr_SkipMPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SkipMPF>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_SkipMPF() override;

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
  const char* m_szPartNumName;
  const char* m_szPartLengthName[kMaxPartitions];
  const char* m_szPartStartName[kMaxPartitions];
  const char* m_szPartEndName[kMaxPartitions];
};
