// Monahans relocation table with the Atmel two-half Hamming code in the table page's spare area.
#pragma once
#include "BBNRTable.h"
#include "BadBlockMgr.h"
#include "Hamming.h"

class BBMgr_Monahans_AtmelECC : public nrtable::MonahansMgr {
 public:
  BBMgr_Monahans_AtmelECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans_AtmelECC>(params); }
  static void ECC_Monahans_2_3BByte(const u8* data, u8* out) { ::ECC_Monahans_2_3BByte(data, out); }

  void Initialize() override;
  ~BBMgr_Monahans_AtmelECC() override;

  u8 m_bEccByteSwap;

 private:
  void SpareCode(u8* page) const;
};
