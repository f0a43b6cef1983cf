// Registers the skip scheme again under the 3-byte ECC entry.
#include "BBMgr_Skip.h"
#include "BBSchemeRegistry.h"

BB_SCHEME_UNIT(BBMgr_Skip, "Skip With 3 ByteECC", 0x116, "..\\BBMgr_Skip_With_3ByteECC");
