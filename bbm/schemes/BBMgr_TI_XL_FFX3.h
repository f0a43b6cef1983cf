// TI X-Loader and FlashFX 3.0: two boot images, each in a region with padding
// blocks where bad blocks are skipped, then a FlashFX 3.0 file-system area whose
// bad blocks are replaced from the reserve and listed in a compact map page.
#pragma once
#include "BadBlockMgr.h"
#include "Crc.h"
#include "EccCommon.h"

class BBMgr_TI_XL_FFX3 : public BadBlockMgr {
 public:
  BBMgr_TI_XL_FFX3(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_TI_XL_FFX3>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_TI_XL_FFX3() override;

  // Builds the map pages of all sockets; true when a failure report was refused.
  virtual bool BMPBufferGenerate();

  // Physical blocks of the two image regions per socket.
  void MapBlocks();
  void InsertParityBit(u16& word, int mode, int bit) { ecc::BBMgr_TI_XL_FFX3::InsertParityBit(m_ecc, word, mode, bit); }
  void InsertParityBit(u32& word, int mode, int bit) { ecc::BBMgr_TI_XL_FFX3::InsertParityBit(m_ecc, word, mode, bit); }

  u32 MainBytes() const { return m_page_size * m_dev_word_size; }

  u32 m_RBAStartBlock;
  u32 m_RBABlocks;
  u32 m_UBAStartBlock;
  u32 m_UBABlocks;
  u32* m_pBlockMap[MAX_SOCKET_NUM];
  u32 m_Img1PadBlocks;
  u32 m_Img2PadBlocks;
  u32 m_Img1StartBlock;
  u32 m_Img2StartBlock;
  u32 m_FSStartBlock;
  u32 m_Img1Blocks;
  u32 m_Img2Blocks;
  const char* m_pSFName[5];
  u32 m_BMPBufSize;
  u8* m_pBMPBuf[MAX_SOCKET_NUM][2];
  u8* m_pFFPage;
  u32 m_LastBlock;
  u32 m_BMPPhyBlock[MAX_SOCKET_NUM];
  ecc::EccHost m_ecc;
};
