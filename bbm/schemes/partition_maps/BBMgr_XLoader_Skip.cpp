#include "BBMgr_XLoader_Skip.h"
#include "BBSchemeRegistry.h"

BB_SCHEME_UNIT(BBMgr_XLoader_Skip, "X-Loader Skip", 0x72, "..\\BBMgr_X-Loader_Skip");
