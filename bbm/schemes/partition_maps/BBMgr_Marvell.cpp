#include "BBMgr_Marvell.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Marvell"

BB_SCHEME_UNIT(BBMgr_Marvell, "Marvell File System", 0x69, "..\\BBMgr_Marvell");

const qmp::Rules BBMgr_Marvell::kRules = {"QMP", qmp::kSlots, false, false, "Not enough blocks in partition %d on DUT%d \n"};

BBMgr_Marvell::BBMgr_Marvell(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_Marvell::~BBMgr_Marvell() {
  dbgprintf("BBMgr_Marvell: dtor\n");
  qmp::Release(*this);
}

int BBMgr_Marvell::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_Marvell::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_Marvell::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  if (m_pSpecialBBmark) return;
  qmp::CheckWordSize(*this, THIS_FILE, __LINE__);
  const u16 c = bbcommon::OwnMarkCode(m_dev_word_size == 1 ? 3 : 1);
  const qmp::Code codes[] = {{0, c}, {5, c}};
  qmp::FixedTable(*this, m_pSpecialBBmark, 7, 18, codes, 2, THIS_FILE);
}
