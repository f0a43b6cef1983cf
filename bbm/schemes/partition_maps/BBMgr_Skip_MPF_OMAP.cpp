#include "BBMgr_Skip_MPF_OMAP.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Skip_MPF_OMAP"

BB_SCHEME_UNIT(BBMgr_Skip_MPF_OMAP, "Qualcomm Multiple Partition style", 0xd9, "..\\BBMgr_Skip_MPF_OMAP");

const qmp::Rules BBMgr_Skip_MPF_OMAP::kRules = {"QMP", qmp::kSlots, true, true, "Not enough blocks in partition %d on SKT %d \n"};

BBMgr_Skip_MPF_OMAP::BBMgr_Skip_MPF_OMAP(BB_SCHEME_CTOR_ARGS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS), QMP_MEMBERS_INIT, m_szPartLengthName(), m_szPartStartName(), m_szPartEndName() {}

BBMgr_Skip_MPF_OMAP::~BBMgr_Skip_MPF_OMAP() {
  dbgprintf("BBMgr_Skip_MPF_OMAP: dtor\n");
  qmp::Release(*this);
}

int BBMgr_Skip_MPF_OMAP::BadBlocksReadNotify() { return qmp::ReadNotify(*this, kRules, THIS_FILE); }

void BBMgr_Skip_MPF_OMAP::MapBlocks() { qmp::MapAll(*this, kRules, THIS_FILE); }

void BBMgr_Skip_MPF_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  qmp::FillNames(*this);
  qmp::InitPartitions(*this, kRules, THIS_FILE);
  if (m_pSpecialBBmark) return;
  const u32 main = qmp::MainBytes(*this);
  const u32 n = main == 512 ? 16 : main == 2048 ? 64 : main == 4096 ? 224 : 0;
  // No table length is known for other pages.
  if (!n) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Page Size is not supported");
  qmp::MarkTable(*this, m_pSpecialBBmark, n, THIS_FILE);
}
