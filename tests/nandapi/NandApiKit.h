// Shared fixture of the hardware-interface tests: a board and an initialised
// NANDHardwareAPI on it, plus the command, address and status primitives the
// engine composes from the interface.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "HostRaise.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "SimBoard.h"
#include "cpu.h"

namespace kit {

inline SimBoardConfig Config(SimBoard::Variant v) { return SimBoard::ConfigFor(v); }

// Runs f and returns the raise it made (code 0 when none).
using ::RaiseOf;

class Bench {
 public:
  explicit Bench(const SimBoardConfig& config, bool legacy = true, bool init = true) : board(config) {
    api = NANDHardwareAPI::CreateObj();
    if (init) {
      EXPECT_EQ(api->Initialize(&board.Host(), legacy), 0);
      board.Host().ClearRecords();
    }
  }
  explicit Bench(SimBoard::Variant v, bool legacy = true, bool init = true) : Bench(Config(v), legacy, init) {}
  ~Bench() {
    if (api) api->DeleteObj();
  }

  SimHost& host() { return board.Host(); }
  SimFpga& fpga() { return board.Fpga(); }

  // Powers the devices, binds this device's legacy pins and asserts the chip enables.
  void Ready() {
    board.PowerOn();
    api->InitPins(8, 166, 167, 165, 164);
    api->PinSet(8, PIN_LOW);
  }
  void Cmd(u8 c) {
    api->SetCLE(true);
    api->DataWriteBuff8(&c, 1);
    api->SetCLE(false);
  }
  void Addr(u8 a) {
    const unsigned short all[4] = {a, a, a, a};
    api->AddrWriteSet(all);
  }
  // Column and row cycles of a large-page address (2 + 2), the same on every DUT.
  void PageAddr(u32 row, bool with_column = true) {
    if (with_column) {
      Addr(0);
      Addr(0);
    }
    Addr((u8)row);
    Addr((u8)(row >> 8));
  }
  // Polls status 1 us apart until every active DUT is ready, not protected and
  // passing; returns the failing mask after `polls` reads.
  u16 WaitStatus(u32 polls = 1000) {
    Reg16(host().CompareMaskAddrGet()) = (u16)~0xC1u;
    const unsigned char expect = 0xC0;
    Cmd(0x70);
    u16 m = 0;
    for (u32 i = 0; i < polls; ++i) {
      if ((m = api->DataCompareBuff8(&expect, 1)) == 0) break;
      CpuPause(1000);
    }
    Reg16(host().CompareMaskAddrGet()) = (u16)0;
    return m;
  }

  SimBoard board;
  NANDHardwareAPI* api = nullptr;
};

// A page of 16-bit words in the target's byte order.
inline std::vector<u8> Page16(u32 words, const std::function<u16(u32)>& value) {
  std::vector<u8> p(words * 2);
  for (u32 i = 0; i < words; ++i) be16_put(&p[2 * i], value(i));
  return p;
}
inline const unsigned short* W(const std::vector<u8>& p) { return reinterpret_cast<const unsigned short*>(p.data()); }

}  // namespace kit
