// A small fixed job on every path with its device times and bus counts pinned:
// a change to the simulator's speed must not move the board clock or a cycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "JobRig.h"
#include "fpga/SimAddressMap.h"

namespace {

// One row of the table: a board variant, two settings of the job, and the figures it must
// reproduce exactly.
struct Pinned {
  const char* name;
  SimBoard::Variant variant;
  bool quillfast;
  u32 verify_after_program;
  // Board clock of erase, blank check, program, verify, read (ns), then the bus
  // accesses and the DUTs' command, address, data-in and data-out cycles of the job.
  u64 op_ns[5];
  // The four cycle counts are sums over the four DUTs, while accesses comes from the one FPGA
  // counter of the board.
  u64 accesses, commands, addresses, data_writes, data_reads;
};

void PrintTo(const Pinned& c, std::ostream* os) { *os << c.name; }

class FixedJob : public ::testing::TestWithParam<Pinned> {};

// DUTs 0 and 2 have bad blocks and DUTs 1 and 3 have none, so one job covers both kinds of device.
const std::vector<u32> kBad[4] = {{1}, {}, {3, 6}, {}};  // by DUT index

TEST_P(FixedJob, DeviceTimesAndCyclesAreUnchanged) {
  const Pinned& c = GetParam();
  JobRig rig(c.variant);
  rig.Set("Bad block handling type", 0x1);
  rig.Set("Verify After Programming", c.verify_after_program);
  rig.MakeImage(4, 0x1357u);
  rig.Up(kBad);
  ASSERT_NE(rig.e, nullptr);
  ImagePageInfo w = rig.Window();
  if (c.quillfast) w.xfer_mode = 4;
  std::vector<u8> back(rig.host().image.size(), 0);
  ImagePageInfo r = rig.Window();
  r.beg_data_p = back.data();
  // The end pointer names the last byte, not one past it, so the image must not be empty here.
  r.end_data_p = back.data() + back.size() - 1;

  u64 ns[5];
  const u64 a0 = rig.board.Fpga().AccessCount();
  u64 t = rig.board.Clock().Now();
  // Stores the clock's advance since the previous mark, then moves the mark: with t at 100 and the
  // clock at 350 it stores 250. Whatever runs between two laps is charged to the later one.
  auto lap = [&](int i) {
    ns[i] = rig.board.Clock().Now() - t;
    t = rig.board.Clock().Now();
  };
  EXPECT_EQ(rig.e->Erase(), OP_PASS);
  lap(0);
  EXPECT_EQ(rig.e->BlankCheck(), OP_PASS);
  lap(1);
  EXPECT_EQ(rig.e->Program(w), OP_PASS);
  lap(2);
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  lap(3);
  SimFpga& f = rig.board.Fpga();
  f.Poke(simmap::Reg(5), f.Peek(simmap::Reg(5), 2) | 0x200u, 2);
  // Bits 8 and 9 are both cleared before a 1 is put there, so a field left at 3 becomes 1 and the
  // other bits keep their values. The comparison with the whole image then uses the DUT whose list
  // in kBad is empty.
  f.Poke(simmap::Reg(6), (f.Peek(simmap::Reg(6), 2) & ~0x300u) | (1u << 8), 2);  // DUT 1: no bad blocks
  EXPECT_EQ(rig.e->Read(r), OP_PASS);
  lap(4);
  EXPECT_EQ(back, rig.host().image);
  // Taken before PowerDown so that its accesses stay out of the pinned count, just as a0 leaves
  // out those made by Up.
  const u64 accesses = rig.board.Fpga().AccessCount() - a0;
  rig.e->PowerDown();
  EXPECT_TRUE(rig.host().raises.empty());
  EXPECT_TRUE(rig.host().fail_reports.empty());

  u64 cmd = 0, addr = 0, dw = 0, dr = 0;
  for (unsigned d = 0; d < 4; ++d) {
    const SimNandStats& s = rig.board.Dut(d).Stats();
    cmd += s.commands;
    addr += s.addresses;
    dw += s.data_writes;
    dr += s.data_reads;
    EXPECT_TRUE(rig.board.Damage(d).empty()) << d;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ns[i], c.op_ns[i]) << "operation " << i;
  EXPECT_EQ(accesses, c.accesses);
  EXPECT_EQ(cmd, c.commands);
  EXPECT_EQ(addr, c.addresses);
  EXPECT_EQ(dw, c.data_writes);
  EXPECT_EQ(dr, c.data_reads);
  // On a failure the measured figures are printed in the order and form of a kJobs row, from op_ns
  // on.
  if (::testing::Test::HasFailure())
    std::printf("    {%lluu, %lluu, %lluu, %lluu, %lluu}, %lluu, %lluu, %lluu, %lluu, %lluu\n",
                (unsigned long long)ns[0], (unsigned long long)ns[1], (unsigned long long)ns[2],
                (unsigned long long)ns[3], (unsigned long long)ns[4], (unsigned long long)accesses,
                (unsigned long long)cmd, (unsigned long long)addr, (unsigned long long)dw, (unsigned long long)dr);
}

// Only the F116 row verifies after programming. Against the F111 row it has 275156908 - 274075564
// = 1081344 more data-out cycles, exactly as many as the data-in cycles of the job.
const Pinned kJobs[] = {
    {"Standard", SimBoard::kStandard, false, 0, {2071756950u, 7209548825u, 73223050u, 49004825u, 28697725u}, 77163565u, 1415550u, 1139966u, 1081344u, 280717168u},
    {"StateMachineF111", SimBoard::kAccelF111, false, 0, {2071756950u, 4453022625u, 62678725u, 17849925u, 28697725u}, 61132506u, 640430u, 1139998u, 1081344u, 274075564u},
    {"StateMachineF116Interleaved", SimBoard::kAccelF116, false, 1, {2071756950u, 4453022625u, 80247025u, 17849925u, 28697725u}, 61366750u, 642478u, 1144094u, 1081344u, 275156908u},
    {"QuillfastF117", SimBoard::kQuillF117, true, 0, {2071756950u, 4457841825u, 63423325u, 18540300u, 28697725u}, 61215895u, 640434u, 1139998u, 1081344u, 274075612u},
    {"QuillfastF112", SimBoard::kQuillF112, true, 0, {2071756950u, 4457841825u, 63423325u, 18540300u, 28697725u}, 61215895u, 640434u, 1139998u, 1081344u, 274075612u},
};
INSTANTIATE_TEST_SUITE_P(Paths, FixedJob, ::testing::ValuesIn(kJobs),
                         [](const ::testing::TestParamInfo<Pinned>& i) { return std::string(i.param.name); });

}  // namespace
