// FPGA register and block-RAM self-tests: pass on a sound FPGA, find injected faults.
#include <chrono>

#include "NandApiKit.h"

namespace {

// A bench whose Initialize has not run yet, so faults go in first.
struct Fresh : kit::Bench {
  explicit Fresh(SimBoard::Variant v) : kit::Bench(v, true, false) {}
  // RaiseOf hands a raise back as a record, so the tests can check its code and message; code 0
  // means Initialize raised nothing.
  SimHost::Raise Init() {
    return kit::RaiseOf(host(), [&] { api->Initialize(&host(), true); });
  }
};

TEST(SelfTest, PassesOnEverySoundVariantAndLeavesRamClear) {
  for (SimBoard::Variant v : {SimBoard::kAccelF111, SimBoard::kAccelF116, SimBoard::kQuillF117,
                              SimBoard::kQuillF112}) {
    Fresh b(v);
    // Both registers get nonzero patterns before Init, so the reads after it can tell a value that
    // was saved and put back from one that was merely cleared.
    b.fpga().Poke(simmap::kCmpData, 0x1357, 2);
    b.fpga().Poke(simmap::Reg(9), 0x2468, 2);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(b.Init().code, 0u) << std::hex << v.version;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    std::printf("self-tests on 0x%X: %lld ms\n", v.version, (long long)ms.count());
    EXPECT_TRUE(b.board.Debug()->Contains("FPGARegisterTest\n"));
    EXPECT_TRUE(b.board.Debug()->Contains("FPGATest_BRAM\n"));
    EXPECT_EQ(b.fpga().Peek(simmap::kCmpData, 2), 0x1357u);  // registers restored
    EXPECT_EQ(b.fpga().Peek(simmap::Reg(9), 2), 0x2468u);
    const u32 ram = b.fpga().Quillfast() ? simmap::kBramQf : simmap::kBramStd;
    const u32 bytes = b.fpga().Quillfast() ? 0x4800 : 0x2000;
    for (u32 off = 0; off < bytes; off += 4) ASSERT_EQ(b.fpga().Peek(ram + off, 4), 0u) << off;
    for (u32 off = 0; off < 64; off += 4) EXPECT_EQ(b.fpga().Peek(simmap::kAddrArea + off, 4), 0u);
    EXPECT_EQ(b.host().LiveAllocations(), 0u);
    // The braces build a one-element vector, so exactly one request of 0x4000 bytes is allowed;
    // with parentheses this would mean 16384 zeros.
    EXPECT_EQ(b.host().mem_requests, std::vector<u32>{0x4000});
  }
}

TEST(SelfTest, RegisterThatDropsItsUpperByte) {
  const struct {
    u32 addr;
    int code;  // 0: passes
  } cases[] = {{simmap::kCmpData, 1}, {simmap::Reg(0), 2}, {simmap::Reg(3), 5},
               {simmap::Reg(7), 6},   {simmap::Reg(9), 0}};
  // The same fault gives a different code for each checked register. Reg(9) loses its upper byte
  // too and Init still passes, so a fault there goes unreported.
  for (const auto& c : cases) {
    Fresh b(SimBoard::kAccelF111);
    b.fpga().SetRegisterWriteMask(c.addr, 0x00FF);
    const SimHost::Raise r = b.Init();
    if (c.code == 0) {
      EXPECT_EQ(r.code, 0u);
      continue;
    }
    EXPECT_EQ(r.code, EXC_ASSERT);
    EXPECT_EQ(r.message, "FPGARegisterTest failed - code " + std::to_string(c.code) + "\n");
    // The register test raises out of Initialize, so the RAM test must never get as far as logging
    // its name.
    EXPECT_FALSE(b.board.Debug()->Contains("FPGATest_BRAM\n"));
  }
}

// Both registers are faulty at once. Code 6 is what Reg(7) gives alone in the table above, so a
// later failure replaces the code of an earlier one.
TEST(SelfTest, LastFailingRegisterNamesTheCode) {
  Fresh b(SimBoard::kAccelF116);
  b.fpga().SetRegisterWriteMask(simmap::Reg(1), 0x00FF);
  b.fpga().SetRegisterWriteMask(simmap::Reg(7), 0xFF00);
  EXPECT_EQ(b.Init().message, "FPGARegisterTest failed - code 6\n");
}

TEST(SelfTest, StuckAddressLines) {
  const struct {
    SimBoard::Variant v;
    u32 area, bytes, bit;
    int code;
  } cases[] = {{SimBoard::kAccelF111, simmap::kBramStd, 0x2000, 5, 1},
               {SimBoard::kAccelF111, simmap::kBram3Std, 0x2000, 9, 2},
               {SimBoard::kQuillF117, simmap::kBramQf, 0x4800, 12, 2},
               {SimBoard::kAccelF116, simmap::kAddrArea, 0x40, 3, 51}};
  for (const auto& c : cases) {
    Fresh b(c.v);
    b.fpga().SetStuckAddressLine(c.area, c.bytes, c.bit, false);
    const SimHost::Raise r = b.Init();
    EXPECT_EQ(r.code, EXC_ASSERT);
    EXPECT_EQ(r.message, "Reset to solve: BRAM failed - code " + std::to_string(c.code)) << c.area;
    // The raise leaves Initialize early, so this shows that the failing path also gives back
    // whatever it had allocated.
    EXPECT_EQ(b.host().LiveAllocations(), 0u);
  }
}

TEST(SelfTest, AddressFaultShowsAtSecondPass) {
  // The address phase writes j * k: at k = 0 all words are 0, so a stuck line shows at k = 1.
  Fresh b(SimBoard::kAccelF111);
  b.fpga().SetStuckAddressLine(simmap::kBramStd, 0x2000, 2, true);
  // The count is taken after the fault is set, so the difference covers Init alone. The bound
  // fails if the test carries on long after the pass that exposes the fault.
  const u64 before = b.fpga().AccessCount();
  EXPECT_EQ(b.Init().message, "Reset to solve: BRAM failed - code 1");
  // Register test, then two address passes (write, write second buffer, read) and the clean-up.
  EXPECT_LT(b.fpga().AccessCount() - before, 80000u);
}

// The first bench shows that a missing buffer is logged and not raised. The second combines the
// missing buffer with a stuck line and still gets code 1, so the address phase needs no host
// memory.
TEST(SelfTest, WithoutHostMemoryOnlyTheAddressPhaseRuns) {
  Fresh b(SimBoard::kQuillF117);
  b.host().MemExhaustAlways();
  EXPECT_EQ(b.Init().code, 0u);
  EXPECT_TRUE(b.board.Debug()->Contains("FPGATest_BRAM: no test buffer, data phase skipped\n"));
  Fresh f(SimBoard::kAccelF111);
  f.host().MemExhaustAlways();
  f.fpga().SetStuckAddressLine(simmap::kBramStd, 0x2000, 6, true);
  EXPECT_EQ(f.Init().message, "Reset to solve: BRAM failed - code 1");
}

}  // namespace
