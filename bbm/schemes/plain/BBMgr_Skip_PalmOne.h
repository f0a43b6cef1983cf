// Plain skip over the whole device; page 15 of block 0 carries, on each socket,
// the list of that socket's bad blocks framed by two magics, with a CRC-32.
#pragma once
#include "BBSocketPages.h"
#include "BadBlockMgr.h"
#include "Crc.h"

class BBMgr_Skip_PalmOne : public BadBlockMgr {
 public:
  static const u32 kListBlock = 0;
  static const u32 kListPage = 15;

  BBMgr_Skip_PalmOne(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_PalmOne>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_PalmOne() override;

  void MapBlocks();
  static void crc32_init() { ecc::BBMgr_Skip_PalmOne::crc32_init(); }
  static u32 calc_crc(const u8* data, int n) { return ecc::BBMgr_Skip_PalmOne::calc_crc(data, n); }
  static u32 EndianSwap(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

  // Entries the list page and the list buffer both have room for.
  u32 ListRoom() const;
  // Byte of the page where the CRC starts.
  u32 CrcOffset() const;

  u8* m_pbBadBlockHi[MAX_SOCKET_NUM];
  u8* m_pbBadBlockLo[MAX_SOCKET_NUM];
  u32* m_pdwBadBlockList[MAX_SOCKET_NUM];
  u32 m_dwListStartMagic;
  u32 m_dwListEndMagic;
  BBSocketPages m_pbListPage;
  u32 m_dwBadBlockCount[MAX_SOCKET_NUM];

 private:
  void BuildListPage(int s, u8* page);
};
