// Processor hooks: special-purpose registers and the C library clock.
#pragma once
#include "types.h"

// Reads a special-purpose register (638 = IMMR, the internal memory map base).
u32 CpuSprRead(u32 spr);
// The C library clock() value: microseconds, a 32-bit count that wraps.
u32 CpuClock();

typedef u32 (*CpuSprReader)(u32 spr);
typedef u32 (*CpuClockReader)();
void CpuBind(CpuSprReader spr, CpuClockReader clock);
