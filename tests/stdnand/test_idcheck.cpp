// ID check and the repeated ID loop.
#include "EngineRig.h"

namespace {
struct Powered : EngineRig {
  // Powers the board directly rather than through the engine's PowerUp, then clears the records,
  // so the reports a test counts come from its own calls.
  Powered() {
    Init();
    board.PowerOn();
    host().ClearRecords();
  }
};

// Records the values driven onto the data bus (gang port writes while register 8
// bit 6 is set) on their way to the board.
class BusTap : public BusBackend {
 public:
  // The tap replaces the FPGA as the bus for its lifetime and the destructor puts it back. It must
  // be declared after the rig, so that it is destroyed while the FPGA still exists.
  explicit BusTap(SimFpga& fpga) : m_fpga(fpga) { BusBind(this); }
  ~BusTap() { BusBind(&m_fpga); }
  u8 Read8(u32 a) override { return m_fpga.Read8(a); }
  u16 Read16(u32 a) override { return m_fpga.Read16(a); }
  u32 Read32(u32 a) override { return m_fpga.Read32(a); }
  void Write8(u32 a, u8 v) override { m_fpga.Write8(a, v); }
  void Write16(u32 a, u16 v) override {
    // Register 8 is looked at before the write is passed on, so the test uses the state in which
    // the value was driven.
    if (a == simmap::kGangPort && (m_fpga.Peek(simmap::Reg(8), 4) & 0x40u)) driven.push_back(v);
    m_fpga.Write16(a, v);
  }
  void Write32(u32 a, u32 v) override { m_fpga.Write32(a, v); }
  std::vector<u16> driven;

 private:
  SimFpga& m_fpga;
};
}  // namespace

TEST(IDCheck, WrongMakerAndWrongDeviceCodeOnTwoSockets) {
  Powered rig;
  // Device index and host socket run in opposite directions: socket = 4 - index. The masks below
  // use the index, so device 2 gives 1 << 2 = 0x4.
  rig.dut(0).SetMakerIdFault(0x2D);   // host socket 4
  rig.dut(2).SetDeviceIdFault(0xB2);  // host socket 2
  EXPECT_TRUE(rig.e->IDCheck());
  const auto& f = rig.host().fail_reports;
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].op, AlgorithmTypes::IDCHECK);
  EXPECT_EQ(f[0].mask, 0x1u);
  EXPECT_EQ(f[0].address, 0u);
  // The report carries the expected code 0x2C, not the 0x2D that the device answered.
  EXPECT_EQ(f[0].value, 0x2Cu);
  EXPECT_EQ(f[1].op, AlgorithmTypes::IDCHECK);
  EXPECT_EQ(f[1].mask, 0x4u);
  EXPECT_EQ(f[1].value, 0xB1u);
  // Sockets 1 and 3 passed and stay in the job.
  EXPECT_EQ(rig.host().EnabledDutMask(), 0xAu);
  EXPECT_TRUE(rig.debug().Contains("StdNand::IDCheck()\n"));
}

TEST(IDCheck, HostStoppingOnTheMakerCodeStillResetsTheDevices) {
  Powered rig;
  rig.dut(1).SetMakerIdFault(0x00);
  rig.host().report_false_always = true;
  const u64 resets = rig.dut(3).Stats().resets;
  EXPECT_FALSE(rig.e->IDCheck());
  ASSERT_EQ(rig.host().fail_reports.size(), 1u);
  EXPECT_EQ(rig.host().fail_reports[0].mask, 0x2u);
  // Device 3 has no fault, so its rising count shows that the closing reset isn't limited to the
  // socket that failed.
  EXPECT_GT(rig.dut(3).Stats().resets, resets);
}

TEST(IDCheck, ExtraIdBytesAreComparedInOrder) {
  SimBoardConfig config;
  config.geometry.extra_id = {0x15, 0x51};
  EngineRig rig(config);
  rig.Set("extra ID: check extra IDs", 2);
  rig.Set("extra ID: 1th ID value", 0x15);
  // The devices answer 0x15 and then 0x51, so the first value matches and the second fails. All
  // four share this configuration, which gives mask 0xF.
  rig.Set("extra ID: 2th ID value", 0x50);
  rig.Init();
  rig.board.PowerOn();
  rig.host().ClearRecords();
  rig.host().report_false_always = true;
  const u64 resets = rig.dut(0).Stats().resets;
  EXPECT_FALSE(rig.e->IDCheck());
  ASSERT_EQ(rig.host().fail_reports.size(), 1u);
  EXPECT_EQ(rig.host().fail_reports[0].mask, 0xFu);
  EXPECT_EQ(rig.host().fail_reports[0].address, 0xED01u);
  EXPECT_EQ(rig.host().fail_reports[0].value, 0x50u);
  // A refused extra byte returns at once, without the closing reset.
  EXPECT_EQ(rig.dut(0).Stats().resets, resets);
}

TEST(IDCheck, WithoutExtraIdsTwoBytesAreRead) {
  SimBoardConfig config;
  config.geometry.extra_id = {0x99};  // the devices answer more than the engine asks
  EngineRig rig(config);
  rig.Init();
  rig.board.PowerOn();
  EXPECT_TRUE(rig.e->IDCheck());
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST(IDCheck, LoopDrivesTheBusToAlternateLevels) {
  Powered rig;
  BusTap tap(rig.board.Fpga());
  EXPECT_TRUE(rig.e->IDCheckLoop(256));
  EXPECT_TRUE(rig.Posted("StdNand::IDCheckLoop: count = 256"));
  ASSERT_EQ(tap.driven.size(), 256u);
  // One value is driven per round, starting with 0xFFFF: even entries are 0xFFFF, odd ones 0x0000.
  for (size_t j = 0; j < tap.driven.size(); ++j) ASSERT_EQ(tap.driven[j], j % 2 ? 0x0000 : 0xFFFF) << j;
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST(IDCheck, LoopReportsAFailingSocketByItsHostNumber) {
  Powered rig;
  rig.dut(1).SetDeviceIdFault(0x00);  // host socket 3
  // The loop returns true in spite of the failure, because the host accepts the report and lets
  // the job go on.
  EXPECT_TRUE(rig.e->IDCheckLoop(4));
  // Reported once: the host takes the socket out of the job.
  ASSERT_EQ(rig.host().fail_reports.size(), 1u);
  EXPECT_EQ(rig.host().fail_reports[0].mask, 0x2u);
  EXPECT_EQ(rig.host().fail_reports[0].value, 0xB1u);
  EXPECT_TRUE(rig.Posted("StdNand::IDCheckLoop(): failed on socket(s): 3, "));

  // From here the host refuses to go on, so the next failure ends the loop with false. Device 1 is
  // already out of the job, so the one new report comes from device 3.
  rig.host().report_false_always = true;
  rig.dut(3).SetMakerIdFault(0x00);  // host socket 1
  EXPECT_FALSE(rig.e->IDCheckLoop(4));
  ASSERT_EQ(rig.host().fail_reports.size(), 2u);
  EXPECT_EQ(rig.host().fail_reports[1].mask, 0x8u);
  EXPECT_EQ(rig.host().fail_reports[1].value, 0x2Cu);
}
