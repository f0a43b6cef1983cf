// Page state machine: parameters, clear, starts and results, and page program
// and compare on four DUTs from both halves of the buffer.
#include "NandApiKit.h"

namespace {

// Turns a register offset into a bus address. In the tests below 0x80 is control, 0x84 the cycle
// count, 0x88 the length and start word, 0x8C the compare result and 0xA4 the error bits.
u32 SmReg(u32 off) { return simmap::kFpgaBase + off; }

// The count word is built from fields. For {1056, 4, 16, 0, 1, 0} it is 0x400 for a 16-bit bus,
// 0x10 for the fifth value and 4 for the second, giving 0x414; an 8-bit bus gives 0x300 instead.
// The fourth value goes in at bit 12: 2 adds 0x2000, but 9 adds only 0x1000, so its bit 3 never
// reaches the register. half_units is the 0x2400-byte half counted in bus units, hence 0x1200 at
// 16 bits.
TEST(StateMachine, ParameterVectors) {
  const struct {
    SimBoard::Variant v;
    NAND_API_PARMS p;
    u32 count, length, data_mask, second_units, half_units;
  } cases[] = {
      {SimBoard::kAccelF116, {2112, 5, 8, 0, 1, 0}, 0x315, 2112, 0xFF, 0x1000, 0x2400},
      {SimBoard::kAccelF116, {1056, 4, 16, 2, 0, 0}, 0x2404, 1056, 0xFFFF, 0x800, 0x1200},
      {SimBoard::kAccelF111, {1056, 4, 16, 9, 1, 0}, 0x1414, 1056, 0xFFFF, 0x1000, 0x1200},
      {SimBoard::kAccelF111, {2112, 3, 8, 0, 0, 0}, 0x303, 2112, 0xFF, 0x4000, 0x2400},
      {SimBoard::kQuillF117, {1056, 4, 16, 0, 1, 0}, 0x414, 1056, 0xFFFF, 0x800, 0x1200},
  };
  for (const auto& c : cases) {
    kit::Bench b(c.v);
    b.api->SM_InitNandParameters(&c.p);
    EXPECT_EQ(b.fpga().Peek(SmReg(0x84), 4), c.count);
    EXPECT_EQ(b.fpga().Peek(SmReg(0x88), 4), c.length);
    EXPECT_EQ(b.api->m_data_mask, c.data_mask);
    EXPECT_EQ(b.api->m_second_buf_units, c.second_units);
    EXPECT_EQ(b.api->m_qf_half_units, c.half_units);
    EXPECT_EQ(b.api->m_data_width, c.p.bus_width);
  }
  kit::Bench b(SimBoard::kAccelF116);
  NAND_API_PARMS bad = {1056, 4, 32, 0, 0, 0};
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->SM_InitNandParameters(&bad); }).message, "unsupported data width");
}

TEST(StateMachine, ParameterReadBackFailures) {
  kit::Bench b(SimBoard::kAccelF116);
  NAND_API_PARMS p = {1056, 4, 16, 0, 1, 0};
  // The mask keeps the low byte from being written, so the count 0x414 loses its 0x14 and the
  // read-back differs.
  b.fpga().SetRegisterWriteMask(SmReg(0x84), 0xFFFFFF00u);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->SM_InitNandParameters(&p); }).message, "SM_COUNT_REG verify fail");
  // With the count fault still in place both registers would be wrong, and the message could not
  // be tied to the length. The next mask blocks bits 8 to 15, so the length 0x420 reads back as
  // 0x20.
  b.fpga().ClearFaults();
  b.fpga().SetRegisterWriteMask(SmReg(0x88), 0xFFFF00FFu);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->SM_InitNandParameters(&p); }).message,
            "m_SM_START_ADDR_REG verify fail");
}

// The delay is given in microseconds and stored in 48 MHz clocks: 10 * 48 = 480. 0xF111 revision 5
// has no such delay, so the request is reported in the log, the register stays 0 and nothing is
// raised.
TEST(StateMachine, BusyDelay) {
  NAND_API_PARMS p = {1056, 4, 16, 0, 1, 10};
  {
    kit::Bench b(SimBoard::kAccelF116);
    b.api->SM_InitNandParameters(&p);
    EXPECT_EQ(b.fpga().Peek(SmReg(0xAC), 4), 480u);
    EXPECT_TRUE(b.board.Debug()->Contains("*m_SM_BUSYWAIT_REG = #480(clks at 48Mhz)\n"));
  }
  {
    kit::Bench b(kit::Config({0xF111, 5}));
    b.api->SM_InitNandParameters(&p);
    EXPECT_EQ(b.fpga().Peek(SmReg(0xAC), 4), 0u);
    EXPECT_TRUE(b.board.Debug()->Contains(
        "*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #10!!!!!\n"));
  }
}

TEST(StateMachine, ClearChecksAndBoundedWait) {
  kit::Bench b(SimBoard::kAccelF111);
  // A nonzero length shows that SM_Clear really writes the register.
  b.fpga().Poke(SmReg(0x88), 0x1234, 4);
  b.api->SM_Clear();
  EXPECT_EQ(b.fpga().Peek(SmReg(0x80), 4), 0u);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x88), 4), 0u);

  // The wait in SM_Clear is bounded by the free running counter. With the counter frozen the limit
  // could never be reached, so the driver has to notice that and raise instead of hanging.
  b.fpga().FreezeFreeRunCounter(true);
  const SimHost::Raise r = kit::RaiseOf(b.host(), [&] { b.api->SM_Clear(); });
  EXPECT_EQ(r.code, EXC_ASSERT);
  EXPECT_EQ(r.message, "Clear: free running counter stopped");
  b.fpga().FreezeFreeRunCounter(false);

  const struct {
    u32 off, value;
    const char* message;
  } stuck[] = {{0x80, 0x00000001, "Clear: SM busy fail"},
               {0x80, 0x00000010, "Clear: SM reset failed"},
               {0x8C, 0x00000001, "Clear: Compare result reset failed"},
               {0xA4, 0x00000100, "Clear: BitError result reset failed"}};
  // Result bits that stay set: the driver's registers pointed at scratch cells
  // that ignore writes.
  kit::Bench plain(SimBoard::kAccelF111);
  const u32 scratch = simmap::kFpgaBase + 0x300;
  plain.api->m_SM_CTRL_REG = Reg32(scratch);
  plain.api->m_SM_COMP_Q_REG = Reg32(scratch + 4);
  plain.api->m_SM_ERRBITS_REG = Reg32(scratch + 8);
  // A mask of 0 makes the cells ignore whatever SM_Clear writes, while Poke still gets through.
  // That is how a bit stays set after the driver has tried to clear it.
  for (u32 k = 0; k < 3; ++k) plain.fpga().SetRegisterWriteMask(scratch + 4 * k, 0);
  for (const auto& s : stuck) {
    // Maps the real offset of the case to its scratch cell: 0x80 to +0, 0x8C to +4 and 0xA4 to +8,
    // the order in which the registers were redirected above.
    const u32 at = scratch + (s.off == 0x80 ? 0 : s.off == 0x8C ? 4 : 8);
    // All cells are emptied first, or the bit left by the previous case could raise its own
    // message again.
    for (u32 k = 0; k < 3; ++k) plain.fpga().Poke(scratch + 4 * k, 0, 4);
    plain.fpga().Poke(at, s.value, 4);
    EXPECT_EQ(kit::RaiseOf(plain.host(), [&] { plain.api->SM_Clear(); }).message, s.message);
  }
}

// The low 16 bits of the start word carry the length, 1056 = 0x420, and the upper half is set when
// the second buffer is used: 0x3000 on 0xF111 revision 4 and 0x2800 on 0xF117. A length of 0x10000
// becomes 0 and must not spill into that upper half.
TEST(StateMachine, StartVectors) {
  kit::Bench b(kit::Config({0xF111, 4}));
  NAND_API_PARMS p = {1056, 4, 16, 0, 1, 0};
  b.api->SM_InitNandParameters(&p);
  b.api->SM_DataWriteBuff8(1056, true);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x88), 4), 0x30000420u);
  b.api->SM_Clear();
  b.api->SM_DataCompareBuff8(0x10000, false, false);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x88), 4), 0u);  // length keeps 16 bits

  kit::Bench q(SimBoard::kQuillF117);
  q.api->SM_InitNandParameters(&p);
  q.api->SM_DataCompareBuff8(1056, true, true);
  // The Quillfast board also takes the start of the half here, in bus units: 0x1200 for the second
  // half, which is 0x2400 bytes at 16 bits. The first half must read 0, as checked below.
  EXPECT_EQ(q.fpga().Peek(SmReg(0xB0), 4), 0x1200u);
  EXPECT_EQ(q.fpga().Peek(SmReg(0x88), 4), 0x28000420u);
  q.api->SM_Clear();
  q.api->SM_DataCompareBuff8(1056, false, true);
  EXPECT_EQ(q.fpga().Peek(SmReg(0xB0), 4), 0u);
}

// Results read straight from a scripted SM_CTRL_REG / SM_COMP_Q_REG pair.
class ScriptedResult : public ::testing::Test {
 protected:
  // These cells hold what Script puts there, so the wait sees a fixed state. Unlike the cells in
  // the clear test they accept driver writes, so the pulse on bit 16 really lands and has to be
  // undone for the control value to match afterwards.
  ScriptedResult() : b(SimBoard::kAccelF111) {
    b.api->m_SM_CTRL_REG = Reg32(simmap::kFpgaBase + 0x300);
    b.api->m_SM_COMP_Q_REG = Reg32(simmap::kFpgaBase + 0x304);
  }
  void Script(u32 ctrl, u32 compq) {
    b.fpga().Poke(simmap::kFpgaBase + 0x300, ctrl, 4);
    b.fpga().Poke(simmap::kFpgaBase + 0x304, compq, 4);
  }
  kit::Bench b;
};

// The low four bits of a result name the DUTs that failed, and the high four those that timed out.
// Control 0x30 gives timeout mask 3, which fills both halves: 0x33. A compare value of 4 adds DUT
// 2, giving 0x37. 0xFF means that the machine itself did not finish properly. A program result
// ignores the compare register, so 5 there still gives 0.
TEST_F(ScriptedResult, OutcomesOfTheWait) {
  const struct {
    u32 ctrl, compq;
    bool verify;
    unsigned result;
    const char* line;
  } cases[] = {
      {0x00, 0x5, true, 0x05, nullptr},
      {0x00, 0x5, false, 0x00, nullptr},
      {0x30, 0x0, true, 0x33, "VerData_GetResult: DUT timeout, mask 0x3\n"},
      {0x30, 0x4, true, 0x37, "VerData_GetResult: DUT timeout, mask 0x3\n"},
      {0x30, 0x0, false, 0x33, "ProgData_GetResult: DUT timeout, mask 0x3\n"},
      {0x01, 0x0, false, 0xFF, "ProgData_GetResult: SM timeout\n"},
      {0x01, 0x0, true, 0xFF, "VerData_GetResult: SM timeout\n"},
      {0x02, 0x0, false, 0xFF, "ProgData_GetResult: unexpected failure \n"},
      {0x0C, 0x0, true, 0xFF, "VerData_GetResult: unexpected failure \n"},
  };
  for (const auto& c : cases) {
    Script(c.ctrl, c.compq);
    b.board.Debug()->Clear();
    EXPECT_EQ(c.verify ? b.api->SM_VerData_GetResult() : b.api->SM_ProgData_GetResult(), c.result) << c.ctrl;
    if (c.line) {
      EXPECT_TRUE(b.board.Debug()->Contains(c.line)) << c.line;
      EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0x300, 4), c.ctrl);  // bit 16 pulsed: set and cleared
    }
  }
  // Taken as its low byte, 0x100 would be 0 and look like a pass, so the driver raises on it.
  Script(0x00, 0x100);
  const SimHost::Raise r = kit::RaiseOf(b.host(), [&] { b.api->SM_VerData_GetResult(); });
  EXPECT_EQ(r.message, "VerData_GetResult: invalid SM_COMP_Q_REG");
  EXPECT_TRUE(b.board.Debug()->Contains("VerData_GetResult: SM_COMP_Q_REG return 0x100\n"));
}

TEST(StateMachine, CopyData2BRAM) {
  kit::Bench b(kit::Config({0xF111, 3}));  // below revision 4: second buffer 4096 bytes in
  const unsigned char five[5] = {1, 2, 3, 4, 5};
  // A marker in the third word shows whether the copy runs past its end.
  b.fpga().Poke(simmap::kBramStd + 8, 0xAAAAAAAA, 4);
  b.api->CopyData2BRAM(five, false, 5);
  EXPECT_EQ(b.fpga().Peek(simmap::kBramStd, 4), 0x01020304u);
  // Bytes go in high byte first, and the last word is filled up with 0xFF, which leaves erased
  // NAND cells unchanged when programmed.
  EXPECT_EQ(b.fpga().Peek(simmap::kBramStd + 4, 4), 0x05FFFFFFu);
  EXPECT_EQ(b.fpga().Peek(simmap::kBramStd + 8, 4), 0xAAAAAAAAu);  // two words only
  b.api->CopyData2BRAM(five, true, 4);
  EXPECT_EQ(b.fpga().Peek(simmap::kBramStd + 0x1000, 4), 0x01020304u);

  // The place of the second buffer depends on the board: 0x1000 bytes in below revision 4, the
  // separate kBram3Std area here, and 0x2400 in the page RAM on Quillfast. A copy to the wrong
  // place would leave the machine using old data.
  kit::Bench r4(SimBoard::kAccelF111);
  r4.api->CopyData2BRAM(five, true, 4);
  EXPECT_EQ(r4.fpga().Peek(simmap::kBram3Std, 4), 0x01020304u);
  kit::Bench q(SimBoard::kQuillF117);
  q.api->CopyData2BRAM(five, true, 4);
  EXPECT_EQ(q.fpga().PageRamByte(0x2400), 1u);
}

TEST(StateMachine, SwitchMasks) {
  kit::Bench b(SimBoard::kAccelF111);
  NAND_API_PARMS p = {1056, 4, 16, 0, 1, 0};
  b.api->SM_InitNandParameters(&p);
  b.api->InitPins(8, 166, 167, 165, 164);
  // Handing the pins to the machine changes the masks, bit 17 of the control register and the top
  // two bits of kMsCtrl together. SM_ResetSwitchMask has to undo all of it before the processor
  // can drive the DUTs again.
  b.api->SM_SetSwitchMask(2, 1);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x90), 4), 0xFFFFu);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x94), 4), 0xF0u);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x98), 4), 0u);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x80), 4) & 0x20000u, 0x20000u);
  EXPECT_EQ(b.fpga().Peek(simmap::kMsCtrl, 4) >> 30, 2u);
  b.api->SM_ResetSwitchMask();
  EXPECT_EQ(b.fpga().Peek(SmReg(0x90), 4), 0u);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x80), 4), 0u);
  EXPECT_EQ(b.fpga().Peek(simmap::kMsCtrl, 4) >> 30, 0u);
  b.api->SM_SetInterleavedVerify(true);
  // Interleaved verify is bit 5 of the count word: 0x414 | 0x20 = 0x434. Switching it on or off
  // must leave the other fields alone.
  EXPECT_EQ(b.fpga().Peek(SmReg(0x84), 4), 0x434u);
  b.api->SM_SetInterleavedVerify(false);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x84), 4), 0x414u);
}

// Page program and compare by the state machine on four powered DUTs.
class SmPages : public ::testing::TestWithParam<SimBoard::Variant> {
 protected:
  static constexpr u32 kWords = 1056;
  SmPages() : b(GetParam()) {
    b.Ready();
    NAND_API_PARMS p = {kWords, 4, 16, 0, 1, 0};
    // This must come before the parameters and the switch masks, because it zeroes the count,
    // length and mask registers that they fill.
    b.api->SetFPGADefaults();
    b.api->SM_InitNandParameters(&p);
    // A set bit in this word is left out of the compare, so 0 compares all 16 bits.
    Reg16(b.host().CompareMaskAddrGet()) = (u16)0;
    b.api->SM_SetSwitchMask(2, 1);
  }
  // Address words of block/page: two column cycles, then the row per DUT.
  static void Address(u32 block, u32 page, u32 out[5]) {
    // With 64 pages to a block, block 7 page 1 is row 449 = 0x1C1. Multiplying by 0x01010101
    // repeats a byte in all four lanes, one for each DUT, so the row words become 0xC1C1C1C1 and
    // 0x01010101. The fifth word is not needed with four address cycles.
    const u32 row = block * 64 + page;
    const u32 all = 0x01010101u;
    out[0] = 0;
    out[1] = 0;
    out[2] = (row & 0xFF) * all;
    out[3] = ((row >> 8) & 0xFF) * all;
    out[4] = 0;
  }
  // Seeds 1 and 2 differ by 0x1111 in every word, so data taken from the wrong half can't match by
  // accident.
  static std::vector<u8> Data(u32 seed) {
    return kit::Page16(kWords, [seed](u32 i) { return (u16)(i * 7 + seed * 0x1111); });
  }
  // Address and data go to the same half, and the later start call must name that half too, or it
  // works on the other page.
  void Load(u32 block, u32 page, bool half, const std::vector<u8>& data) {
    u32 addr[5];
    Address(block, page, addr);
    b.api->SM_SetNandAddr(addr, half);
    b.api->CopyData2BRAM(data.data(), half, (u32)data.size());
  }
  kit::Bench b;
};

TEST_P(SmPages, ProgramAndCompareFromBothHalves) {
  const std::vector<u8> d0 = Data(1), d1 = Data(2);
  // Pipelined as the engine does: load half 1 while half 0 programs.
  Load(7, 0, false, d0);
  b.api->SM_DataWriteBuff8(kWords, false);
  Load(7, 1, true, d1);
  EXPECT_EQ(b.api->SM_ProgData_GetResult(), 0);
  b.api->SM_DataWriteBuff8(kWords, true);
  EXPECT_EQ(b.api->SM_ProgData_GetResult(), 0);
  for (unsigned d = 0; d < 4; ++d) {
    // Samples nine words per page, from 0 to 1048 in steps of 131, to keep the direct reads short.
    for (u32 i = 0; i < kWords; i += 131) {
      EXPECT_EQ(b.board.Dut(d).ReadWord(7, 0, i), be16_get(&d0[2 * i]));
      EXPECT_EQ(b.board.Dut(d).ReadWord(7, 1, i), be16_get(&d1[2 * i]));
    }
  }

  b.board.Dut(3).InjectReadBitFlip(7, 1, 33, 0x0001);
  // Both halves still hold the addresses and data from the two loads, so the compares need no new
  // Load.
  b.api->SM_DataCompareBuff8(kWords, false, true);  // page 0 from half 0
  EXPECT_EQ(b.api->SM_VerData_GetResult(), 0);
  b.api->SM_DataCompareBuff8(kWords, true, true);  // page 1 from half 1
  EXPECT_EQ(b.api->SM_VerData_GetResult(), 0b1000);
  const u32 errbits = b.fpga().Peek(SmReg(0xA4), 4);
  // DUT 3 has one wrong bit. Boards with error records count in a byte per DUT, which puts the 1
  // at bit 24; the others use four bits per DUT, which puts it at bit 12.
  EXPECT_EQ(errbits, b.fpga().HasErrRecords() ? 0x01000000u : 0x1000u);
  if (b.fpga().HasErrRecords()) {
    // The record holds the word index, 33, in its upper half; 0x1000 in the lower half is the
    // flipped bit 0 in the group of DUT 3.
    EXPECT_EQ(b.fpga().Peek(simmap::kErrRecords, 4), 33u << 16 | 0x1000);
  }

  // A masked bit is not compared.
  Reg16(b.host().CompareMaskAddrGet()) = (u16)0x0001;
  b.api->SM_DataCompareBuff8(kWords, true, true);
  EXPECT_EQ(b.api->SM_VerData_GetResult(), 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, SmPages,
                         ::testing::Values(SimBoard::kAccelF111, SimBoard::kAccelF116, SimBoard::kQuillF117));

// A failing page costs the whole poll budget: one variant only.
class SmFailures : public SmPages {};
INSTANTIATE_TEST_SUITE_P(Variants, SmFailures, ::testing::Values(SimBoard::kAccelF116));

TEST_P(SmFailures, FailuresAndTimeouts) {
  b.board.Dut(1).InjectProgramFail(9, 0);
  Load(9, 0, false, Data(3));
  b.api->SM_DataWriteBuff8(kWords, false);
  EXPECT_EQ(b.api->SM_ProgData_GetResult(), 0x22);  // DUT index 1 failed (bit 5)

  b.board.Dut(2).SetStuckBusy(true);
  b.api->SM_DataCompareBuff8(kWords, false, true);
  // DUT 2 sets bits 2 and 6 for its timeout. DUT 1 sets bit 1 because its page never took the
  // data, so the result is 0x46.
  EXPECT_EQ(b.api->SM_VerData_GetResult(), 0x44 | 0x2);  // DUT 2 timed out; DUT 1 compares wrong
}

TEST_P(SmFailures, InterleavedVerifyFailsAWrongReadBack) {
  // The flip affects only what is read back. The program itself works, so 0x11 can only come from
  // the verify, and it looks just like a failed program on DUT 0.
  b.board.Dut(0).InjectReadBitFlip(9, 2, 5, 0x8000);
  b.api->SM_SetInterleavedVerify(true);
  Load(9, 2, false, Data(4));
  b.api->SM_DataWriteBuff8(kWords, false);
  EXPECT_EQ(b.api->SM_ProgData_GetResult(), 0x11);
}

TEST(StateMachine, ProcessorCyclesNeedTheBusBack) {
  kit::Bench b(SimBoard::kAccelF111);
  b.Ready();
  NAND_API_PARMS p = {1056, 4, 16, 0, 1, 0};
  b.api->SM_InitNandParameters(&p);
  b.api->SM_SetSwitchMask(2, 1);
  // While the switch masks are set, the processor's reset command must not reach the DUT; the same
  // command counts once after the masks are dropped.
  b.Cmd(0xFF);
  EXPECT_EQ(b.board.Dut(0).Stats().resets, 0u);
  b.api->SM_ResetSwitchMask();
  b.Cmd(0xFF);
  EXPECT_EQ(b.board.Dut(0).Stats().resets, 1u);
  // ... and the machine needs the masks set.
  b.api->SM_DataCompareBuff8(1056, false, true);
  EXPECT_EQ(b.api->SM_VerData_GetResult(), 0xFF);
}

}  // namespace

namespace {

TEST(StateMachine, StartWhileBusyIsIgnored) {
  kit::Bench b(SimBoard::kAccelF111);
  // Keeps the machine busy over the next status reads, so the program start arrives while the
  // compare is still running. It has to be dropped and counted, not queued.
  b.fpga().sm_busy_reads = 3;
  b.api->SM_DataCompareBuff8(8, false, true);
  b.api->SM_DataWriteBuff8(8, false);
  EXPECT_EQ(b.fpga().stats.sm_compares, 1u);
  EXPECT_EQ(b.fpga().stats.sm_programs, 0u);
  EXPECT_EQ(b.fpga().stats.sm_starts_ignored, 1u);
  EXPECT_EQ(b.fpga().Peek(SmReg(0x80), 4) & 0x700u, 0u);  // start bits clear themselves
  // Poke sets the cell directly, while the assignment below is a bus write by the driver. Starting
  // from 0 shows that the 5 was ignored.
  b.fpga().Poke(SmReg(0x8C), 0, 4);
  b.api->m_SM_COMP_Q_REG = 0x5u;  // read-only
  EXPECT_EQ(b.fpga().Peek(SmReg(0x8C), 4), 0u);
}

}  // namespace
