// Device time on the board clock: whole jobs on every path with the devices at
// the longest busy times they are specified to, and the bus at zero wait states.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "JobRig.h"
#include "fpga/SimAddressMap.h"

namespace {

struct PathCase {
  const char* name;
  SimBoard::Variant variant;
  bool quillfast;
  u32 verify_after_program;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase; without it a failure prints the struct as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class MaxTimeJob : public ::testing::TestWithParam<PathCase> {};

const u32 kBlocks = 4;
// Both bad blocks lie within the first kBlocks blocks, so devices 0 and 2 hold a shifted image
// while 1 and 3 hold it one to one.
const std::vector<u32> kBad[4] = {{1}, {}, {3}, {}};  // by DUT index

// Walks the physical blocks and counts only the good ones, since the short circuit keeps good++
// from running on a bad block. With block 1 bad, logical 0, 1, 2, 3 land on 0, 2, 3, 4.
u32 SkipPhys(unsigned d, u32 logical) {
  const std::set<u32> bad(kBad[d].begin(), kBad[d].end());
  for (u32 p = 0, good = 0;; ++p)
    if (!bad.count(p) && good++ == logical) return p;
}

TEST_P(MaxTimeJob, EveryPollBudgetOutlastsTheLongestBusyTimes) {
  const PathCase& c = GetParam();
  JobRig rig(c.variant);
  rig.board.Fpga().SetChipSelectWaitStates(0);
  rig.board.RefreshPlatform();
  // Set before Up, so the power-up sequence meets the long busy times too.
  for (unsigned d = 0; d < 4; ++d) rig.board.Dut(d).Timing() = SimNandTiming::Maximum();
  rig.Set("Bad block handling type", 0x1);
  rig.Set("Verify After Programming", c.verify_after_program);
  rig.MakeImage(kBlocks, 0x2468u);
  rig.Up(kBad);
  ASSERT_NE(rig.e, nullptr);
  ImagePageInfo w = rig.Window();
  if (c.quillfast) w.xfer_mode = 4;

  const u64 t0 = rig.board.Clock().Now();
  EXPECT_EQ(rig.e->Erase(), OP_PASS);
  const u64 t1 = rig.board.Clock().Now();
  EXPECT_EQ(rig.e->BlankCheck(), OP_PASS);
  EXPECT_EQ(rig.e->Program(w), OP_PASS);
  const u64 t2 = rig.board.Clock().Now();
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  // Read back from DUT index 0 into a buffer of its own.
  std::vector<u8> back(rig.host().image.size(), 0);
  ImagePageInfo r = rig.Window();
  r.beg_data_p = back.data();
  // The end pointer is inclusive: it names the last byte, not one past it.
  r.end_data_p = back.data() + back.size() - 1;
  SimFpga& f = rig.board.Fpga();
  // Both registers are read, changed and written back so that their other bits survive: bit 9 is
  // set in the first, bits 8 and 9 are cleared in the second.
  f.Poke(simmap::Reg(5), f.Peek(simmap::Reg(5), 2) | 0x200u, 2);
  f.Poke(simmap::Reg(6), f.Peek(simmap::Reg(6), 2) & ~0x300u, 2);
  EXPECT_EQ(rig.e->Read(r), OP_PASS);
  EXPECT_EQ(back, rig.host().image);
  rig.e->PowerDown();

  EXPECT_TRUE(rig.host().raises.empty());
  EXPECT_TRUE(rig.host().fail_reports.empty());
  // The erase waits out every block's 3 ms, the program every page's 700 us.
  EXPECT_GE(t1 - t0, 1024u * 3000000u - 3u * 3000000u);
  // Counts one device's pages, not four times as many: at 64 pages a block, 256 x 700 us = 179.2
  // ms. The blank check also falls in this interval and can only lengthen it.
  EXPECT_GE(t2 - t1, (u64)kBlocks * JobRig::kPages * 700000u);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const SimNandStats& s = rig.board.Dut(d).Stats();
    // A passing result alone would not show a cycle sent too early; these counters do.
    EXPECT_EQ(s.ignored_while_busy, 0u);
    EXPECT_EQ(s.reads_while_busy, 0u);
    for (u32 b = 0; b < kBlocks; ++b)
      for (u32 p = 0; p < JobRig::kPages; ++p)
        ASSERT_EQ(rig.DevicePage(d, SkipPhys(d, b), p), rig.ImagePage(b, p)) << "block " << b << " page " << p;
  }
}

const PathCase kPaths[] = {
    {"Standard", SimBoard::kStandard, false, 0},
    {"StateMachineF111", SimBoard::kAccelF111, false, 0},
    {"StateMachineF111Interleaved", SimBoard::kAccelF111, false, 1},
    {"StateMachineF116", SimBoard::kAccelF116, false, 0},
    {"StateMachineF116Interleaved", SimBoard::kAccelF116, false, 1},
    {"QuillfastF117", SimBoard::kQuillF117, true, 0},
    {"QuillfastF117Interleaved", SimBoard::kQuillF117, true, 1},
    {"QuillfastF112", SimBoard::kQuillF112, true, 0},
};
// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Paths, MaxTimeJob, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

}  // namespace
