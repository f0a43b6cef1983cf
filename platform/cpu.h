// Processor hooks: special-purpose registers, the C library clock and timed pauses.
#pragma once
#include "types.h"

// Reads a special-purpose register (638 = IMMR, the internal memory map base).
u32 CpuSprRead(u32 spr);
// The C library clock() value: microseconds, a 32-bit count that wraps.
u32 CpuClock();

// Waits ns nanoseconds. The board build counts the time base; this build
// hands the wait to a bound hook and returns at once without one.
void CpuPause(u64 ns);

typedef u32 (*CpuSprReader)(u32 spr);
typedef u32 (*CpuClockReader)();
void CpuBind(CpuSprReader spr, CpuClockReader clock);
typedef void (*CpuPauseHook)(u64 ns);
void CpuBindPause(CpuPauseHook pause);
