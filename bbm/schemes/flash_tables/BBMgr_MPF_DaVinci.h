// QMP partitions without a table of their own: bad blocks stay in place in the
// first two partitions, their pages are left unprogrammed below the kernel
// block, and image block 1 must carry the boot signature.
#pragma once
#include "BBMgr_MPF_MECC.h"

class BBMgr_MPF_DaVinci : public BBMgr_MPF_MECC {
 public:
  BBMgr_MPF_DaVinci(BB_SCHEME_CTOR_ARGS) : BBMgr_MPF_MECC(BB_SCHEME_CTOR_PASS), m_dwKernelBlock(50) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MPF_DaVinci>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int GetNumBlocksPreProg() override { return 0; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return BadBlockMgr::GetPreProgBlock(index, translated_block_nums);
  }
  bool BBMDisturbBlankCheck() override { return true; }
  int BB_InitialHandleBBMark() override { return 1; }
  int BB_TableQueryPage(int, int&, int&) override { return 0; }
  int BB_TableAnalyzeResult(int, u16**) override { return 0; }
  int BB_TableGetNumPages() override { return 0; }
  bool BB_GetBadBlockInfo(u8*) override { return false; }
  void MapBlocks() override;
  ~BBMgr_MPF_DaVinci() override;

  u32 m_dwKernelBlock;

 protected:
  void PrintMappedBlocks(int s) override;
};
