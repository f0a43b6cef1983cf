#include "BBMgr_Skip_MixedECC.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Skip_MixedECC"

BB_SCHEME_UNIT(BBMgr_Skip_MixedECC, "Skip with mixed ECC", 0x103, "..\\BBMgr_Skip_MixedECC");

const qmp::Rules BBMgr_Skip_MixedECC::kRules = {"QMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on SKT %d \n"};

BBMgr_Skip_MixedECC::BBMgr_Skip_MixedECC(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_Skip_MixedECC::~BBMgr_Skip_MixedECC() {
  dbgprintf("BBMgr_Skip_MixedECC: dtor\n");
  qmp::Release(*this);
}

int BBMgr_Skip_MixedECC::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_Skip_MixedECC::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_Skip_MixedECC::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  // Sized from the spare area on every page size.
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), THIS_FILE);
}
