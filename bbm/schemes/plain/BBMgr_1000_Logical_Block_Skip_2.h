// Zones of 1024 blocks of which 1000 carry image blocks; a bad block is skipped
// inside its zone only. A socket whose zone cannot hold its image blocks while the
// next zone holds image blocks of its own fails after the scan.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_2_1000_LogBlock_Skip : public BadBlockMgr {
 public:
  BBMgr_2_1000_LogBlock_Skip(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_wNumZones(0) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_2_1000_LogBlock_Skip>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgr_2_1000_LogBlock_Skip() override;

  u16 m_wNumZones;  // whole 1024-block zones of the device, set by Initialize
};
