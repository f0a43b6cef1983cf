#include "MarvellMPF.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_MarvellMPF"

BB_SCHEME_UNIT(MarvellMPF, "Marvell Multiple Partition style", 0x11b, "..\\BBMgr_MarvellMPF");

const qmp::Rules MarvellMPF::kRules = {"MMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on SKT %d \n"};

MarvellMPF::MarvellMPF(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

MarvellMPF::~MarvellMPF() {
  dbgprintf("MarvellMPF: dtor\n");
  qmp::Release(*this);
}

int MarvellMPF::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void MarvellMPF::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void MarvellMPF::Initialize() {
  BadBlockMgr::Initialize();
  static const char* const kNames[3][qmp::kSlots] = {
#define MMP(f)                                                                                              \
  {"MMP Partition 1 " f,  "MMP Partition 2 " f,  "MMP Partition 3 " f,  "MMP Partition 4 " f,              \
   "MMP Partition 5 " f,  "MMP Partition 6 " f,  "MMP Partition 7 " f,  "MMP Partition 8 " f,              \
   "MMP Partition 9 " f,  "MMP Partition 10 " f, "MMP Partition 11 " f, "MMP Partition 12 " f,             \
   "MMP Partition 13 " f, "MMP Partition 14 " f, "MMP Partition 15 " f, "MMP Partition 16 " f}
      MMP("Start"), MMP("End"), MMP("Length")};
#undef MMP
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    m_szPartStartName[j] = kNames[0][j];
    m_szPartEndName[j] = kNames[1][j];
    m_szPartLengthName[j] = kNames[2][j];
  }
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  if (m_pSpecialBBmark) return;
  qmp::CheckWordSize(*this, THIS_FILE, __LINE__);
  // Laid out for 224 spare bytes: the second word lies past the spare area of
  // smaller pages, where the engine's walk ends. Each word reads a mark on its own.
  static const qmp::Code k8[] = {{0, bbcommon::OwnMarkCode(3)}, {90, bbcommon::OwnMarkCode(3)}};
  static const qmp::Code k16[] = {{0, bbcommon::OwnMarkCode(1)}, {45, bbcommon::OwnMarkCode(1)}};
  if (m_dev_word_size == 1)
    qmp::FixedTable(*this, m_pSpecialBBmark, 225, 0, k8, sizeof k8 / sizeof k8[0], THIS_FILE);
  else
    qmp::FixedTable(*this, m_pSpecialBBmark, 113, 0, k16, sizeof k16 / sizeof k16[0], THIS_FILE);
}
