// Motorola NAND: five tagged table blocks at the device's top (NFI and two BBT
// copies of two bits per block, two BBM copies of one replacement index per
// block); user bad blocks replaced upward from below the reserve.
#pragma once
#include "BadBlockMgr.h"
#include "PreProgBlocks.h"
#include "Hamming.h"

class BBMgr_Motorola_NAND : public BadBlockMgr {
 public:
  BBMgr_Motorola_NAND(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Motorola_NAND>(params); }
  static void ECC_Hamming_3BYTE(const u8* data, u8* out, u8 mode) {
    ecc::BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(data, out, mode);
  }

  static const char* const NFI_MARKER;
  static const char* const BBT0_MARKER;
  static const char* const BBT1_MARKER;
  static const char* const BBM0_MARKER;
  static const char* const BBM1_MARKER;

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The five table blocks, also past a short image.
  int GetNumBlocksPreProg() override { return HasTables() ? 5 : 0; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Run(*this, FirstTableBlock(), HasTables() ? 5 : 0, index, translated_block_nums);
  }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Motorola_NAND() override;

  virtual void MapTableGenerate();
  virtual u32 FindReplacement(u32 block, u32 index, int socket);
  virtual void UPDATE_BBT(u32 block, u8* bbt);
  virtual void UPDATE_BBM(u32 block, u8* bbm, u32 replacement);
  virtual void InsertTableMarker(u32 logical_block, u8* page);

  u8* m_pBlankPage;
  u32 m_dwBBTPages;
  u8* m_pBBT[MAX_SOCKET_NUM];
  u8* m_pBBM[MAX_SOCKET_NUM];
  u16 m_usMarkerLen;
  u32 m_dwLastDataBlock;
  u16* m_pSpecialBBmark;

 private:
  u32 MainBytes() const { return m_page_size * m_dev_word_size; }
  u32 BbmPages() const;
  // First of the five table blocks (logical); 0 with fewer than five data blocks.
  u32 FirstTableBlock() const;
  bool HasTables() const;
  // Code bytes of a table page's main area into its spare area.
  void SpareCode(u8* page) const;
};
