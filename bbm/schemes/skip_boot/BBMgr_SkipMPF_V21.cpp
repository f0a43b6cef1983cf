#include "BBMgr_SkipMPF_V21.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define SMPF_FILE "BBMgr_Skip_Partition_V21"

BB_SCHEME_UNIT(BBMgr_SkipMPF_V21, "Skip with Partition V21 style", 0xd7, "..\\BBMgr_Skip_Partition_V21");

BBMgr_SkipMPF_V21::BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_ARGS)
    : BBMgr_SkipMPF_Base(BB_SCHEME_CTOR_PASS, SMPF_FILE),
      m_dwSpecialStart(509),
      m_dwSpecialEnd(3708) {}

BBMgr_SkipMPF_V21::~BBMgr_SkipMPF_V21() { dbgprintf("BBMgr_SkipMPF_V21: dtor\n"); }

void BBMgr_SkipMPF_V21::Initialize() {
  BadBlockMgr::Initialize();
  m_dwSpecialStart = 509;
  m_dwSpecialEnd = 3708;
  u32 v;
  if (m_api_p->SFValueGet("SWP: Special Range Start Block", &v)) m_dwSpecialStart = v;
  if (m_api_p->SFValueGet("SWP: Special Range End Block", &v)) m_dwSpecialEnd = v;
  if ((m_dwSpecialEnd - m_dwSpecialStart + 1) & 1) {
    Raise(EXC_CONFIG, __LINE__, SMPF_FILE, "The special Range must have even number of blocks!");
    return;
  }
  SetUpPartitions();
}

int BBMgr_SkipMPF_V21::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) MapBlocks();
  return r;
}

void BBMgr_SkipMPF_V21::MapBlocks() {
  const smp::PairRange pairs = {true, m_dwSpecialStart, m_dwSpecialEnd};
  MapPartitions(pairs);
}
