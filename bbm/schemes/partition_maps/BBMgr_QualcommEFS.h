// Qualcomm EFS layout: boot/code partition from block 0, padding that absorbs its
// bad blocks, EFS area from a fixed device block.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QcEfs.h"

class BBMgr_QualcommEFS : public BBMgr_Qualcomm {
 public:
  BBMgr_QualcommEFS(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QCEFS_MEMBERS_INIT {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QualcommEFS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qcefs::Translate(*this, block_num, translated_block_nums);
  }
  int BadBlocksReadNotify() override;
  ~BBMgr_QualcommEFS() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks() { qcefs::MapBlocks(*this, false); }

  QCEFS_MEMBERS;
};
