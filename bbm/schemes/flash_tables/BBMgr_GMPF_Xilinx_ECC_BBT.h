// The table-partition scheme for controllers with a 3-byte Hamming code per
// 512-byte unit: signature in the spare area at 2056, unit codes from 2100. No
// table is read back.
#pragma once
#include "BBMgr_MPF_MECC.h"
#include "Hamming.h"

class BBMgr_GMPF_Xilinx_ECC_BBT : public BBMgr_MPF_MECC {
 public:
  BBMgr_GMPF_Xilinx_ECC_BBT(BB_SCHEME_CTOR_ARGS) : BBMgr_MPF_MECC(BB_SCHEME_CTOR_PASS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GMPF_Xilinx_ECC_BBT>(params); }

  void Initialize() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  // Generated tables (primary D - 1, mirror D - 2) are programmed ahead, so a
  // short image gets them as well.
  int GetNumBlocksPreProg() override { return m_dwBBTEnabled ? 0 : 2; }
  int BB_TableAnalyzeResult(int, u16**) override { return 0; }
  ~BBMgr_GMPF_Xilinx_ECC_BBT() override;

  static void Compute512_Xil(const u8* data, u8* out, int offset) { ecc::BBMgr_GMPF_Xilinx_ECC_BBT::Compute512_Xil(data, out, offset); }

 protected:
  void PrintMappedBlocks(int s) override { PrintMappedOrNotUsed(s); }
  virtual const char* BuildName() const { return "BBMgr_GMPF_Xilinx_ECC_BBT"; }
  // Writes signature, version and entries, swaps, and stores the unit codes.
  virtual void BuildPage(int s, bool primary);
  // Sets both bits of listed blocks to 00 in the gapless map below `limit`.
  void MarkEntries(int s, u8* p, u32 limit, u32 built);
};
