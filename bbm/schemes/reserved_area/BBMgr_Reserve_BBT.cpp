#include "BBMgr_Reserve_BBT.h"

#include <cstdio>

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "BitCodes.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Reserve_BBT"

BB_SCHEME_UNIT(BBMgr_Reserve_BBT, "BBM_Reserve_BBT", 0x11e, "..\\BBMgr_Reserve_BBT");

BBMgr_Reserve_BBT::BBMgr_Reserve_BBT(BB_SCHEME_CTOR_ARGS)
    : nrtable::MonahansMgr(BB_SCHEME_CTOR_PASS, THIS_FILE, [this](u8* p) { SpareCode(p); }) {}

BBMgr_Reserve_BBT::~BBMgr_Reserve_BBT() {
  ReleaseTables();
  dbgprintf("BBMgr_Monahans_AtmelECC: dtor\n");
}

void BBMgr_Reserve_BBT::Initialize() {
  dbgprintf("BBMgr_Monahans_AtmelECC::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  InitializeTable();
}

void BBMgr_Reserve_BBT::SpareCode(u8* page) const {
  nrtable::SpareSixByteGroups(*this, page, &ECC_Monahans_6BYTE_2, false);
}

int BBMgr_Reserve_BBT::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  // Block 4015 must be good.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    bool bad = false;
    for (u32 j = 0; j < m_bb_listed[s]; ++j)
      if (m_bb_list[s][j].dwBlock == 4015) bad = true;
    if (!bad) continue;
    char msg[64];
    std::snprintf(msg, sizeof msg, "Block 4015 is bad on Skt%d \n", SocketNumChange(s + 1));
    PostLine(msg);
    if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
  }
  if (BuildTables()) result = 1;
  return result;
}
