// Blank check: stop requests, the read set-up, memory shortage, the block
// selection offset and the program count.
#include "EraseRig.h"

namespace {
struct StopCase {
  OpsPath path;
  u64 loads;  // pages read before the stop
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.path.name; }

class BlankStop : public ::testing::TestWithParam<StopCase> {};

// The state-machine path asks once at the start as well, so its first block is
// the one stopped.
TEST_P(BlankStop, StopEndsThePassAndTheDeviceIsStillReset) {
  OpsRig rig(GetParam().path);
  rig.Up();
  SelectOnly(rig, 1, {0, 1, 2});
  rig.host().ClearRecords();
  rig.host().sys_evt_answers = {0, 1};
  const SimNandStats before = rig.dut(0).Stats();
  EXPECT_EQ(rig.e->BlankCheck(), OP_STOPPED);
  EXPECT_EQ(rig.host().sys_evt_calls, 2u);
  EXPECT_EQ(rig.dut(0).Stats().page_loads - before.page_loads, GetParam().loads);
  EXPECT_GT(rig.dut(0).Stats().resets, before.resets);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

const StopCase kStops[] = {{kStdPath, 64}, {kSmF116Path, 0}};
INSTANTIATE_TEST_SUITE_P(Paths, BlankStop, ::testing::ValuesIn(kStops),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.path.name); });

// With flags1 bit 4 the verify read set-up confirms twice; the blank check once.
TEST(BlankCheckStd, ReadSetUpLeavesOutTheSecondConfirm) {
  DeviceTablesGuard tables;
  OpsRig rig;
  rig.Up();
  _parms.flags1 |= 0x10u;
  SelectOnly(rig, 1, {4});
  const u64 before = rig.dut(3).Stats().page_loads;
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  EXPECT_EQ(rig.dut(3).Stats().page_loads - before, 64u);
  EXPECT_EQ(rig.dut(3).Stats().stray_cycles, 0u);
}

struct MemCase {
  const char* name;
  OpsPath path;
  bool disturb;
};

class BlankMemory : public ::testing::TestWithParam<MemCase> {};

// The disturb buffer and (state-machine path) the blank page pattern.
TEST_P(BlankMemory, NoHostMemoryRaisesConfigError) {
  OpsRig rig(GetParam().path);
  rig.UseOpsScheme();
  g_ops_scheme.disturb = GetParam().disturb;
  rig.Up();
  SelectOnly(rig, 1, {0});
  rig.host().MemExhaustAlways();
  const SimHost::Raise r = rig.RaiseOf([&] { rig.e->BlankCheck(); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message, "No Enough Memory!");
  EXPECT_EQ(r.file, "stdnand");
}

const MemCase kMem[] = {{"StdDisturb", kStdPath, true},
                        {"SmDisturb", kSmF116Path, true},
                        {"SmPattern", kSmF116Path, false}};
INSTANTIATE_TEST_SUITE_P(Cases, BlankMemory, ::testing::ValuesIn(kMem),
                         [](const ::testing::TestParamInfo<MemCase>& i) { return std::string(i.param.name); });

struct OffsetCase {
  OpsPath path;
  u32 address;  // of the one report
};
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.path.name; }

class BlankOffset : public ::testing::TestWithParam<OffsetCase> {};

// Block selection offset 100: the standard path asks the host for block b + 100,
// the state-machine path for b. Blocks at or past the program count (1004 with
// the skip scheme) are never checked.
TEST_P(BlankOffset, SelectionOffsetOnTheStandardPathOnly) {
  DeviceTablesGuard tables;
  alg_params.block_enable_offset = 100;
  OpsRig rig(GetParam().path);
  rig.Up();
  ASSERT_EQ(rig.e->m_bb_mgr_p->NumBlocksProgGet(), 1004u);
  SelectOnly(rig, 1, {101, 1010, 1110});
  const u16 v = 0x0F0F;
  for (u32 b : {1u, 101u, 1010u}) rig.dut(0).ProgramRaw(b, 0, 3, &v, 1);
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  const auto reports = rig.Reports(AlgorithmTypes::BLANKCHECK);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x1u);
  EXPECT_EQ(reports[0].address, GetParam().address);
}

const OffsetCase kOffsets[] = {{kStdPath, (1u << 12) + 3u}, {kSmF116Path, 101u << 12}};
INSTANTIATE_TEST_SUITE_P(Paths, BlankOffset, ::testing::ValuesIn(kOffsets),
                         [](const ::testing::TestParamInfo<OffsetCase>& i) { return std::string(i.param.path.name); });
}  // namespace
