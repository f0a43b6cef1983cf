// Plain skip placement; block 0 of each socket carries that socket's map of
// logical to physical blocks, one big-endian 16-bit entry per logical block.
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Skip_BBT : public BBMgr_Skip {
 public:
  BBMgr_Skip_BBT(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_BBT>(params); }

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_BBT() override;

  // Page p of block 0 for socket index s, into its page image.
  void BuildMapPage(int s, u32 page);

  u16 m_wSpecialEnd;
  u16* m_pBlockMap16[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u32 m_dwMapEntries;
};
