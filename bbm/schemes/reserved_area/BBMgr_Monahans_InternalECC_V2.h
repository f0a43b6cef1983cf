// Monahans relocation table; the leading "OMAP ECC Block Cnt" blocks without on-chip ECC.
#pragma once
#include "BBNRTable.h"
#include "BadBlockMgr.h"
#include "BitCodes.h"

class BBMgr_Monahans_InternalECC_V2 : public nrtable::MonahansMgr {
 public:
  BBMgr_Monahans_InternalECC_V2(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans_InternalECC_V2>(params); }
  static void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) {
    ecc::BBMgr_Monahans_InternalECC_V2::ECC_Monahans_6BYTE(data, out, mode);
  }

  void Initialize() override;
  int QueryExpOnChipECCState(int block) override;
  ~BBMgr_Monahans_InternalECC_V2() override;

  u32 m_dwOmapEccBlockCnt;

 private:
  void SpareCode(u8* page) const;
};
