// HiFFS map sectors: bad blocks below the reserved area at the device end are
// replaced from its top; two map sectors at its bottom record the replacements.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_TD_HIFFS : public BadBlockMgr {
 public:
  static const u32 kSectorBytes = 512;
  static const u32 kEntries = 120;
  static const u32 kEntriesAt = 12;

  BBMgr_TD_HIFFS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_TD_HIFFS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  // The two map blocks may lie past a short image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    const u32 block = index ? m_Map_LogBlk_2 : m_Map_LogBlk_1;
    BlockNumTranslate(block, translated_block_nums);
    return block;
  }
  ~BBMgr_TD_HIFFS() override;

  // 32-bit sum of the little-endian words at bytes 0-507.
  static u32 SectorChecksum(const u8* sector);

  u32 m_Map_LogBlk_1;
  u32 m_Map_LogBlk_2;
  u32 m_Reserve_StartBlk;
  u32 m_Map_PhyBlk_1[MAX_SOCKET_NUM];
  u32 m_Map_PhyBlk_2[MAX_SOCKET_NUM];
  u8* m_Map_Sector_1[MAX_SOCKET_NUM];
  u8* m_Map_Sector_2[MAX_SOCKET_NUM];
};
