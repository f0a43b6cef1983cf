// The table-partition scheme with the i.MX35 NFC table page: codes in every
// sector, the pair swap after the codes, and a debug level that decides what a
// read-back table's entry for its own block does.
#pragma once
#include "BBMgr_MPF_MECC.h"
#include "RsCodes.h"

class BBMgr_GMPF_NFC_IMX35_BBT : public BBMgr_MPF_MECC {
 public:
  BBMgr_GMPF_NFC_IMX35_BBT(BB_SCHEME_CTOR_ARGS) : BBMgr_MPF_MECC(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GMPF_NFC_IMX35_BBT>(params); }

  void Initialize() override;
  ~BBMgr_GMPF_NFC_IMX35_BBT() override;

  static int ComputeNFC_ECC_IMX35(const u8* page, u8* ecc_out, int offset) {
    return ecc::BBMgr_GMPF_NFC_IMX35_BBT::ComputeNFC_ECC_IMX35(page, ecc_out, offset);
  }

 protected:
  const char* ClassTag() const override { return "GMPF_NFC_BBT_ECC"; }
  TableForm Form() const override { return FORM_IMX35; }
  void OwnTableEntry(int s, u32 block, int index, u32 skip) override;
  void PrintMappedBlocks(int s) override;
};
