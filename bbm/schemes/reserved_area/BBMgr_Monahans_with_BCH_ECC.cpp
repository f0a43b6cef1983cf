#include "BBMgr_Monahans_with_BCH_ECC.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "Bch15.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_with_BCH_ECC"

BB_SCHEME_UNIT(BBMgr_Monahans_with_BCH_ECC, "Monahans with BCH ECC", 0xf8, "..\\BBMgr_Monahans_with_BCH_ECC");

BBMgr_Monahans_with_BCH_ECC::BBMgr_Monahans_with_BCH_ECC(BB_SCHEME_CTOR_ARGS)
    : nrtable::MonahansMgr(BB_SCHEME_CTOR_PASS, THIS_FILE, [this](u8* p) { SpareCode(p); }) {}

BBMgr_Monahans_with_BCH_ECC::~BBMgr_Monahans_with_BCH_ECC() {
  ReleaseTables();
  dbgprintf("BBMgr_Monahans: dtor\n");
}

void BBMgr_Monahans_with_BCH_ECC::Initialize() {
  dbgprintf("BBMgr_Monahans::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  // The code covers 2080 bytes and its parity ends at spare byte 61.
  if (m_mainarea_sz_bytes < 2048)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Only Large page devices supportted by this BBM now");
  InitializeTable();
}

void BBMgr_Monahans_with_BCH_ECC::SpareCode(u8* page) const {
  nrtable::SpareBootRomBch(*this, page, true);
}
