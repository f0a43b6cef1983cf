#include "BBMgr_Monahans_AtmelECC.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "Hamming.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_AtmelECC"

BB_SCHEME_UNIT(BBMgr_Monahans_AtmelECC, "Monahans with AtmelECC", 0xc9, "..\\BBMgr_Monahans_AtmelECC");

namespace {
void AtmelCode(const u8* data, u8* out, u8) { ECC_Monahans_2_3BByte(data, out); }
}  // namespace

BBMgr_Monahans_AtmelECC::BBMgr_Monahans_AtmelECC(BB_SCHEME_CTOR_ARGS)
    : nrtable::MonahansMgr(BB_SCHEME_CTOR_PASS, THIS_FILE, [this](u8* p) { SpareCode(p); }),
      m_bEccByteSwap(0) {}

BBMgr_Monahans_AtmelECC::~BBMgr_Monahans_AtmelECC() {
  ReleaseTables();
  dbgprintf("BBMgr_Monahans_AtmelECC: dtor\n");
}

void BBMgr_Monahans_AtmelECC::Initialize() {
  dbgprintf("BBMgr_Monahans_AtmelECC::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  InitializeTable();
  m_bEccByteSwap = 0;
  u32 v = 0;
  if (m_api_p->SFValueGet("ECC Byte Swap Enable", &v) && v != 0) m_bEccByteSwap = 1;
}

void BBMgr_Monahans_AtmelECC::SpareCode(u8* page) const {
  nrtable::SpareSixByteGroups(*this, page, &AtmelCode, m_bEccByteSwap != 0);
}
