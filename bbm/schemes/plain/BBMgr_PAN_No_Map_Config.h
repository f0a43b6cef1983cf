// The boot-area replacement of "PAN No Map style" with a configurable limit: a
// socket with more bad blocks inside the boot area than allowed fails.
#pragma once
#include "BBMgr_PAN_No_Map.h"

class BBMgrPAN_No_Map_Config : public BBPanBootArea {
 public:
  BBMgrPAN_No_Map_Config(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrPAN_No_Map_Config>(params); }

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgrPAN_No_Map_Config() override;

  u32 m_dwBootAllowedBad;                // allowed bad blocks in the boot area
};
