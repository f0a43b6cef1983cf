// Generic partitions with a 64-code mark table of its own; bad blocks are filled
// with zeros.
#pragma once
#include "BBMgr_GenericMPF.h"

class BBMgr_NFC_ECC_Multiple_Parition : public BBMgr_GenericMPF {
 public:
  static const u32 kMarkCodes = 64;
  BBMgr_NFC_ECC_Multiple_Parition(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) {
    return ConstructIn<BBMgr_NFC_ECC_Multiple_Parition>(params);
  }

  int FillBadBlocksWithZeros() override { return 1; }
  bool HasSpecialBBmark() override { return true; }
  const u16* GetSpecialBBmark() override { return m_pNfcBBmark; }
  ~BBMgr_NFC_ECC_Multiple_Parition() override;

  u16* m_pNfcBBmark;
};
