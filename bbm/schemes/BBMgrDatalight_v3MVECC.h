// FlashFX Pro 3.0 with the Marvell ECC: the FlashFX 3.0 reserve, a compact map in
// the map pages and a six-byte code of every 512-byte chunk in their spare area.
#pragma once
#include "BadBlockMgr.h"
#include "BitCodes.h"
#include "Crc.h"
#include "EccCommon.h"

class BBMgrDatalight_v3MVECC : public BadBlockMgr {
 public:
  static const u32 kCodeAt = 40;  // logical spare offset of the first chunk code

  BBMgrDatalight_v3MVECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v3MVECC>(params); }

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
  bool HasSpecialBBmark() override { return m_dev_word_size == 2; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgrDatalight_v3MVECC() override;

  // Builds the map pages of all sockets; true when a failure report was refused.
  virtual bool BMPBufferGenerate();

  void InsertParityBit(u16& word, int mode, int bit) { ecc::BBMgrDatalight_v3MVECC::InsertParityBit(m_ecc, word, mode, bit); }
  void InsertParityBit(u32& word, int mode, int bit) { ecc::BBMgrDatalight_v3MVECC::InsertParityBit(m_ecc, word, mode, bit); }
  static void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) {
    ecc::BBMgrDatalight_v3MVECC::ECC_Monahans_6BYTE(data, out, mode);
  }

  u32 MainBytes() const { return m_page_size * m_dev_word_size; }
  u32 SpareBytes() const { return m_spare_sz_words * m_dev_word_size; }
  u32 BlockSizeCode() const;

  u32 m_RBAStartBlock;
  u32 m_RBABlocks;
  u32 m_UBAStartBlock;
  u32 m_UBABlocks;
  u32 m_BMPBufSize;
  u8* m_pBMPBuf[MAX_SOCKET_NUM][2];
  u8* m_pFFPage;
  u16* m_pSpecialBBmark;
  u32 m_LastBlock;
  u32 m_BMPPhyBlock[MAX_SOCKET_NUM];
  ecc::EccHost m_ecc;
};
