// Registers the skip scheme again under the Atmel large-page entry.
#include "BBMgr_Skip.h"
#include "BBSchemeRegistry.h"

BB_SCHEME_UNIT(BBMgr_Skip, "Skip with Atmel BBM Largepage", 0xb5, "..\\BBMgr_Skip_Atmel_Largepage");
