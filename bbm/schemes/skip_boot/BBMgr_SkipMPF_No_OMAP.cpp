#include "BBMgr_SkipMPF_No_OMAP.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_Partition_NO_OMAP_boot"

BB_SCHEME_UNIT(BBMgr_SkipMPF_No_OMAP, "Skip with Partition style", 0x95, "..\\BBMgr_Skip_Partition_NO_OMAP_boot");

BBMgr_SkipMPF_No_OMAP::BBMgr_SkipMPF_No_OMAP(BB_SCHEME_CTOR_ARGS)
    : BBMgr_SkipMPF_Boot_Base(BB_SCHEME_CTOR_PASS, FILE_NAME) {}

BBMgr_SkipMPF_No_OMAP::~BBMgr_SkipMPF_No_OMAP() {
  dbgprintf("BBMgr_SkipMPF_No_OMAP: dtor\n");
}

void BBMgr_SkipMPF_No_OMAP::Initialize() {
  BadBlockMgr::Initialize();
  ReadPartitionSettings();
  FinishPartitions(0);
}

