#include "BBMgr_Qualcomm.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_Qualcomm, "Qualcomm MSM6100 style", 0x6, "..\\BBMgr_Qualcomm");

BBMgr_Qualcomm::~BBMgr_Qualcomm() { dbgprintf("BBMgr_Qualcomm: dtor\n"); }
