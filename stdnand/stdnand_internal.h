// Helpers shared by the engine's source files.
#pragma once
#include <string>

#include "types.h"

// Host socket numbers of an FPGA socket mask: "1, " for bit 3 down to "4, " for bit 0.
std::string StdNandSocketList(u32 mask);
