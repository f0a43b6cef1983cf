// Monahans relocation table: reserved pool at the top, NR table on the last page of block 0.
#pragma once
#include "BBNRTable.h"
#include "BadBlockMgr.h"
#include "BitCodes.h"

class BBMgr_Monahans : public nrtable::MonahansMgr {
 public:
  BBMgr_Monahans(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans>(params); }
  static void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) { ::ECC_Monahans_6BYTE(data, out, mode); }

  void Initialize() override;
  ~BBMgr_Monahans() override;

 private:
  void SpareCode(u8* page) const;
};
