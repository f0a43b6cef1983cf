#include "BBMgr_Skip_With_3ByteSAMECC.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Skip_With_3ByteSAMECC"

BB_SCHEME_UNIT(BBMgr_Skip_With_3ByteSAMECC, "Skip With 3ByteSAMECC", 0x127, "..\\BBMgr_Skip_With_3ByteSAMECC");

const qmp::Rules BBMgr_Skip_With_3ByteSAMECC::kRules = {"QMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on SKT %d \n"};

BBMgr_Skip_With_3ByteSAMECC::BBMgr_Skip_With_3ByteSAMECC(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_Skip_With_3ByteSAMECC::~BBMgr_Skip_With_3ByteSAMECC() {
  dbgprintf("BBMgr_Skip_With_3ByteSAMECC: dtor\n");
  qmp::Release(*this);
}

int BBMgr_Skip_With_3ByteSAMECC::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_Skip_With_3ByteSAMECC::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_Skip_With_3ByteSAMECC::Initialize() {
  BadBlockMgr::Initialize();
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  // Sized from the spare area on every page size.
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), THIS_FILE);
}
