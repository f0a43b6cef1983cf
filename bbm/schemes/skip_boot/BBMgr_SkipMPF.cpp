#include "BBMgr_SkipMPF.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define SMPF_FILE "BBMgr_Skip_Partition"

BB_SCHEME_UNIT(BBMgr_SkipMPF, "Skip with Partition style", 0x42, "..\\BBMgr_Skip_Partition");

BBMgr_SkipMPF::BBMgr_SkipMPF(BB_SCHEME_CTOR_ARGS)
    : BBMgr_SkipMPF_Base(BB_SCHEME_CTOR_PASS, SMPF_FILE) {}

BBMgr_SkipMPF::~BBMgr_SkipMPF() { dbgprintf("BBMgr_SkipMPF: dtor\n"); }

void BBMgr_SkipMPF::Initialize() {
  BadBlockMgr::Initialize();
  SetUpPartitions();
}

int BBMgr_SkipMPF::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) MapBlocks();
  return r;
}

void BBMgr_SkipMPF::MapBlocks() { MapPartitions(smp::kNoPairs); }
