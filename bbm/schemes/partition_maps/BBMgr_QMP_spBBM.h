// The QMP partition mapping with factory marks looked for in the main area of
// chosen pages of each block (page-check style), kept per block as a socket mask.
#pragma once
#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_spBBM : public BBMgr_QualcommMPF {
 public:
  BBMgr_QMP_spBBM(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QMP_spBBM>(params); }

  void Initialize() override;
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override {
    (void)block;
    return m_wMarkPages;
  }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_QMP_spBBM() override;

  u8* m_BBTable;
  u16 m_wMarkPage;
  u16 m_wMarkPages;
  u16 m_wMarkLocation;
  u16 m_wMarkBytes;

 private:
  // Bus words the mark covers.
  u32 MarkWords() const;
};
