// Monahans relocation table with the boot-ROM BCH code in the table page's spare area.
#pragma once
#include "BBNRTable.h"
#include "BadBlockMgr.h"
#include "Bch15.h"

class BBMgr_Monahans_with_BCH_ECC : public nrtable::MonahansMgr {
 public:
  BBMgr_Monahans_with_BCH_ECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans_with_BCH_ECC>(params); }
  static void CalBootRomEcc(const u8* data, u8* ecc) { ::CalBootRomEcc(data, ecc); }

  void Initialize() override;
  ~BBMgr_Monahans_with_BCH_ECC() override;

 private:
  void SpareCode(u8* page) const;
};
