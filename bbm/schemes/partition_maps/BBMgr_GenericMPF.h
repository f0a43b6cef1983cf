// QMP partitions with the selection built from scratch: every block out, then the
// data blocks of each partition back in. Fixed small-page mark table.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"

class BBMgr_GenericMPF : public BBMgr_Qualcomm {
 public:
  BBMgr_GenericMPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GenericMPF>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  // Small pages only; never without a table.
  bool HasSpecialBBmark() override { return m_page_size <= 512 && m_pSpecialBBmark != nullptr; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_GenericMPF() override;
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
    return qmp::Layout{m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, nullptr, qmp::kSlots};
  }
};
