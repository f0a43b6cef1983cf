#include "BBMgr_InfinionMPF.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_InfinionMPF"

BB_SCHEME_UNIT(BBMgr_InfinionMPF, "Infinion Multiple Partitions style", 0x88, "..\\BBMgr_InfinionMPF");

const qmp::Rules BBMgr_InfinionMPF::kRules = {"IMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on DUT%d \n"};

BBMgr_InfinionMPF::BBMgr_InfinionMPF(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_InfinionMPF::~BBMgr_InfinionMPF() {
  dbgprintf("BBMgr_InfinionMPF: dtor\n");
  qmp::Release(*this);
}

int BBMgr_InfinionMPF::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_InfinionMPF::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_InfinionMPF::Initialize() {
  BadBlockMgr::Initialize();
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  if (m_pSpecialBBmark) return;
  qmp::CheckWordSize(*this, THIS_FILE, __LINE__);
  constexpr u16 kByte = bbcommon::OwnMarkCode(3), kWord = bbcommon::OwnMarkCode(1);
  static const qmp::Code k8[] = {{0, kByte}, {52, kByte}, {53, kByte}};
  static const qmp::Code k16[] = {{0, kWord}, {26, kWord}, {27, kWord}};
  if (m_dev_word_size == 1)
    qmp::FixedTable(*this, m_pSpecialBBmark, 55, 0, k8, sizeof k8 / sizeof k8[0], THIS_FILE);
  else
    qmp::FixedTable(*this, m_pSpecialBBmark, 29, 0, k16, sizeof k16 / sizeof k16[0], THIS_FILE);
}
