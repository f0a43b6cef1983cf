// The EFS layout with the padding placed on the good blocks behind the boot/code
// partition while they lie below the device FS start.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "QcEfs.h"

class BBMgr_QualcommSkipEFS : public BBMgr_Qualcomm {
 public:
  BBMgr_QualcommSkipEFS(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QCEFS_MEMBERS_INIT {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QualcommSkipEFS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    qcefs::Translate(*this, block_num, translated_block_nums);
  }
  int BadBlocksReadNotify() override;
  ~BBMgr_QualcommSkipEFS() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks() { qcefs::MapBlocks(*this, true); }

  QCEFS_MEMBERS;
};
