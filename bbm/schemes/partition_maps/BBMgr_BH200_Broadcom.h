// QMP partitions in the numbering of a target that sees the flash through an
// address window XORed with 0x1FC00000: bad blocks are skipped in that view and
// each chosen view block is converted back to a device block.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpClass.h"

class BBMgr_BH200_Broadcom : public BBMgr_Qualcomm {
 public:
  static const u32 kXorMask = 0x1FC00000u;
  static const u32 kWindowBytes = 0x20000000u;

  BBMgr_BH200_Broadcom(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_BH200_Broadcom>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  int BadBlocksReadNotify() override;
  ~BBMgr_BH200_Broadcom() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }

  // Main-area bytes of a block, the window's start offset, and the two numberings.
  u32 BlockBytes() const { return m_page_size * m_dev_word_size * m_pages_per_block; }
  u32 StartOffset() const;
  u32 ViewOf(u32 device_block) const { return (((device_block * BlockBytes()) ^ kXorMask) - m_dwStartOffset) / BlockBytes(); }
  u32 DeviceOf(u32 view_block) const { return ((view_block * BlockBytes() + m_dwStartOffset) ^ kXorMask) / BlockBytes(); }
  u32 WindowBlocks() const { return kWindowBytes / BlockBytes(); }

  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][qmp::kSlots];
  u32 m_dwPad[qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32* m_dwXorBadBlocks[MAX_SOCKET_NUM];
  u32 m_dwStartOffset;
  QMP_NAME_MEMBERS;
};
