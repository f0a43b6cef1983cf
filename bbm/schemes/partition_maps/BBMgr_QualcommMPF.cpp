#include "BBMgr_QualcommMPF.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define QMPF_FILE "BBMgr_QualcommMPF"

BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Qualcomm Multiple Partition style", 0x1a, "..\\BBMgr_QualcommMPF");
// Entries that select the same layout under other names.
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition V2.1", 0xa7, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition V3 Qoros", 0x100, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition v4", 0x124, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "Harman Multiple Partition v4.1", 0x126, "..\\BBMgr_QualcommMPF");
BB_SCHEME_UNIT(BBMgr_QualcommMPF, "MP with MX6 BCH ECC", 0x128, "..\\BBMgr_QualcommMPF");

const qmp::Rules BBMgr_QualcommMPF::kRules = {"QMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on SKT %d \n"};

BBMgr_QualcommMPF::BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_QualcommMPF::~BBMgr_QualcommMPF() {
  dbgprintf("BBMgr_QualcommMPF: dtor\n");
  qmp::Release(*this);
}

void BBMgr_QualcommMPF::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, QMPF_FILE);
  const u32 main = qmp::MainBytes(*this);
  if (main != 512 && main != 2048 && main != 4096 && main != 8192)
    Raise(EXC_CONFIG, __LINE__, QMPF_FILE, "Page Size is not supported");
  if (m_pSpecialBBmark) return;
  qmp::MarkTable(*this, m_pSpecialBBmark, qmp::SpareBytes(*this), QMPF_FILE);
}

int BBMgr_QualcommMPF::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, QMPF_FILE); }

void BBMgr_QualcommMPF::MapBlocks() { qmp::MapAll(*this, kRules, QMPF_FILE); }
