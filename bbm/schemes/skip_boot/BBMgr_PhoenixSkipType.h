// Two fixed partitions: a boot area of blocks 0 to 7 holding four blocks, and a
// file-system partition from block 8 on; each skips its own bad blocks.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_PhoenixSkipType : public BBMgr_Skip {
 public:
  static const u32 kBootBlocks = 4;
  static const u32 kBootArea = 8;

  BBMgr_PhoenixSkipType(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_PhoenixSkipType>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgr_PhoenixSkipType() override;

  u32 m_dwPartStart[2];
  u32 m_dwPartEnd[2];
  u32 m_dwPartLength[2];
  u32 m_dwPartMaxBad[2];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][2];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
};
