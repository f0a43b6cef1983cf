// The simulated programmer's fixed bus address map.
#pragma once
#include "types.h"

namespace simmap {
constexpr u32 kFpgaBase = 0xFA400000u;            // B: chip select 3 (board 1) or 0 (board 2)
// FPGA register by host index (clear of the scope register at B + 0x0C and the
// state-machine registers at B + 0x80..0xB0).
constexpr u32 Reg(u32 index) { return kFpgaBase + 0x400u + 4u * index; }
constexpr u32 kGangPort = kFpgaBase + 0x100u;       // gang data port (16-bit)
constexpr u32 kSingleSktPort = kFpgaBase + 0x104u;  // single-socket data port (16-bit)
constexpr u32 kSktDataPort = kFpgaBase + 0x108u;    // socket data port (16-bit)
constexpr u32 kCmpData = kFpgaBase + 0x10Cu;        // compare-data register (16-bit)
constexpr u32 kCmpMask = kFpgaBase + 0x110u;        // compare-mask register (16-bit)
constexpr u32 kSmBase = kFpgaBase + 0x80u;          // state-machine registers B+0x80..0xB0
constexpr u32 kMsBramAddr = kFpgaBase + 0x250u;
constexpr u32 kBramStd = kFpgaBase + 0x10000u;      // page buffer, standard/accelerated
constexpr u32 kAddrArea = kFpgaBase + 0x12000u;
constexpr u32 kBram3Std = kFpgaBase + 0x14000u;
constexpr u32 kErrRecords = kFpgaBase + 0x16000u;
constexpr u32 kBramQf = kFpgaBase + 0x18000u;       // Quillfast page RAM (0x4800 bytes)
constexpr u32 kBram3Qf = kFpgaBase + 0x1A400u;
constexpr u32 kMsCtrl = 0xFA800218u;
constexpr u32 kMsLen = 0xFA800228u;
constexpr u32 kMsLenCopy = 0xFA800240u;
constexpr u32 kQfPageWindow = 0xFA824000u;
constexpr u32 kFreeRunCounter = 0xFA20099Cu;         // 16-bit, advances on every read
constexpr u32 kImmr = 0xFF000000u;                  // SPR 638 value: internal memory map base
constexpr u32 kCs0Base = kImmr + 0x100u, kCs0Option = kImmr + 0x104u;
constexpr u32 kCs3Base = kImmr + 0x118u, kCs3Option = kImmr + 0x11Cu;
constexpr u32 kSpecialPurposeImmr = 638;
}  // namespace simmap
