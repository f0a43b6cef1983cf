#include "BBMgr_Monahans_InternalECC.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "BitCodes.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_InternalECC"

BB_SCHEME_UNIT(BBMgr_Monahans_InternalECC, "Monahans with InternalECC", 0xe6, "..\\BBMgr_Monahans_InternalECC");

BBMgr_Monahans_InternalECC::BBMgr_Monahans_InternalECC(BB_SCHEME_CTOR_ARGS)
    : nrtable::MonahansMgr(BB_SCHEME_CTOR_PASS, THIS_FILE, [this](u8* p) { SpareCode(p); }) {}

BBMgr_Monahans_InternalECC::~BBMgr_Monahans_InternalECC() {
  ReleaseTables();
  dbgprintf("BBMgr_Monahans_InternalECC: dtor\n");
}

void BBMgr_Monahans_InternalECC::Initialize() {
  dbgprintf("BBMgr_Monahans_InternalECC::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  InitializeTable();
}

void BBMgr_Monahans_InternalECC::SpareCode(u8* page) const {
  nrtable::SpareInternalEccHoles(*this, page);
}

int BBMgr_Monahans_InternalECC::QueryExpOnChipECCState(int block) {
  (void)block;
  return 15;
}
