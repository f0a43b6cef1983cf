// QMP partitions for a boot loader that finds its next blocks through a table in
// page 0 of block 0: bytes 8 to 39 carry the physical blocks of logical blocks 1
// to 32 on each socket, the spare area a SmartMedia ECC of the main area.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "Hamming.h"
#include "QmpClass.h"

class BBMgr_Skip_ECC_BL : public BBMgr_Qualcomm {
 public:
  static const u32 kTableBytes = 34;
  static const u32 kTableAt = 8;
  static const u32 kTableEntries = 32;
  static const u32 kMainBytes = 2048;

  BBMgr_Skip_ECC_BL(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_ECC_BL>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_ECC_BL() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }
  static void SmartMediaEcc21(const u8* data, u8* ecc1, u8* ecc2, u8* ecc3) { ::SmartMediaEcc21(data, ecc1, ecc2, ecc3); }

  static const qmp::Rules kRules;
  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][qmp::kSlots];
  u8* m_pBlockTable[MAX_SOCKET_NUM];
  u8* m_pTablePage[MAX_SOCKET_NUM];
  u16* m_pSpecialBBmark;
  u32 m_dwPad[qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  QMP_NAME_MEMBERS;
};
