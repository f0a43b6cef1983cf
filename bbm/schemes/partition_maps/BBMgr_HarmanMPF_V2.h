// Harman partitions where the last data block of partitions 5 to 16 is programmed
// only up to the partition's valid page count.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpClass.h"

class BBMgr_HarmanMPF_V2 : public BBMgr_Qualcomm {
 public:
  static const u32 kNameLen = 40;
  BBMgr_HarmanMPF_V2(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_HarmanMPF_V2>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // The plain image page, also where programming leaves the page out.
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override {
    BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
  }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_HarmanMPF_V2() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }

  static const qmp::Rules kRules;
  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartValidPageCnt[qmp::kSlots];
  u32 m_dwPartNum;
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][qmp::kSlots];
  u16* m_pSpecialBBmark;
  u32 m_dwPad[qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  QMP_NAME_MEMBERS;
  char m_szPartValidPageCntName[qmp::kSlots][kNameLen];
};
