// Partition skip over up to 28 SMP partitions; inside a special block range that
// lies within one partition, blocks are placed in pairs of good blocks.
#pragma once
#include "BBMgr_SkipMPF_Base.h"

class BBMgr_SkipMPF_V21 : public BBMgr_SkipMPF_Base {
 public:
  BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SkipMPF_V21>(params); }

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_SkipMPF_V21() override;

  void MapBlocks();

  u32 m_dwSpecialStart;
  u32 m_dwSpecialEnd;
};
