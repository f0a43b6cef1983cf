// Voicemate2 1.27 layout: fixed regions skipped on their own, a single block,
// pair and quad regions found at run time, one zone per language at the device
// end; management block and moved table words as in the first layout.
#pragma once
#include "BBMgr_Skip.h"
#include "Hamming.h"

class BBMgr_Voicemate2_1 : public BBMgr_Skip {
 public:
  static const u32 kMaxZones = 5;
  static const u32 kZoneBlocks = 398;

  BBMgr_Voicemate2_1(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Voicemate2_1>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Voicemate2_1() override;

  static int tools_calculate_ecc(const u8* data, u8 length) { return ecc::BBMgr_Voicemate2_1::tools_calculate_ecc(data, length); }
  static u8 SwapByte(u8 v) { return ecc::BBMgr_Voicemate2_1::SwapByte(v); }

  u32 Zone(u32 z) const { return m_dev_blocks - kZoneBlocks * (m_dwLanguageCnt - z); }
  u32 BlockAddress(u32 block) const { return block * m_dwMainBytes * m_pages_per_block; }
  u32 Search_Valid_Block(int s, u32 b) const;
  u32 Assign_Dynamic_Region(int s, u32 b, u32 n) const;
  void Store_Address_Into_Managment_Block(int s, u32 field, u32 block);
  void Store_ECC_Into_Managment_Block(int s, u32 offset);
  // Physical block of logical block c on socket s.
  u32 Translate(int s, u32 c) const;
  // Work block of image block k of zone z (k: 0 to 5 for Z + 0, 1, 2, 3, 68, 69);
  // socket -1 is the image's copy.
  // Work block of fixed table block 80, 81, 84 or 85 (socket -1: the image's).
  u8* FixedWork(u32 block, int s) const;
  u8* ZoneWork(u32 z, u32 k, int s) const;
  u8* WorkBlock(u32 n) const { return m_pWorkSpace + n * m_dwPageBytes * m_pages_per_block; }
  // Moves the block addresses of a table block copy into the sockets' copies,
  // with their code words in the companion copies; `fixed` moves every word to
  // that block on socket s (all ones: each word's own block as translated).
  void Relocate(const u8* image, u8* const copies[MAX_SOCKET_NUM], u8* const companions[MAX_SOCKET_NUM],
                const u32 fixed[MAX_SOCKET_NUM]);

  u8* m_pManagmentBlock[MAX_SOCKET_NUM];
  u32 m_dwRegionStart[MAX_SOCKET_NUM][10];
  u32 m_dwZonePair[MAX_SOCKET_NUM][12];
  u32 m_dwLanguageCnt;
  u8* m_pWorkSpace;
  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;
};
