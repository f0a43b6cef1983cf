// The generic partition mapping with a U-Boot style bad-block table: primary
// and mirror table pages, unmapped, in page 0 of the last two blocks with a
// Reed-Solomon code per 528-byte sector; bad blocks found by a mark test of
// page 0 of every block.
#pragma once
#include "BBMgr_GenericMPF.h"
#include "RsCodes.h"
#include "PreProgBlocks.h"

class BBMgr_MPF_Uboot : public BBMgr_GenericMPF {
 public:
  BBMgr_MPF_Uboot(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MPF_Uboot>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  // The two table blocks may lie past the image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Top(*this, 2, index, translated_block_nums);
  }
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int) override { return 1; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_MPF_Uboot() override;
  using BBMgr_GenericMPF::BlockNumTranslate;

  virtual void GetBlankPage(DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]);
  virtual void GetBBTable(u32 kind, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]);
  virtual void GenerateBBTable(u32 kind, u8* page, const BadBlkTable* list, u32 count);
  virtual void InsertECCInPage(u8* page);
  virtual void PopulateSubPageBuffer(u32 k, const u8* page, u8* message);
  virtual void CopyECCToPageBuffer(u32 k, u8* page, const u8* code);
  virtual void RearrangePageBuffer(u8* page);
  static int calc_ecc(const u8* message, u8* code) { return ecc::calc_ecc(message, code); }

  u8* m_pBlankPage;
  u8** m_pTablePage;
  u16* m_pMarkData;
  u16* m_pMarkMask;
  u8* m_BadBlockInfo_p;

 private:
  u32 MainBytes() const { return m_page_size * m_bus_width / 8; }
  u32 Sectors() const { return MainBytes() / 512; }
};
