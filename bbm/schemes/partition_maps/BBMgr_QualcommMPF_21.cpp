#include "BBMgr_QualcommMPF_21.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define QMPF21_FILE "BBMgr_QualcommMPF_21"

BB_SCHEME_UNIT(BBMgr_QualcommMPF_21, "Qualcomm Multiple Partition v2.1", 0x73, "..\\BBMgr_QualcommMPF_21");
// Entries that select the same layout under other names.
BB_SCHEME_UNIT(BBMgr_QualcommMPF_21, "QMP v2.1 Enhance", 0x10a, "..\\BBMgr_QualcommMPF_21");
BB_SCHEME_UNIT(BBMgr_QualcommMPF_21, "QMP with Partial OOB Region", 0x125, "..\\BBMgr_QualcommMPF_21");

BBMgr_QualcommMPF_21::BBMgr_QualcommMPF_21(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_V21_MEMBERS_INIT {}

BBMgr_QualcommMPF_21::~BBMgr_QualcommMPF_21() {
  dbgprintf("BBMgr_QualcommMPF_21: dtor\n");
  qmp::V21Release(*this);
}

void BBMgr_QualcommMPF_21::Initialize() { qmp::V21Initialize(*this, true, QMPF21_FILE); }

void BBMgr_QualcommMPF_21::MapBlocks() {
  if (!m_dwPartStart) return;
  const qmp::MapRules rules = {"Not enough blocks in partition %d on DUT%d \n", m_dwDataOffsetBlocks, true, 0};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    qmp::MapSocket(*this, qmp::V21Slots(*this), s, m_dwBlockMap[s], m_dwPartBadBlocks[s], rules, QMPF21_FILE);
}
