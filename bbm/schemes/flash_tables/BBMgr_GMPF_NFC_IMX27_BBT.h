// The i.MX NFC Hamming table scheme with generated primary and mirror pages on
// the first two good blocks of four reserved blocks at the end of the device.
#pragma once
#include "BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

class BBMgr_GMPF_NFC_IMX27_BBT : public BBMgr_GMPF_NFC_IMX_ECC_BBT {
 public:
  BBMgr_GMPF_NFC_IMX27_BBT(BB_SCHEME_CTOR_ARGS) : BBMgr_GMPF_NFC_IMX_ECC_BBT(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GMPF_NFC_IMX27_BBT>(params); }

  void Initialize() override;
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  void MapBlocks() override;
  ~BBMgr_GMPF_NFC_IMX27_BBT() override;

 protected:
  s32& MaxPartitions() const override;
  u32& AlgDebug() const override;
  const char* BuildName() const override { return "BBMgr_GMPF_NFC_IMX27_BBT"; }
  bool TakesPage(int s, const u8* p) const override;
};
