// QMP partitions whose last used partition carries, in page 0 of every
// programmed block, a "Bbt0" table page of the socket's bad blocks with the NFC
// Reed-Solomon code. Bad blocks come from the factory-mark scan.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "RsCodes.h"

class BBMgr_NFC_GMPF_LinBBT : public BBMgr_Qualcomm {
 public:
  static const u32 kSlots = 16;
  static const u32 kMarkCodes = 64;

  BBMgr_NFC_GMPF_LinBBT(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_NFC_GMPF_LinBBT>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    BlockNumTranslate_Skip(block_num, translated_block_nums, 0);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  int FillBadBlocksWithZeros() override { return 1; }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_NFC_GMPF_LinBBT() override;
  void BlockNumTranslate_Skip(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) override;

  void MapBlocks();
  bool IsPartitionUsed(u32 slot) const { return slot < kSlots && m_dwPartStart[slot] != 0xFFFFFFFFu; }
  // Builds socket s's table page from its list.
  void BuildTablePage(int s);

  u32 m_dwPartStart[kSlots];
  u32 m_dwPartEnd[kSlots];
  u32 m_dwPartLength[kSlots];
  u32 m_dwPartSize[kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u16* m_pSpecialBBmark;
  u32 m_dwBBTStartBlock;
  u8* m_pTablePage[MAX_SOCKET_NUM];
  u8* m_pTableWork[MAX_SOCKET_NUM];
};
