/*
 * Routes register reads, the clock and pauses to bound hooks; without them a register reads 0, the
 * clock is std::clock in microseconds and a pause returns at once.
 */
#include "cpu.h"
#include <ctime>

namespace {
CpuSprReader g_spr = nullptr;
CpuClockReader g_clock = nullptr;
CpuPauseHook g_pause = nullptr;
}

void CpuBind(CpuSprReader spr, CpuClockReader clock) {
  g_spr = spr;
  g_clock = clock;
}

u32 CpuSprRead(u32 spr) { return g_spr ? g_spr(spr) : 0; }

u32 CpuClock() {
  if (g_clock) return g_clock();
  return (u32)((unsigned long long)std::clock() * 1000000ull / CLOCKS_PER_SEC);
}

void CpuBindPause(CpuPauseHook pause) { g_pause = pause; }

void CpuPause(u64 ns) {
  if (g_pause) g_pause(ns);
}
