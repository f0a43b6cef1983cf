#include "BBMgrRBALGE22.h"

#include "BBSchemeRegistry.h"

BB_SCHEME_UNIT(BBMgrRBALGE22, "RBALGE22", 0x118, "..\\BBMgr_RBA_LGE22");

void BBMgrRBALGE22::Initialize() { InitializeAreas(3952, 3968, "..\\BBMgr_RBA_LGE22"); }
