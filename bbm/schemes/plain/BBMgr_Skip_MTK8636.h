// The skip scheme with its own page check for factory marks: main bytes m/2 and
// m/2 + 1 of pages 0 and 1 reading 0x00 mark a block bad (8-bit bus, 2048 + 64).
#pragma once
#include "BBMgr_Skip.h"

class BBMgr_Skip_MTK8636 : public BBMgr_Skip {
 public:
  BBMgr_Skip_MTK8636(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_MTK8636>(params); }

  void Initialize() override;
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override {
    (void)block;
    return 2;
  }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_Skip_MTK8636() override;

  u8* m_pBadBlockInfo;  // one socket mask per device block, language allocator
};
