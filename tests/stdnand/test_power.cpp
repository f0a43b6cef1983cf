// Power up and power down: supplies, the scan's hand-over to the scheme, the rescan.
#include "EngineRig.h"

namespace {
struct SchemeRig : EngineRig {
  SchemeRig() {
    ResetTestScheme();
    UseTestScheme();
  }
};

std::vector<std::string> HandOverCalls() {
  std::vector<std::string> out;
  for (const std::string& c : g_test_record.calls)
    if (c != "ReportBadBlock" && c != "BB_InitialHandleBBMark") out.push_back(c);
  return out;
}
}  // namespace

TEST(PowerUp, EachBadBlockReportedOnceInAscendingOrder) {
  SchemeRig rig;
  rig.Mark(0, 700);
  rig.Mark(0, 3);
  rig.Mark(1, 3, 1, 0xFF00);  // mark page 1
  rig.Mark(3, 1023);
  rig.Init();
  rig.host().ClearRecords();
  rig.e->PowerUp();

  const std::vector<std::pair<u16, u32>> want = {{0x3, 3}, {0x1, 700}, {0x8, 1023}};
  EXPECT_EQ(g_test_record.reports, want);
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[3], 0x3);
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[4], 0x0);
  EXPECT_EQ(rig.e->m_MarkBadResult, 2u);
  const std::vector<std::string> order = {"GetBlocksToMarkBad", "NewDevicesNotify", "ReportBackBadBlock",
                                          "PostBadBlockInfo", "BadBlocksReadNotify"};
  EXPECT_EQ(HandOverCalls(), order);
  EXPECT_EQ(g_test_record.Count("ReportBadBlock"), 3u);

  // Supplies 1, 3, 2; only the last with flag 1.
  const auto& s = rig.host().supply_calls;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].supply, 1u);
  EXPECT_EQ(s[0].level, 180u);
  EXPECT_EQ(s[0].flag, 0u);
  EXPECT_EQ(s[1].supply, 3u);
  EXPECT_EQ(s[1].level, 170u);
  EXPECT_EQ(s[2].supply, 2u);
  EXPECT_EQ(s[2].level, 800u);
  EXPECT_EQ(s[2].flag, 1u);
  // Pins: SE low, 12 low, 179 low, then 12 high, 179 low; device access on.
  std::vector<std::pair<u32, u32>> pins;
  for (const auto& p : rig.host().pin_sets) pins.push_back({p.pin, p.level});
  const std::vector<std::pair<u32, u32>> want_pins = {{169, 0}, {12, 0}, {179, 0}, {12, 1}, {179, 0}};
  EXPECT_EQ(pins, want_pins);
  EXPECT_EQ(rig.host().device_io_calls, std::vector<u32>{1});
  EXPECT_EQ(rig.host().scan_modes, (std::vector<u32>{0, 1}));
  EXPECT_TRUE(rig.Posted("StdNand::IDCheckLoop: count = 256"));
  EXPECT_EQ(rig.e->m_QFStreamPos, ~(u64)0);
  EXPECT_EQ(rig.e->m_FirstOpFlags, 0xFFu);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST(PowerUp, ReverseSupplyOrderFlag) {
  _parms.flags3 = 0x80000000u;
  SchemeRig rig;
  rig.Init();
  rig.host().ClearRecords();
  rig.e->PowerUp();
  const auto& s = rig.host().supply_calls;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].supply, 3u);
  EXPECT_EQ(s[1].supply, 1u);
  EXPECT_EQ(s[2].supply, 2u);
  EXPECT_EQ(s[2].flag, 1u);
}

TEST(PowerDown, UnchangedDevicesReportNothing) {
  SchemeRig rig;
  rig.Mark(2, 50);
  rig.Up();
  rig.host().ClearRecords();
  rig.e->PowerDown();
  EXPECT_TRUE(rig.host().fail_reports.empty());
  for (const auto& line : rig.host().evt_log) EXPECT_EQ(line.find("Inconsistent"), std::string::npos) << line;
  EXPECT_EQ(rig.host().scan_modes, (std::vector<u32>{0, 1}));
  const auto& s = rig.host().supply_calls;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].supply, 1u);
  EXPECT_EQ(s[0].level, 0u);
  EXPECT_EQ(s[1].supply, 2u);
  EXPECT_EQ(s[2].supply, 3u);
  EXPECT_EQ(s[2].flag, 1u);
  EXPECT_EQ(rig.host().device_io_calls, std::vector<u32>{0});
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[50], 0u);
  EXPECT_EQ(g_test_record.Count("CleanUpGetBlocksToMarkBad"), 1u);
  EXPECT_TRUE(rig.debug().Contains("StdNand::PowerDown()\n"));
}

TEST(PowerDown, ABlockThatGainedAMarkIsReported) {
  SchemeRig rig;
  rig.Mark(1, 100);
  rig.Up();
  rig.Mark(2, 100);  // socket 2 (FPGA bit 2) during the job
  rig.host().ClearRecords();
  rig.e->PowerDown();
  EXPECT_TRUE(rig.Posted("Inconsistent Bad Block Info: Block 100 was 0x2, now it's 0x6\n"));
  auto reads = rig.Reports(AlgorithmTypes::READ);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].mask, 0x4u);
  EXPECT_EQ(reads[0].address, 0u);
  EXPECT_EQ(reads[0].value, 0u);
}

TEST(PowerDown, StopRequestOrSettingSkipsTheRescan) {
  {
    SchemeRig rig;
    rig.Up();
    rig.Mark(0, 9);
    rig.host().ClearRecords();
    rig.host().sys_evt_answers = {1};
    rig.e->PowerDown();
    EXPECT_TRUE(rig.host().scan_modes.empty());
    EXPECT_TRUE(rig.host().fail_reports.empty());
    EXPECT_EQ(rig.host().supply_calls.size(), 3u);
  }
  {
    SchemeRig rig;
    rig.Set("Check BB Marker In DataFile", 0);
    rig.Up();
    rig.Mark(0, 9);
    rig.host().ClearRecords();
    rig.e->PowerDown();
    EXPECT_TRUE(rig.host().scan_modes.empty());
    EXPECT_TRUE(rig.host().fail_reports.empty());
  }
}

TEST(PowerUp, TooManyBadBlocksFailTheSocketThroughTheHost) {
  {
    EngineRig rig;
    rig.Set("BB: max allowed", 2);
    for (u32 b : {10u, 11u, 12u}) rig.Mark(3, b);  // host socket 1
    rig.Up();
    auto reads = rig.Reports(AlgorithmTypes::READ);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].mask, 0x8u);
    EXPECT_EQ(rig.host().EnabledDutMask(), 0x7u);
  }
  {
    EngineRig rig;
    rig.Set("BB: max allowed", 2);
    for (u32 b : {10u, 11u, 12u}) rig.Mark(3, b);
    rig.host().report_false_always = true;
    rig.Init();
    SimHost::Raise r = rig.RaiseOf([&] { rig.e->PowerUp(); });
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, "unexpected number or position of bad blocks see eventlog");
  }
}

TEST(PowerUp, NewBadBlocksOfTheSchemeJoinTheTable) {
  SchemeRig rig;
  rig.Mark(0, 9);
  g_test_scheme.mark_bad_result = 1;
  g_test_scheme.new_bad = {{{5}, {}, {9}, {}}};
  rig.Up();
  EXPECT_EQ(rig.e->m_MarkBadResult, 1u);
  ASSERT_NE(rig.e->m_pInitialBBInfo, nullptr);
  EXPECT_EQ(rig.e->m_pInitialBBInfo[5], 0u);  // the table as scanned
  EXPECT_EQ(rig.e->m_pInitialBBInfo[9], 0x1u);
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[5], 0x1u);
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[9], 0x5u);
  const std::vector<std::pair<u16, u32>> want = {{0x1, 5}, {0x5, 9}};
  EXPECT_EQ(g_test_record.reports, want);
  // Result 1 blocks are not written, so the rescan adds them again: nothing inconsistent.
  rig.host().ClearRecords();
  rig.e->PowerDown();
  EXPECT_TRUE(rig.host().fail_reports.empty());
  EXPECT_EQ(rig.e->m_pInitialBBInfo, nullptr);
}

TEST(PowerUp, SecondPowerUpWithoutPowerDownLeaksTheInitialTable) {
  SchemeRig rig;
  g_test_scheme.mark_bad_result = 1;
  g_test_scheme.new_bad = {{{5}, {}, {}, {}}};
  rig.Up();
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->PowerUp(); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message, "Memory Leak Detected");
}

TEST(PowerUp, SafetyIdCheckCanBeClosed) {
  SchemeRig rig;
  rig.Set("forcely close safety ID check", 1);
  rig.dut(2).SetMakerIdFault(0x00);  // would fail every ID read
  rig.Up();
  for (const auto& line : rig.host().evt_log) EXPECT_EQ(line.find("IDCheckLoop"), std::string::npos) << line;
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST(PowerUp, ResetFailureStopsThePowerUp) {
  SchemeRig rig;
  rig.Init();
  rig.dut(1).SetStuckBusy(true);
  rig.dut(1).Command(0xFF);  // a started operation that never ends
  rig.host().report_false_always = true;
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->PowerUp(); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message, "Unknown error calling ResetDie");
}
