// Offsets and helpers shared by the NANDHardwareAPI sources.
#pragma once
#include "types.h"

namespace nandapi {
// Source name passed with every raise.
constexpr const char* kFile = "NANDAPI";

// Registers by offset from B.
constexpr u32 kSmCtrl = 0x80, kSmCount = 0x84, kSmStartAddr = 0x88, kSmCompQ = 0x8C;
constexpr u32 kSmDataMask = 0x90, kSmPinMask = 0x94, kSmHostPin = 0x98, kSmPinCfg = 0xA0;
constexpr u32 kSmErrBits = 0xA4, kExtPin = 0xA8, kSmBusyWait = 0xAC, kQfOffset = 0xB0;
constexpr u32 kMsBramAddr = 0x250;
// Block RAM by offset from B.
constexpr u32 kBram = 0x10000, kAddrArea = 0x12000, kBram3 = 0x14000, kErrRecords = 0x16000;
constexpr u32 kQfBram = 0x18000, kQfBram3 = 0x1A400;

// SM_CTRL_REG bits.
constexpr u32 kSmBusy = 0x1, kSmStartProg = 0x100, kSmStartCmpA = 0x200, kSmStartCmpB = 0x400;
constexpr u32 kSmReset = 0x10000, kSmInputSel = 0x20000;
// MS_CTRL_REG bits.
constexpr u32 kMsBusy = 0x400, kMsBuffer = 0x4000, kMsStart = 0x20000, kMsWrap = 0x800000;
constexpr u32 kMsPagesShift = 24, kMsPagesMask = 0x3Fu << 24, kMsMuxMask = 0xC0000000u;

inline u32 PopCount16(u16 v) {
  u32 n = 0;
  for (; v; v = (u16)(v & (v - 1))) ++n;
  return n;
}
}  // namespace nandapi
