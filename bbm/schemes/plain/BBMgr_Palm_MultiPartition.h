// Three partitions at fixed blocks (boot code from block 0, tokens, OS image to the
// device end), each skipping its own bad blocks from its first block. The last
// blocks of the first two are a deselected reserve for their bad blocks.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_PalmMP : public BadBlockMgr {
 public:
  BBMgr_PalmMP(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_PalmMP>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgr_PalmMP() override;

  u32 m_dwBootCodeMaxBB;          // reserve at the end of the boot-code partition
  u32 m_dwTokensMaxBB;            // reserve at the end of the tokens partition
  u32 m_dwTokensPhyStartBlock;    // first block of the tokens partition
  u32 m_dwOSImagePhyStartBlock;   // first block of the OS image partition

 private:
  bool InReserve(u32 block) const;
};
