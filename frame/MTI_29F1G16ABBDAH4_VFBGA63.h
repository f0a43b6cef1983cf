// Device description: Micron 1 Gbit NAND, 16-bit bus, 63-ball VFBGA.
#pragma once
#include "DevTables.h"

extern DEVPARMS _parms;
extern DEVPINS _pins[63];
extern DEVSECTORS _sects[1024];
extern StdNandParamsPins alg_params;
