#include "BBMgr_Skip_BCH24EC.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_Skip_BCH24EC, "Skip BCH24-EC", 0xfb, "..\\BBMgr_Skip_BCH24EC");

BBMgr_Skip_BCH24EC::~BBMgr_Skip_BCH24EC() { dbgprintf("BBMgr_Skip_BCH24EC: dtor\n"); }
