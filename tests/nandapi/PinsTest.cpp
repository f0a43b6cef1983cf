// InitPins, chip enables, latches, address cycles, data writes and external pins.
#include "NandApiKit.h"

namespace {

// When raise is nonzero, Binds returns before it reads the fields after message, so their zeros in
// those rows are never checked. A nullptr message then means that the raise must carry no message
// at all.
struct PinsCase {
  SimBoard::Variant variant;
  bool legacy;
  PIN_NAME_E ce, we, oe, ale, cle;
  u32 raise;
  const char* message;
  u32 ale_bit, cle_bit, pin_mask, hostpin, pin_cfg;
  size_t functions;  // PinFunctionSet calls
};

class InitPinsTable : public ::testing::TestWithParam<PinsCase> {};

TEST_P(InitPinsTable, Binds) {
  const PinsCase& c = GetParam();
  kit::Bench b(c.variant, c.legacy);
  const SimHost::Raise r = kit::RaiseOf(b.host(), [&] { b.api->InitPins(c.ce, c.we, c.oe, c.ale, c.cle); });
  EXPECT_EQ(r.code, c.raise);
  // This runs before the branch on raise, so it also holds for rejected pin sets: the host's pin
  // init happens once, with 16, even when InitPins goes on to raise.
  EXPECT_EQ(b.host().all_pins_init, std::vector<u32>{16});
  if (c.raise) {
    if (c.message) {
      EXPECT_EQ(r.message, c.message);
    } else {
      EXPECT_FALSE(r.has_message);
    }
    return;
  }
  EXPECT_EQ(b.api->m_ale_bit, c.ale_bit);
  EXPECT_EQ(b.api->m_cle_bit, c.cle_bit);
  EXPECT_EQ(b.api->m_pin_mask, c.pin_mask);
  EXPECT_EQ(b.api->m_hostpin_flags, c.hostpin);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0xA0, 4), c.pin_cfg);
  EXPECT_EQ(b.host().pin_functions.size(), c.functions);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(4), 4) & (c.ale_bit | c.cle_bit), 0u);  // both latches low
}

// The bit values follow pin minus 160: ALE 165 is bit 5 (0x20), CLE 164 is bit 4 (0x10). On the
// accelerated FPGA, pin_mask is the OR of those bits for the pins the FPGA drives: 186, 187, 178
// and 177 give bits 26, 27, 18 and 17, hence 0x0C060000. With WE and OE on host pins 6 and 5, only
// ALE and CLE remain in the mask and hostpin becomes 3.
INSTANTIATE_TEST_SUITE_P(
    Pins, InitPinsTable,
    ::testing::Values(
        // This device on a legacy adapter.
        PinsCase{SimBoard::kStandard, true, 8, 166, 167, 165, 164, 0, nullptr, 0x20, 0x10, 0xF0, 0, 0, 0},
        PinsCase{SimBoard::kStandard, true, 8, 166, 167, 178, 164, 32, nullptr, 0, 0, 0, 0, 0, 0},
        // Standard FPGA: register-4 bits; host pins for OE and WE.
        PinsCase{SimBoard::kStandard, false, 8, 6, 5, 165, 164, 0, nullptr, 0x20, 0x10, 0, 3, 0, 5},
        PinsCase{SimBoard::kStandard, false, 8, 10, 9, 192, 164, 33, "unsupported setting for ALE pin", 0, 0, 0,
                 0, 0, 0},
        PinsCase{SimBoard::kStandard, false, 8, 10, 9, 165, 100, 33, "unsupported setting for CLE pin", 0, 0, 0,
                 0, 0, 0},
        PinsCase{SimBoard::kStandard, false, 8, 10, 167, 165, 164, 33, "unsupported setting for OE pin", 0, 0, 0,
                 0, 0, 0},
        PinsCase{SimBoard::kStandard, false, 8, 166, 9, 165, 164, 33, "unsupported setting for WE pin", 0, 0, 0,
                 0, 0, 0},
        // Accelerated FPGA pins.
        PinsCase{SimBoard::kAccelF111, false, 8, 186, 187, 178, 177, 0, nullptr, 0x40000, 0x20000, 0x0C060000u, 0,
                 0x00400000u, 5},
        PinsCase{SimBoard::kAccelF111, false, 8, 186, 187, 188, 189, 0, nullptr, 0x10000000u, 0x20000000u,
                 0x3C000000u, 0, 0x0E400000u, 5},
        PinsCase{SimBoard::kAccelF111, false, 8, 6, 5, 190, 177, 0, nullptr, 0x40000000u, 0x20000u, 0x40020000u, 3,
                 0x20000000u, 5},
        PinsCase{SimBoard::kAccelF111, false, 8, 6, 5, 165, 177, 33, "unsupported setting for ALE pin", 0, 0, 0, 0,
                 0, 0}));

TEST(Pins, LegacyRegisterBitsAndHostPins) {
  kit::Bench b(SimBoard::kStandard);
  // The starting values are the opposite of the result wanted, so that bits set and bits cleared
  // both show: register 8 must turn from 0xC0 into 0x3F, and register 9 must lose just its low two
  // bits.
  b.fpga().Poke(simmap::Reg(8), 0xC0, 4);
  b.fpga().Poke(simmap::Reg(9), 0xFF, 2);
  b.api->InitPins(8, 166, 167, 165, 164);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(8), 4), 0x3Fu);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(9), 2), 0xFCu);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(26), 2) & 0x110u, 0x110u);
  EXPECT_TRUE(b.host().pin_functions.empty());
}

TEST(Pins, FunctionOrder) {
  kit::Bench b(SimBoard::kAccelF111, false);
  b.api->InitPins(8, 186, 187, 178, 177);
  const std::vector<SimHost::PinFunctionCall>& f = b.host().pin_functions;
  ASSERT_EQ(f.size(), 5u);
  // Each row is pin, kind, flag. The latch pins ALE and CLE come first, then chip enable, then WE
  // and OE, so a change in the order of InitPins' host calls fails here even if the same calls are
  // made.
  const u32 want[5][3] = {{178, 1, 0}, {177, 1, 0}, {8, 1, 1}, {186, 4, 1}, {187, 4, 1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(f[i].pin, want[i][0]);
    EXPECT_EQ(f[i].kind, want[i][1]);
    EXPECT_EQ(f[i].flag, want[i][2]);
  }
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(21), 2) & 0xFFFu, 0x900u);  // OE's 0x800 kept by WE's 0x100
}

TEST(Pins, LegacyChipEnable) {
  kit::Bench b(SimBoard::kStandard);
  b.api->InitPins(8, 166, 167, 165, 164);
  b.host().SocketStateSet(4, 3);  // DUT index 1 off
  b.host().SocketStateSet(4, 1);  // DUT index 3 off: active 0b0101
  b.api->PinSet(8, PIN_LOW);
  // Chip enables are active low, one bit per DUT index, and an inactive DUT stays deselected.
  // Active mask 0b0101 therefore gives 0b1010 for PIN_LOW, while PIN_HIGH deselects all four
  // whatever the mask.
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(4), 4) & 0xFu, 0b1010u);
  b.api->PinSet(8, PIN_HIGH);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(4), 4) & 0xFu, 0xFu);
  EXPECT_TRUE(b.host().pin_sets.empty());
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->PinSet(8, (PIN_LEVEL_E)2); }).code, EXC_CONFIG);
  b.api->PinSet(12, PIN_HIGH);  // any other pin goes to the host
  ASSERT_EQ(b.host().pin_sets.size(), 1u);
  EXPECT_EQ(b.host().pin_sets[0].pin, 12u);
}

TEST(Pins, HostChipEnableOutsideLegacyMode) {
  kit::Bench b(SimBoard::kStandard, false);
  b.api->InitPins(8, 6, 5, 165, 164);
  b.api->PinSet(8, PIN_LOW);
  // Without legacy mode the same pin 8 goes to the host, and the enable bits in register 4 must
  // stay untouched.
  ASSERT_EQ(b.host().pin_sets.size(), 1u);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(4), 4) & 0xFu, 0u);
}

TEST(Pins, AddressCycleGivesEachDutItsByte) {
  kit::Bench b(SimBoard::kStandard);
  b.Ready();
  // An arbitrary value in register 7, which has to come through the address cycle unchanged. The
  // checks after AddrWriteSet also want registers 0..3 back at 0 and the ALE bit (0x20) low, so
  // that the next cycle starts clean.
  b.fpga().Poke(simmap::Reg(7), 0x1234, 2);
  b.Cmd(0x80);
  b.Addr(0);
  b.Addr(0);
  // Low row bytes, one per DUT. With 64 pages a block, 0x11 is block 0 page 17 and 0x44 (68) is
  // block 1 page 4, so the final check covers two blocks.
  const unsigned short rows[4] = {0x11, 0x22, 0x33, 0x44};
  b.api->AddrWriteSet(rows);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(b.fpga().Peek(simmap::Reg(i), 2), 0u);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(7), 2), 0x1234u);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(4), 4) & 0x20u, 0u);
  // The high row byte, which completes the two column and two row cycles before data may follow.
  b.Addr(0);
  const std::vector<u8> word = kit::Page16(1, [](u32) { return 0x0BAD; });
  b.api->DataWriteBuff16(kit::W(word), 1);
  b.Cmd(0x10);
  EXPECT_EQ(b.WaitStatus(), 0);
  // Each device programmed the row its own address byte named.
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(b.board.Dut(i).ReadWord(rows[i] / 64, rows[i] % 64, 0), 0x0BADu);
}

TEST(Pins, DataWritesAreCyclesInOrder) {
  kit::Bench b(SimBoard::kStandard);
  b.Ready();
  const u64 before = b.fpga().stats.data_writes;
  const unsigned char none = 0;
  b.api->DataWriteBuff8(&none, 0);
  EXPECT_EQ(b.fpga().stats.data_writes, before);
  alignas(4) const unsigned char five[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  b.Cmd(0x80);
  b.PageAddr(0);
  b.api->DataWriteBuff8(five, 5);
  // Five elements on four DUTs make 20 writes. The count was taken before the command and address
  // cycles, so the equality also shows that latched cycles are not counted as data.
  EXPECT_EQ(b.fpga().stats.data_writes - before, 5u * 4u);
  b.Cmd(0x10);
  EXPECT_EQ(b.WaitStatus(), 0);
  // Word 4 must equal 5 in full, so the 8-bit form leaves 0 in the upper byte. Word 5 is still
  // erased, which shows that the write stopped at the given length and not at the end of the
  // array.
  EXPECT_EQ(b.board.Dut(2).ReadWord(0, 0, 4), 5u);
  EXPECT_EQ(b.board.Dut(2).ReadWord(0, 0, 5), 0xFFFFu);
}

TEST(Pins, SetDataPinsDrivesWithoutACycle) {
  kit::Bench b(SimBoard::kStandard);
  b.Ready();
  const u64 writes = b.fpga().stats.data_writes, reads = b.fpga().stats.data_reads;
  b.api->SetDataPins(0xA5A5, true);
  b.api->SetDataPins(0, false);
  EXPECT_EQ(b.fpga().stats.data_writes, writes);
  EXPECT_EQ(b.fpga().stats.data_reads, reads);
  // The second call passed 0 with false, yet the port still holds 0xA5A5: that form does not
  // overwrite the driven value.
  EXPECT_EQ(b.fpga().Peek(simmap::kGangPort, 2), 0xA5A5u);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(8), 4) & 0x40u, 0u);
  EXPECT_NE(b.fpga().Peek(simmap::Reg(4), 4) & 0x40u, 0u);
  b.Cmd(0xFF);  // register 4 bit 6 does not gate later cycles
  EXPECT_EQ(b.board.Dut(0).Stats().resets, 1u);

  kit::Bench n(SimBoard::kStandard, false);  // outside legacy mode: nothing
  n.api->SetDataPins(0x1111, true);
  EXPECT_EQ(n.fpga().Peek(simmap::Reg(4), 4) & 0x40u, 0u);
}

TEST(Pins, ExternalPins) {
  kit::Bench b(SimBoard::kAccelF111);
  // Each pin owns four bits of the register, filled from the mask. Pin 226 uses bits 4..7, so
  // 0b0011 becomes 0x30, and pin 8 uses bits 16..19. Setting 226 low with 0b0001 then clears bit 4
  // alone and leaves 0xF0020.
  b.api->ExtPinSet(226, PIN_HIGH, 0b0011);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0xA8, 4), 0x30u);
  b.api->ExtPinSet(8, PIN_HIGH, 0xF);
  b.api->ExtPinSet(226, PIN_LOW, 0b0001);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0xA8, 4), 0xF0020u);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->ExtPinSet(229, PIN_HIGH, 1); }).code, EXC_ARG_RANGE);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->ExtPinSet(225, (PIN_LEVEL_E)3, 1); }).code, EXC_ARG_RANGE);

  // Bits already set in register 5 must survive both calls: enabling adds 0x4000 and disabling
  // takes only that bit away.
  b.fpga().Poke(simmap::Reg(5), 0x8000 | 0x10 | 0x4, 2);
  b.api->ExtPinEnable(true);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0xA8, 4), 0xFF00F0u);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(5), 2), 0xC014u);
  b.api->ExtPinEnable(false);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(5), 2), 0x8014u);

  kit::Bench old(kit::Config({0xF111, 4}));
  const SimHost::Raise r = kit::RaiseOf(old.host(), [&] { old.api->ExtPinEnable(true); });
  EXPECT_EQ(r.code, EXC_ASSERT);
  EXPECT_EQ(r.message, "assert failed: IsDUTSpecificCESupported()==true");
}

// A pin maps to bit (pin - 160), so 165 gives 1 << 5 = 0x20. Pins 159 and 192 lie just outside the
// 32-bit range and must give 0, since a shift by a negative count or by 32 is undefined in C++.
TEST(Pins, GetAdxRegValue) {
  EXPECT_EQ(GetAdxRegValue(159), 0u);
  EXPECT_EQ(GetAdxRegValue(160), 1u);
  EXPECT_EQ(GetAdxRegValue(165), 0x20u);
  EXPECT_EQ(GetAdxRegValue(191), 0x80000000u);
  EXPECT_EQ(GetAdxRegValue(192), 0u);
}

}  // namespace
