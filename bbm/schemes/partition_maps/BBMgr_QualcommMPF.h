// Up to 16 partitions from the QMP settings; bad blocks skipped inside each
// partition on each socket, gaps and reserves left out of programming.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"

class BBMgr_QualcommMPF : public BBMgr_Qualcomm {
 public:
  BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QualcommMPF>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_QualcommMPF() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return m_dwPartStart[index] != qmp::kEmpty; }

  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][qmp::kSlots];
  u16* m_pSpecialBBmark;
  u32 m_dwPad[qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  const char* m_szPartLengthName[qmp::kSlots];
  const char* m_szPartStartName[qmp::kSlots];
  const char* m_szPartEndName[qmp::kSlots];

 protected:
  qmp::Layout Slots() {
    return qmp::Layout{m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, m_dwPad, qmp::kSlots};
  }
};
