// Partitions from the SMP settings, mapped as the QMP pattern, with a bad-block
// table in the last logical block: a signature page and a per-socket map page in
// 519-byte chunks with BCH codes.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "BchCodes.h"
#include "PreProgBlocks.h"
#include "QmpClass.h"

class BBMgr_L5000_MPF_BBT : public BBMgr_Qualcomm {
 public:
  static const u32 kPageBytes = 2112;
  static const u32 kTableBlocks = 4;
  static const u32 kEntryBlocks = 1024;  // the second page has room for these

  BBMgr_L5000_MPF_BBT(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_L5000_MPF_BBT>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  // The table block is programmed ahead, so a short image gets it as well.
  int GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Top(*this, 1, index, translated_block_nums);
  }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_L5000_MPF_BBT() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  // The four chunk codes and the tail code, in place.
  void MakeSpare(u8* page) const;
  static void SwapEndianBuff(u8* buffer, u32 bytes);
  static void CalculateECC(u8* ecc, const u8* data, int len) { ecc::BBMgr_L5000_MPF_BBT::CalculateECC(ecc, data, len); }
  // Page offset of data byte i.
  static u32 DataAt(u32 i) { return i < 2048 ? i + 7 * (i / 512) : i + 28; }
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }

  static const qmp::Rules kRules;
  QMP_PARTITION_MEMBERS(qmp::kSlots);
  QMP_NAME_MEMBERS;
  u8* m_pFirstPage;
  u8* m_pSecondPage[MAX_SOCKET_NUM];

 private:
  void ResetSecondPage(u8* page) const;
};
