// WSP NAND Training: bad blocks below the reserve at the end of the device are
// replaced bottom-up from it; a bit-mask table and a bad-block table are written
// over the image pages of the two highest good blocks.
#pragma once
#include "BadBlockMgr.h"
#include "PreProgBlocks.h"
#include "BitCodes.h"

class BBMgr_MTK_WSP : public BadBlockMgr {
 public:
  BBMgr_MTK_WSP(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK_WSP>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  // The two table blocks, also past a short image.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Run(*this, m_dev_blocks - 2, 2, index, translated_block_nums);
  }
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_MTK_WSP() override;
  virtual int CalculateReplacementBlks();

  // Bit-position parities of 256-byte chunks into the spare of a large page.
  void UpdateECCLargeBlk(u8* page, u8* spare);
  static int calculate_ecc1(const u8* data, u32 mask) { return ecc::BBMgr_MTK_WSP::calculate_ecc1(data, mask); }
  static int calculate_ecc2(const u8* data, u32 mask) { return ecc::BBMgr_MTK_WSP::calculate_ecc2(data, mask); }

  u8 m_ucBusWidth;
  u32 m_usRBAStartNo;
  u32 m_usRBABlkAmount;
  u32 m_usUBAStartNo;
  u32 m_usBitMaskSize;
  u32 m_usBBTSize;
  u32 m_PageBufSize;
  u32 m_NextReplBlk[MAX_SOCKET_NUM];
  u32 m_usUBABlkAmount;
  u8* m_pBBTBuf[MAX_SOCKET_NUM];
  u8* m_pBitMaskBuf[MAX_SOCKET_NUM];
  u8* m_pPageBuf[MAX_SOCKET_NUM];
  u32 m_TableBlk[MAX_SOCKET_NUM][2];

 private:
  u32 m_reported = 0;  // sockets the base judgement failed for too many bad blocks
  u8* NewBuf(u32 bytes);
  void Fail(const char* message) const;
  // Table content of one table-block page over the socket's copy of the image page.
  void PatchPage(int s, u32 page, u8* p) const;
};
