// Version 2.1 partitions; partition 0 is written block for block without
// skipping, and block 7 must be good.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QmpV21.h"

class BBMgr_NC_L300_04 : public BBMgr_Qualcomm {
 public:
  BBMgr_NC_L300_04(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_NC_L300_04>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qmp::Translate(*this, block_num, translated_block_nums);
  }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  // Blocks of partition 0 left unplaced (bad) are withheld on their sockets.
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override { return qmp::V21ReadNotify(*this); }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  ~BBMgr_NC_L300_04() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  bool IsPartitionUsed(u32 index) const { return m_dwPartStart[index] != qmp::kEmpty; }

  QMP_V21_MEMBERS;
};
