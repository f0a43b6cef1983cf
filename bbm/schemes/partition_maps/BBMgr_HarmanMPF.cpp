#include "BBMgr_HarmanMPF.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_HarmanMPF"

BB_SCHEME_UNIT(BBMgr_HarmanMPF, "Harman Multiple Partition style", 0xbe, "..\\BBMgr_HarmanMPF");

const qmp::Rules BBMgr_HarmanMPF::kRules = {"QMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on DUT%d \n"};

BBMgr_HarmanMPF::BBMgr_HarmanMPF(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_HarmanMPF::~BBMgr_HarmanMPF() {
  dbgprintf("BBMgr_HarmanMPF: dtor\n");
  qmp::Release(*this);
}

int BBMgr_HarmanMPF::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_HarmanMPF::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_HarmanMPF::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  if (!m_pSpecialBBmark) qmp::MarkTable(*this, m_pSpecialBBmark, 64, THIS_FILE);
}
