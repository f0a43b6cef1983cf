// Version 2.1 partitions; partition 0 is written block for block without
// skipping, and block 7 must be good.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"

class BBMgr_NC_L300_04 : public BBMgr_Qualcomm {
 public:
  BBMgr_NC_L300_04(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_NC_L300_04>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  // Blocks of partition 0 left unplaced (bad) are withheld on their sockets.
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_NC_L300_04() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return m_dwPartStart[index] != qmp::kEmpty; }

  u32* m_dwPartStart;
  u32* m_dwPartEnd;
  u32* m_dwPartLength;
  u32* m_dwPartSize;
  u32* m_dwPartBadBlocks[MAX_SOCKET_NUM];
  u16* m_pSpecialBBmark;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwMaxPartitions;
  u32 m_dwDataOffset;
  u32 m_dwDataOffsetBlocks;
};
