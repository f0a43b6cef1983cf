// QMP partitions in 256 slots, setting names formatted as they are read. The
// slot arrays live in the general heap: the object stays small in the pool.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpClass.h"

class BBMgr_Visteon : public BBMgr_Qualcomm {
 public:
  BBMgr_Visteon(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Visteon>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_Visteon() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return m_dwPartStart && index < kVisteonSlots && m_dwPartStart[index] != qmp::kEmpty; }

  static const qmp::Rules kRules;
  static const u32 kVisteonSlots = 256;
  u32* m_dwPartStart;
  u32* m_dwPartEnd;
  u32* m_dwPartLength;
  u32* m_dwPartSize;
  u32* m_dwPartBadBlocks[MAX_SOCKET_NUM];
  u16* m_pSpecialBBmark;
  u32* m_dwPad;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
};
