// TI X-Loader and FlashFX 3.0: two boot images, each in a region with padding
// blocks where bad blocks are skipped, then a FlashFX 3.0 file-system area whose
// bad blocks are replaced from the reserve and listed in a compact map page.
#pragma once
#include "BBFlashFX3Mgr.h"
#include "Crc.h"
#include "EccCommon.h"

class BBMgr_TI_XL_FFX3 : public BBFlashFX3Mgr {
 public:
  BBMgr_TI_XL_FFX3(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_TI_XL_FFX3>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_TI_XL_FFX3() override;

  bool BMPBufferGenerate() override;

  // Physical blocks of the two image regions per socket.
  void MapBlocks();
  void InsertParityBit(u16& word, int mode, int bit) { ecc::BBMgr_TI_XL_FFX3::InsertParityBit(m_ecc, word, mode, bit); }
  void InsertParityBit(u32& word, int mode, int bit) { ecc::BBMgr_TI_XL_FFX3::InsertParityBit(m_ecc, word, mode, bit); }

  u32* m_pBlockMap[MAX_SOCKET_NUM];
  u32 m_Img1PadBlocks;
  u32 m_Img2PadBlocks;
  u32 m_Img1StartBlock;
  u32 m_Img2StartBlock;
  u32 m_FSStartBlock;
  u32 m_Img1Blocks;
  u32 m_Img2Blocks;
  const char* m_pSFName[5];
  u32 m_LastBlock;
};
