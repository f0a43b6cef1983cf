// The QMP partition mapping under the Broadcom entry; plain image pages.
#pragma once
#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
 public:
  BBMgr_QMP_BRCM_ECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_QMP_BRCM_ECC>(params); }
  void Initialize() override;
  ~BBMgr_QMP_BRCM_ECC() override;
};
