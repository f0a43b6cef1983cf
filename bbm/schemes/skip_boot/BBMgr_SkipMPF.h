// Bad blocks skipped inside each of up to 28 partitions (SMP partition settings);
// a bad block shifts only the rest of its own partition.
#pragma once
#include "BBMgr_SkipMPF_Base.h"

class BBMgr_SkipMPF : public BBMgr_SkipMPF_Base {
 public:
  BBMgr_SkipMPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SkipMPF>(params); }

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_SkipMPF() override;

  void MapBlocks();
};
