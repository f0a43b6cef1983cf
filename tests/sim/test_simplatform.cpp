/*
 * Checks the simulated platform services beneath the module: DebugCapture, which collects what
 * dbgprintf writes from any thread, and SimCpu, which supplies the special registers and the
 * 32-bit clock behind CpuSprRead and CpuClock. Both take effect by existing, so each test creates
 * its object before calling the plain functions.
 */
#include <gtest/gtest.h>

#include <thread>

#include "DebugCapture.h"
#include "SimCpu.h"
#include "cpu.h"
#include "dbgport.h"
#include "fpga/SimAddressMap.h"

using namespace std::chrono_literals;

namespace {

TEST(DebugCapture, KeepsTextAndSplitsLines) {
  DebugCapture cap;
  dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
  dbgprintf("a%d", 1);
  dbgprintf("b\n\nc");
  EXPECT_EQ(cap.Text(), "LmAlgInit():  Received ptr to ProgAPI\na1b\n\nc");
  EXPECT_EQ(cap.Lines(), (std::vector<std::string>{"LmAlgInit():  Received ptr to ProgAPI", "a1b", "", "c"}));
  EXPECT_TRUE(cap.Contains("ptr to ProgAPI\na1"));
  EXPECT_FALSE(cap.Contains("ptr to KVAlgorithm"));
  EXPECT_EQ(cap.Count("b"), 1u);
  cap.Clear();
  EXPECT_EQ(cap.Text(), "");
  EXPECT_TRUE(cap.Lines().empty());
  std::string big(600, 'x');  // longer than the port's small buffer
  dbgprintf("%s\n", big.c_str());
  EXPECT_EQ(cap.Lines(), (std::vector<std::string>{big}));
}

TEST(DebugCapture, ManyThreadsLoseNothingAndWaitForSeesOtherThreads) {
  DebugCapture cap;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) dbgprintf("thread %d line %d\n", t, i);
    });
  for (auto& th : threads) th.join();
  auto lines = cap.Lines();
  EXPECT_EQ(lines.size(), 800u);
  EXPECT_EQ(cap.Count("thread 3 line "), 200u);
  // rfind with position 0 tests for a prefix, so a line broken up by another thread's output is
  // caught.
  for (const auto& l : lines) ASSERT_EQ(l.rfind("thread ", 0), 0u) << l;

  EXPECT_FALSE(cap.WaitFor("late", 10ms));
  std::thread later([] {
    std::this_thread::sleep_for(20ms);
    dbgprintf("late line\n");
  });
  EXPECT_TRUE(cap.WaitFor("late", 5000ms));
  later.join();
}

TEST(DebugCapture, NewestCaptureOwnsThePortUntilDestroyed) {
  DebugCapture outer;
  {
    DebugCapture inner;
    dbgprintf("one\n");
    EXPECT_TRUE(inner.Contains("one"));
  }
  dbgprintf("two\n");  // the port is unbound now: dropped, no crash
  EXPECT_EQ(outer.Text(), "");
}

TEST(SimCpu, ImmrAndOtherRegisters) {
  SimCpu cpu;
  EXPECT_EQ(CpuSprRead(638), simmap::kImmr);
  // A register that has not been set reads as 0.
  EXPECT_EQ(CpuSprRead(287), 0u);
  cpu.SetSpr(287, 0x00500000u);
  EXPECT_EQ(CpuSprRead(287), 0x00500000u);
}

TEST(SimCpu, ManualClockWrapsAndSteps) {
  SimCpu cpu;
  cpu.SetClock(0xFFFFFFF0u);
  EXPECT_EQ(CpuClock(), 0xFFFFFFF0u);
  EXPECT_EQ(CpuClock(), 0xFFFFFFF0u);  // holds without a step
  cpu.Advance(0x20);
  // The clock is 32 bits wide: 0xFFFFFFF0 + 0x20 wraps to 0x10.
  EXPECT_EQ(CpuClock(), 0x10u);
  // The second argument is a step added after each read, so the first read still returns 100.
  cpu.SetClock(100, 1000);
  EXPECT_EQ(CpuClock(), 100u);
  EXPECT_EQ(CpuClock(), 1100u);
  cpu.SetClock(0xFFFFFE00u, 0x400);
  EXPECT_EQ(CpuClock(), 0xFFFFFE00u);
  EXPECT_EQ(CpuClock(), 0x200u);
}

TEST(SimCpu, RealClockAdvancesFromWhereItIsSet) {
  SimCpu cpu;
  // Starts 100000 ticks before the wrap, near enough for the 150 ms sleep to pass it but with room
  // for the first read to come before it.
  cpu.UseRealTime(0xFFFFFFFFu - 100000u);
  u32 a = CpuClock();
  std::this_thread::sleep_for(150ms);
  u32 b = CpuClock();
  EXPECT_GE(a, 0xFFFFFFFFu - 100000u);
  EXPECT_LT(b, a);  // passed the wrap
  std::this_thread::sleep_for(2ms);
  EXPECT_GT(CpuClock(), b);
}
}  // namespace
