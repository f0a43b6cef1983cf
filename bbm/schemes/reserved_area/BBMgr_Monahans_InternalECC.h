// Monahans relocation table for devices with on-chip ECC: the table page leaves the on-chip code bytes blank.
#pragma once
#include "BBNRTable.h"
#include "BadBlockMgr.h"

class BBMgr_Monahans_InternalECC : public nrtable::MonahansMgr {
 public:
  BBMgr_Monahans_InternalECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans_InternalECC>(params); }

  void Initialize() override;
  int QueryExpOnChipECCState(int block) override;
  ~BBMgr_Monahans_InternalECC() override;

 private:
  void SpareCode(u8* page) const;
};
