// FlashFX Pro 3.0 with the Marvell ECC: the FlashFX 3.0 reserve, a compact map in
// the map pages and a six-byte code of every 512-byte chunk in their spare area.
#pragma once
#include "BBFlashFX3Mgr.h"
#include "BitCodes.h"
#include "Crc.h"
#include "EccCommon.h"

class BBMgrDatalight_v3MVECC : public BBFlashFX3Mgr {
 public:
  static const u32 kCodeAt = 40;  // logical spare offset of the first chunk code

  BBMgrDatalight_v3MVECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v3MVECC>(params); }

  void Initialize() override;
  bool HasSpecialBBmark() override { return m_dev_word_size == 2; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgrDatalight_v3MVECC() override;

  bool BMPBufferGenerate() override;

  void InsertParityBit(u16& word, int mode, int bit) { ecc::BBMgrDatalight_v3MVECC::InsertParityBit(m_ecc, word, mode, bit); }
  void InsertParityBit(u32& word, int mode, int bit) { ecc::BBMgrDatalight_v3MVECC::InsertParityBit(m_ecc, word, mode, bit); }
  static void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) {
    ecc::BBMgrDatalight_v3MVECC::ECC_Monahans_6BYTE(data, out, mode);
  }

  u16* m_pSpecialBBmark;
  u32 m_LastBlock;
};
