#include "BBMgr_Monahans_InternalECC_V2.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "BitCodes.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_InternalECC_V2"

BB_SCHEME_UNIT(BBMgr_Monahans_InternalECC_V2, "Monahans with InternalECC V2", 0xe9, "..\\BBMgr_Monahans_InternalECC_V2");

BBMgr_Monahans_InternalECC_V2::BBMgr_Monahans_InternalECC_V2(BB_SCHEME_CTOR_ARGS)
    : nrtable::MonahansMgr(BB_SCHEME_CTOR_PASS, THIS_FILE, [this](u8* p) { SpareCode(p); }),
      m_dwOmapEccBlockCnt(1) {}

BBMgr_Monahans_InternalECC_V2::~BBMgr_Monahans_InternalECC_V2() {
  ReleaseTables();
  dbgprintf("BBMgr_Monahans_InternalECC_V2: dtor\n");
}

void BBMgr_Monahans_InternalECC_V2::Initialize() {
  dbgprintf("BBMgr_Monahans_InternalECC_V2::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  m_dwOmapEccBlockCnt = 1;
  u32 v = 0;
  if (m_api_p->SFValueGet("OMAP ECC Block Cnt", &v)) m_dwOmapEccBlockCnt = v;
  InitializeTable();
}

void BBMgr_Monahans_InternalECC_V2::SpareCode(u8* page) const {
  if ((s32)m_dwOmapEccBlockCnt > 0)
    nrtable::SpareSixByteGroups(*this, page, &ECC_Monahans_6BYTE, false);
  else
    nrtable::SpareInternalEccHoles(*this, page);
}

int BBMgr_Monahans_InternalECC_V2::QueryExpOnChipECCState(int block) {
  (void)block;
  return block < (int)m_dwOmapEccBlockCnt ? 0 : 15;
}
