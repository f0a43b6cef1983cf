#include "BBMgr_Monahans.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "BitCodes.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans"

BB_SCHEME_UNIT(BBMgr_Monahans, "Monahans BBM", 0x6c, "..\\BBMgr_Monahans");

BBMgr_Monahans::BBMgr_Monahans(BB_SCHEME_CTOR_ARGS)
    : nrtable::MonahansMgr(BB_SCHEME_CTOR_PASS, THIS_FILE, [this](u8* p) { SpareCode(p); }) {}

BBMgr_Monahans::~BBMgr_Monahans() {
  ReleaseTables();
  dbgprintf("BBMgr_Monahans: dtor\n");
}

void BBMgr_Monahans::Initialize() {
  dbgprintf("BBMgr_Monahans::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  InitializeTable();
}

void BBMgr_Monahans::SpareCode(u8* page) const {
  nrtable::SpareSixByteGroups(*this, page, &ECC_Monahans_6BYTE, false);
}
