// Plain skip, except that the image's last four blocks (each starting with a DPS
// block structure) go to the four topmost good blocks of the device; page 0 of
// each is patched per socket and its sector codes are recomputed.
#pragma once
#include "BBSocketPages.h"
#include "BadBlockMgr.h"
#include "Hamming.h"

class BBMgr_Skip_DPS : public BadBlockMgr {
 public:
  static const u32 kDpsBlocks = 4;
  static const u32 kPageBytes = 2112;      // four sectors of 512 data + 16 spare bytes
  static const u32 kMarkTableEntries = 56;
  // Data offsets of the structure's fields.
  static const u32 kStartBlockAt = 52;
  static const u32 kBadCountAt = 68;
  static const u32 kEntries = 16;
  static u32 EntryDataOffset(u32 j) { return 104 + 48 * j; }
  // Place in the page of a data offset: past the spare bytes of the sectors before it.
  static u32 PageOffset(u32 data_offset) { return data_offset + 16 * (data_offset / 512); }

  BBMgr_Skip_DPS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_DPS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Skip_DPS() override;
  // Skip from a first block for ordinary blocks; the DPS blocks from the top down.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block);

  static int make_ecc_256word(const u16* words) { return ecc::BBMgr_Skip_DPS::make_ecc_256word(words); }

  // A value inside the structure moved past the socket's bad blocks (forward) or
  // below them (backward).
  u32 TranslateForward(int s, u32 v) const;
  u32 TranslateBackward(int s, u32 v) const;
  // Patches one socket's copy of a DPS page and recomputes its sector codes.
  void PatchPage(int s, u8* page) const;

  BBSocketPages m_pbDPSPage;
  u16* m_pSpecialBBmark;
};
