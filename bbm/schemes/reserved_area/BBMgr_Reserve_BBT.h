// Monahans relocation table that also needs block 4015 good.
#pragma once
#include "BBNRTable.h"
#include "BadBlockMgr.h"
#include "BitCodes.h"

class BBMgr_Reserve_BBT : public nrtable::MonahansMgr {
 public:
  BBMgr_Reserve_BBT(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Reserve_BBT>(params); }
  static void ECC_Monahans_6BYTE_2(const u8* data, u8* out, u8 mode) {
    ecc::BBMgr_Reserve_BBT::ECC_Monahans_6BYTE_2(data, out, mode);
  }

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Reserve_BBT() override;

 private:
  void SpareCode(u8* page) const;
};
