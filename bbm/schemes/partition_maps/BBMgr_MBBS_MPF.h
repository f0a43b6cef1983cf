// Up to 16 partitions, each with one of three bad-block schemes by position: good
// blocks in place (branch 1), good block pairs in place (branch 2), skipping as
// the QMP mapping (branch 3). Unplaced pages are withheld per socket.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"

class BBMgr_MBBS_MPF : public BBMgr_Qualcomm {
 public:
  BBMgr_MBBS_MPF(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MBBS_MPF>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  bool BBMDisturbBlankCheck() override { return true; }
  ~BBMgr_MBBS_MPF() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  void MapBlocks_Branch1(int s, u32 first, u32 last);
  void MapBlocks_Branch2(int s, u32 first, u32 last);
  void MapBlocks_Branch3(int s, u32 first);
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }

  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwBBSPartition[2];
  u8* m_pBadFlags[MAX_SOCKET_NUM];
  u16* m_pSpecialBBmark;
  u32 m_dwPad[qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];

 protected:
  qmp::Layout Slots() {
    return qmp::Layout{m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, m_dwPad, qmp::kSlots};
  }
};
