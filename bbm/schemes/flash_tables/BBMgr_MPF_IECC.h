// QMP partitions without a table of their own; the device's on-chip ECC is
// expected from a given block on.
#pragma once
#include "BBMgr_MPF_MECC.h"

class BBMgr_MPF_IECC : public BBMgr_MPF_MECC {
 public:
  BBMgr_MPF_IECC(BB_SCHEME_CTOR_ARGS) : BBMgr_MPF_MECC(BB_SCHEME_CTOR_PASS), m_dwIECCStartBlock(0) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MPF_IECC>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  }
  int GetNumBlocksPreProg() override { return 0; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return BadBlockMgr::GetPreProgBlock(index, translated_block_nums);
  }
  int BB_InitialHandleBBMark() override { return 1; }
  int BB_TableAnalyzeResult(int, u16**) override { return 0; }
  int BB_TableGetNumPages() override { return 0; }
  bool BB_GetBadBlockInfo(u8*) override { return false; }
  int QueryExpOnChipECCState(int block) override { return (u32)block < m_dwIECCStartBlock ? 0 : 0x0F; }
  ~BBMgr_MPF_IECC() override;

  u32 m_dwIECCStartBlock;
};
