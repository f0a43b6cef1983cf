// Datalight FlashFX Pro 3.0: the last blocks of the device are a reserve that
// replaces bad blocks of the main area; two copies of the FlashFX block-map page
// in two good reserve blocks tell the file system which block stands for which.
#pragma once
#include "BBFlashFX3Mgr.h"
#include "Crc.h"
#include "EccCommon.h"
#include "Hamming.h"

class BBMgrDatalight_v3 : public BBFlashFX3Mgr {
 public:
  // Map entry values.
  static const u32 kFree = 0xFFFFFFFFu;
  static const u32 kBadReserve = 0x7FFFFFFEu;
  static const u32 kMapBlock = 0x7FFFFFFFu;
  static const u32 kReplaces = 0x80000000u;
  static const u32 kHeaderBytes = 32;  // page bytes before the map entries

  BBMgrDatalight_v3(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrDatalight_v3>(params); }

  void Initialize() override;
  bool HasSpecialBBmark() override { return m_dev_word_size == 2; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgrDatalight_v3() override;

  bool BMPBufferGenerate() override;
  // One socket's reserve map; returns the upper block of the map-block pair.
  virtual u32 BlockMapGenerate(int socket, u32* map, bool fromTop);

  void InsertParityBit(u16& word, int mode, int bit) { ecc::BBMgrDatalight_v3::InsertParityBit(m_ecc, word, mode, bit); }
  void InsertParityBit(u32& word, int mode, int bit) { ecc::BBMgrDatalight_v3::InsertParityBit(m_ecc, word, mode, bit); }
  static u32 DclEccGenerate(const u8* data, u32 length) { return ecc::BBMgrDatalight_v3::DclEccGenerate(data, length); }

  // Map entries one page holds.
  u32 MapEntries() const { return MainBytes() > kHeaderBytes ? (MainBytes() - kHeaderBytes) / 4 : 0; }
  // Writes one copy of a socket's page from its map, in the page buffer's order.
  void WriteBMPPage(u8* page, const u32* map, u32 copy);

  u16* m_pSpecialBBmark;
};
