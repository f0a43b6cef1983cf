#include "BBMgr_HumaxHDRMPF.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_HumaxHDRMPF"

BB_SCHEME_UNIT(BBMgr_HumaxHDRMPF, "Humax Multiple Partition style", 0x9a, "..\\BBMgr_HumaxHDRMPF");

const qmp::Rules BBMgr_HumaxHDRMPF::kRules = {"QMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on SKT %d \n"};

BBMgr_HumaxHDRMPF::BBMgr_HumaxHDRMPF(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_HumaxHDRMPF::~BBMgr_HumaxHDRMPF() {
  dbgprintf("BBMgr_HumaxHDRMPF: dtor\n");
  qmp::Release(*this);
}

int BBMgr_HumaxHDRMPF::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_HumaxHDRMPF::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_HumaxHDRMPF::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  // Sized from the spare area on every page size.
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), THIS_FILE);
}
