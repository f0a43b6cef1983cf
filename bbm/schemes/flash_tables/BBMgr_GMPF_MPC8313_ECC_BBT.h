// The Xilinx-style table scheme with the MPC8313 layout: unit code at 518,
// signature at 523 and version at 527, the spare positions of a 512-byte unit.
#pragma once
#include "BBMgr_GMPF_Xilinx_ECC_BBT.h"

class BBMgr_GMPF_MPC8313_ECC_BBT : public BBMgr_GMPF_Xilinx_ECC_BBT {
 public:
  BBMgr_GMPF_MPC8313_ECC_BBT(BB_SCHEME_CTOR_ARGS) : BBMgr_GMPF_Xilinx_ECC_BBT(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GMPF_MPC8313_ECC_BBT>(params); }
  ~BBMgr_GMPF_MPC8313_ECC_BBT() override;

  static void Compute512_MPC8313(const u8* data, u8* out, int offset) {
    ecc::BBMgr_GMPF_MPC8313_ECC_BBT::Compute512_MPC8313(data, out, offset);
  }

 protected:
  const char* BuildName() const override { return "BBMgr_GMPF_MPC8313_ECC_BBT"; }
  void BuildPage(int s, bool primary) override;
};
