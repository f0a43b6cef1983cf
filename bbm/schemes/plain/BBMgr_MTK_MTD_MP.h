// Up to 32 partitions, held back to back in the image, each placed at a physical
// start given by settings and then moved past bad blocks counted from block 0.
// Image blocks outside every partition are deselected.
#pragma once
#include "BadBlockMgr.h"

#define MTK_MTD_MP_PARTS 32

class BBMgr_MTK_MTD_MP : public BadBlockMgr {
 public:
  BBMgr_MTK_MTD_MP(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK_MTD_MP>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_MTK_MTD_MP() override;

  bool IsPartitionUsed(u32 i) const { return m_dwPartPhyStart[i] != 0xFFFFFFFFu; }
  // The lowest used partition holding logical block L; -1 when none.
  int PartitionOf(u32 block) const;

  u32 m_dwPartPhyStart[MTK_MTD_MP_PARTS];   // 0xFFFFFFFF = not used
  u32 m_dwPartDataStart[MTK_MTD_MP_PARTS];  // first image block
  u32 m_dwPartDataSize[MTK_MTD_MP_PARTS];   // image blocks
};
