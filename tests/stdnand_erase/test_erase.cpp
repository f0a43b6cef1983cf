// Erase: status polls, die resets, sockets set aside or left alone, stop
// requests and the failure record of the scheme-style pass.
#include "EraseRig.h"

namespace {
constexpr u32 kStatusPass = 0xC0;  // ready bit | not write-protected

struct PollCase {
  u32 erase_polls;
  bool fails;
};
void PrintTo(const PollCase& c, std::ostream* os) { *os << "polls " << c.erase_polls; }

class ErasePolls : public ::testing::TestWithParam<PollCase> {};

// The devices stay busy for two status reads after the erase confirm.
TEST_P(ErasePolls, StatusIsReadAtLeastOnceAndUpToThePollCount) {
  DeviceTablesGuard tables;
  SimBoardConfig config = SimBoard::ConfigFor(SimBoard::kStandard);
  config.timing.erase_polls = 2;
  OpsRig rig(kStdPath, config);
  rig.UseOpsScheme();
  g_ops_scheme.bbm_erase = true;
  rig.Up();
  _parms.erase_polls = GetParam().erase_polls;
  SelectOnly(rig, 0, {3});
  DirtyBlock(rig, 3);
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  const auto reports = rig.Reports(AlgorithmTypes::ERASE);
  if (GetParam().fails) {
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].mask, 0xFu);
    EXPECT_EQ(reports[0].address, 3u << 12);
    EXPECT_EQ(reports[0].value, kStatusPass);
  } else {
    EXPECT_TRUE(reports.empty());
    for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(rig.dut(d).IsBlockErased(3));
  }
}

const PollCase kPolls[] = {{0, true}, {2, true}, {3, false}};
INSTANTIATE_TEST_SUITE_P(Polls, ErasePolls, ::testing::ValuesIn(kPolls));

struct ResetCase {
  const char* name;
  bool once_at_end;  // DEVPARMS flags2 bit 3
  u64 resets;
};

class EraseResets : public ::testing::TestWithParam<ResetCase> {};

TEST_P(EraseResets, DieResetAfterEachBlockOrOneDeviceResetAtTheEnd) {
  DeviceTablesGuard tables;
  OpsRig rig;
  rig.UseOpsScheme();
  g_ops_scheme.bbm_erase = true;
  rig.Up();
  if (GetParam().once_at_end) _parms.flags2 |= 0x8u;
  SelectOnly(rig, 0, {1, 2, 3});
  for (u32 b = 1; b <= 4; ++b) DirtyBlock(rig, b);
  const u64 before = rig.dut(0).Stats().resets;
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  EXPECT_EQ(rig.dut(0).Stats().resets - before, GetParam().resets);
  for (unsigned d = 0; d < 4; ++d) {
    for (u32 b = 1; b <= 3; ++b) EXPECT_TRUE(rig.dut(d).IsBlockErased(b)) << "dut " << d << " block " << b;
    EXPECT_FALSE(rig.dut(d).IsBlockErased(4));
  }
}

const ResetCase kResets[] = {{"PerBlock", false, 3}, {"OnceAtEnd", true, 1}};
INSTANTIATE_TEST_SUITE_P(Flags2, EraseResets, ::testing::ValuesIn(kResets),
                         [](const ::testing::TestParamInfo<ResetCase>& i) { return std::string(i.param.name); });

// DUT index 1 is host socket 3, DUT index 2 host socket 2.
TEST(EraseFullDevice, HostDisabledSocketIsNeitherSetAsideNorEnabledAgain) {
  OpsRig rig;
  rig.Mark(1, 5);
  rig.Mark(2, 6);
  rig.Up();
  rig.host().SocketStateSet(4, 3);
  rig.host().ClearRecords();
  SelectOnly(rig, 0, {5, 6});
  DirtyBlock(rig, 5);
  DirtyBlock(rig, 6);
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  const auto& sets = rig.host().socket_state_sets;
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].state, 4u);
  EXPECT_EQ(sets[0].socket, 2u);
  EXPECT_EQ(sets[1].state, 1u);
  EXPECT_EQ(sets[1].socket, 2u);
  EXPECT_EQ(rig.host().SocketState(3), 4u);
  EXPECT_EQ(rig.EnabledDuts(), 0xDu);
  for (unsigned d : {0u, 3u}) {
    EXPECT_TRUE(rig.dut(d).IsBlockErased(5));
    EXPECT_TRUE(rig.dut(d).IsBlockErased(6));
  }
  EXPECT_TRUE(rig.dut(2).IsBlockErased(5));
  EXPECT_FALSE(rig.dut(2).IsBlockErased(6));
  EXPECT_EQ(rig.dut(2).ReadWord(6, 0, 1024), 0x0000);
  EXPECT_FALSE(rig.dut(1).IsBlockErased(6));  // out of the job
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

// A failure in a block that has a socket set aside does not fail the pass, even
// when the host says the operation fails.
TEST(EraseFullDevice, FailureInABlockWithASocketSetAsideIsNotCounted) {
  OpsRig rig;
  rig.Mark(1, 5);
  rig.dut(0).InjectEraseFail(5);
  rig.Up();
  rig.host().report_false_always = true;
  SelectOnly(rig, 0, {5, 6});
  DirtyBlock(rig, 5);
  DirtyBlock(rig, 6);
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  const auto reports = rig.Reports(AlgorithmTypes::ERASE);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x1u);
  EXPECT_EQ(reports[0].address, 5u << 12);
  // The pass went on: block 6 and the blocks past the program count.
  for (unsigned d = 1; d < 4; ++d) EXPECT_TRUE(rig.dut(d).IsBlockErased(6));
  EXPECT_EQ(rig.EnabledDuts(), 0xEu);
}

TEST(EraseFullDevice, StopRequestStillResetsTheDeviceAtTheEnd) {
  DeviceTablesGuard tables;
  OpsRig rig;
  rig.Up();
  _parms.flags2 |= 0x8u;
  SelectOnly(rig, 0, {1, 2, 3});
  for (u32 b : {1u, 2u, 3u, 1023u}) DirtyBlock(rig, b);
  rig.host().ClearRecords();
  rig.host().sys_evt_answers = {0, 1};
  const u64 before = rig.dut(0).Stats().resets;
  EXPECT_EQ(rig.e->Erase(), OP_STOPPED);
  EXPECT_EQ(rig.dut(0).Stats().resets - before, 1u);
  EXPECT_EQ(rig.host().sys_evt_calls, 2u);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.dut(d).IsBlockErased(1));
    EXPECT_FALSE(rig.dut(d).IsBlockErased(2));
    EXPECT_FALSE(rig.dut(d).IsBlockErased(1023));
  }
}

// Logical block 2 is physical block 3 on DUT index 0 (its block 2 is bad).
TEST(EraseUsingScheme, FailureNamesThePhysicalBlocksAndFailsThatSocketOnly) {
  OpsRig rig;
  rig.UseOpsScheme();
  g_ops_scheme.bbm_erase = true;
  rig.Mark(0, 2);
  rig.dut(0).InjectEraseFail(3);
  rig.Up();
  SelectOnly(rig, 0, {2, 3});
  for (u32 b = 2; b <= 4; ++b) DirtyBlock(rig, b);
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  EXPECT_TRUE(rig.debug().Contains(
      "StdNand::EraseBlock(): Erase fail on logblock = #2, die blocks num: DUT1=#3, DUT2=#2, DUT3=#2, DUT4=#2\n"));
  const auto reports = rig.Reports(AlgorithmTypes::ERASE);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x1u);
  EXPECT_EQ(reports[0].address, 2u << 12);
  EXPECT_EQ(reports[0].value, kStatusPass);
  EXPECT_EQ(rig.EnabledDuts(), 0xEu);
  EXPECT_FALSE(rig.dut(0).IsBlockErased(3));
  EXPECT_FALSE(rig.dut(0).IsBlockErased(4));  // logical 3, after the socket failed
  EXPECT_EQ(rig.dut(0).ReadWord(2, 0, 1024), 0x0000);
  for (unsigned d = 1; d < 4; ++d) {
    EXPECT_TRUE(rig.dut(d).IsBlockErased(2));
    EXPECT_TRUE(rig.dut(d).IsBlockErased(3));
    EXPECT_FALSE(rig.dut(d).IsBlockErased(4));
  }
}
}  // namespace
