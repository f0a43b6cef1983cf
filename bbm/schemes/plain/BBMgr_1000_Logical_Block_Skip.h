// Zones of 1024 blocks, 1000 image blocks each (zone 0 takes block 0 as one more);
// a bad block is skipped inside its zone only, and a socket with more than 22 bad
// blocks in a zone fails.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_1000_Logical_Block_Skip : public BadBlockMgr {
 public:
  BBMgr_1000_Logical_Block_Skip(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) {
    return ConstructIn<BBMgr_1000_Logical_Block_Skip>(params);
  }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgr_1000_Logical_Block_Skip() override;

  u16 m_wNumZones;  // whole 1024-block zones of the device

 private:
  // Sockets (bit s = socket index s) the zone check failed: they left the job, so
  // a translation past the device on them stops nothing.
  u32 m_dwZoneFailedMask = 0;
};
