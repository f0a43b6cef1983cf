// Object, FPGA variant detection, settings, defaults and restore.
#include "NandApiKit.h"

namespace {

struct VariantCase {
  u16 version;
  u8 revision;
  u32 raise;  // 0: accepted
  const char* line;
  bool speedup, records, qf, dut_ce;
};

class VariantTable : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantTable, Initialize) {
  const VariantCase& c = GetParam();
  SimBoardConfig cfg;
  cfg.fpga_version = c.version;
  cfg.fpga_revision = c.revision;
  kit::Bench b(cfg, true, false);
  SimHost& host = b.host();
  const SimHost::Raise r = kit::RaiseOf(host, [&] { b.api->Initialize(&host, true); });
  EXPECT_EQ(r.code, c.raise);
  // This is an ASSERT because the entry is indexed below; an empty log must end the case here.
  ASSERT_GE(host.evt_log.size(), 1u);
  char first[64];
  // %X prints no leading zeros, so version 0x0007 is expected as "0x7".
  std::snprintf(first, sizeof first, "FPGA version (0x%X; revision %d)\n", c.version, c.revision);
  EXPECT_EQ(host.evt_log[0], first);
  // A null line means that the version line must be the only entry. The 0xF200 row uses this: it
  // is accepted without being named as a known variant.
  if (c.line) {
    ASSERT_GE(host.evt_log.size(), 2u);
    EXPECT_EQ(host.evt_log[1], c.line);
  } else {
    EXPECT_EQ(host.evt_log.size(), 1u);
  }
  // The flags are checked after a raise as well. 0xF112 revision 1 raises with speedup already
  // true, while 0xF111 revision 2 raises with it still false, so moving the revision check
  // relative to the installation changes these results.
  EXPECT_EQ(b.api->SpeedUpInstalled(), c.speedup);
  EXPECT_EQ(b.api->HasBitErrRecords(), c.records);
  EXPECT_EQ(b.api->IsQFSupported(), c.qf);
  EXPECT_EQ(b.api->IsDUTSpecificCESupported(), c.dut_ce);
}

// Rows sit on both sides of the limits: version 7 raises and 8 passes, 0xF111 needs revision 3,
// and 0xF112 needs revision 2. Revision 6 of 0xF111 is the only row with its own chip enable per
// DUT. A new limit needs a row on each side.
INSTANTIATE_TEST_SUITE_P(
    Variants, VariantTable,
    ::testing::Values(
        VariantCase{0x0007, 0, EXC_CONFIG,
                    "I expect to see a standard FPGA version 8 or higher, but this is version 0x7\n", false, false,
                    false, false},
        VariantCase{0x0008, 0, 0, "Using standard FPGA (0x8)\n", false, false, false, false},
        VariantCase{0x0FFF, 0, 0, "Using standard FPGA (0xFFF)\n", false, false, false, false},
        VariantCase{0xF019, 0, 0, "Using Nandx16 TSOP FPGA (0xF019)\n", false, false, false, false},
        VariantCase{0xF111, 3, 0, "Using Nand accelerated FPGA (0xF111; revision 3)\n", true, false, false, false},
        VariantCase{0xF111, 2, EXC_ASSERT, "Using Nand accelerated FPGA (0xF111; revision 2)\n", false, false,
                    false, false},
        VariantCase{0xF111, 6, 0, "Using Nand accelerated FPGA (0xF111; revision 6)\n", true, false, false, true},
        VariantCase{0xF116, 1, 0, "Using Nand accelerated FPGA (0xF116; revision 1)\n", true, true, false, false},
        VariantCase{0xF117, 1, 0, "Using Nand-QF FPGA (0xF117; revision 1)\n", true, true, true, false},
        VariantCase{0xF112, 2, 0, "Using Nand-QF FPGA (0xF112; revision 2)\n", true, false, true, false},
        VariantCase{0xF112, 1, EXC_ASSERT, "Using Nand-QF FPGA (0xF112; revision 1)\n", true, false, false, false},
        VariantCase{0xF200, 7, 0, nullptr, false, false, false, false}));

TEST(Setup, ObsoleteRevisionNamesIt) {
  SimBoardConfig cfg = SimBoard::ConfigFor({0xF110, 2});
  kit::Bench b(cfg, true, false);
  const SimHost::Raise r = kit::RaiseOf(b.host(), [&] { b.api->Initialize(&b.host(), true); });
  // The raised text has no newline, while the debug copy below ends in one; the two are matched
  // separately.
  EXPECT_EQ(r.message, "obsolete FPGA revision 0x2");
  EXPECT_TRUE(b.board.Debug()->Contains("obsolete FPGA revision 0x2\n"));
}

// On the Quillfast board the revision is held in m_qf_revision and m_fpga_revision reads 0, so
// code that tests only the latter does not see it. The second buffer starts halfway through the
// page RAM there, but 0x4000 bytes after the first on the accelerated board (0xFA414000 -
// 0xFA410000). The record pointer stays null on 0xF111, which has no error records.
TEST(Setup, QuillfastLayoutAndRevisionFields) {
  kit::Bench b(SimBoard::kQuillF117);
  EXPECT_EQ(b.api->m_qf_revision, 1);
  EXPECT_EQ(b.api->m_fpga_revision, 0);
  EXPECT_EQ(b.api->m_FPGA_BRAM_p.Addr(), 0xFA418000u);
  EXPECT_EQ(b.api->m_FPGA_BRAM3_p.Addr() - b.api->m_FPGA_BRAM_p.Addr(), QF_PAGE_RAM_SIZE / 2);
  EXPECT_EQ(b.api->m_err_record_ram_p.Addr(), 0xFA416000u);
  kit::Bench s(SimBoard::kAccelF111);
  EXPECT_EQ(s.api->m_FPGA_BRAM_p.Addr(), 0xFA410000u);
  EXPECT_EQ(s.api->m_FPGA_BRAM3_p.Addr(), 0xFA414000u);
  EXPECT_TRUE(s.api->m_err_record_ram_p.IsNull());
}

TEST(Setup, NullHostReturnsOneAndTouchesNothing) {
  kit::Bench b(SimBoard::kStandard);
  // This second object lives beside the bench's own one and must be released by hand with
  // DeleteObj.
  NANDHardwareAPI* fresh = NANDHardwareAPI::CreateObj();
  const u64 before = b.fpga().AccessCount();
  EXPECT_EQ(fresh->Initialize(nullptr, true), 1);
  EXPECT_EQ(b.fpga().AccessCount(), before);
  // These are the values an object holds when no host was ever accepted.
  EXPECT_EQ(fresh->m_fpga_version, 12);
  EXPECT_EQ(fresh->m_data_width, 8);
  fresh->DeleteObj();  // never initialised: no restore, no bus access
  EXPECT_EQ(b.fpga().AccessCount(), before);
}

TEST(Setup, InitializeRestoresDetectedWaitStates) {
  kit::Bench b(SimBoard::kStandard, true, false);
  b.fpga().SetChipSelectWaitStates(9);  // someone changed them
  // The detected count lives in the shared theLM_Phapi and not in the API object. The chip select
  // holds 9 and the detected count is 3, so reading back 3 proves that Initialize writes the
  // stored count instead of adopting the current one. The field is four bits wide, starting at bit
  // 4.
  theLM_Phapi.m_ws_detected = 3;
  EXPECT_EQ(b.api->Initialize(&b.host(), true), 0);
  EXPECT_EQ((b.fpga().Peek(simmap::kCs3Option, 4) >> 4) & 0xF, 3u);
}

struct SectorSetting {
  bool present;
  u32 value;
  SimBoard::Variant variant;
  u32 raise;
  u8 allowed;
  const char* debug;
};

class SectorSettings : public ::testing::TestWithParam<SectorSetting> {};

TEST_P(SectorSettings, ErrorBitsAllowedPerSector) {
  const SectorSetting& c = GetParam();
  kit::Bench b(kit::Config(c.variant), true, false);
  // When present is false the key is left out of the map altogether, so a missing setting is
  // tested and not one that holds zero.
  if (c.present) b.host().sf_values["Error bits allowed per sector"] = c.value;
  const SimHost::Raise r = kit::RaiseOf(b.host(), [&] { b.api->Initialize(&b.host(), true); });
  EXPECT_EQ(r.code, c.raise);
  if (c.raise) {
    EXPECT_EQ(r.message, "!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!!\n");
  }
  // This holds after a raise too: a board that can't count error bits is left with 0, so checking
  // stays off even if the host carries on.
  EXPECT_EQ(b.api->m_ErrBitsAllowedPerSector, c.allowed);
  if (c.debug) {
    EXPECT_TRUE(b.board.Debug()->Contains(c.debug));
  }
}

// Only the low byte of the setting counts: 256 is 0x100 and gives 0, which disables the check
// without a raise, and 0x104 gives 4. A nonzero count raises on the standard board and on 0xF111,
// and is accepted on 0xF116 and 0xF117, the boards with error records.
INSTANTIATE_TEST_SUITE_P(
    Settings, SectorSettings,
    ::testing::Values(SectorSetting{false, 0, SimBoard::kStandard, 0, 0, "Error Bits Checking for Sector Disabled\n"},
                      SectorSetting{true, 256, SimBoard::kStandard, 0, 0, "Error Bits Checking for Sector Disabled\n"},
                      SectorSetting{true, 4, SimBoard::kStandard, EXC_CONFIG, 0, nullptr},
                      SectorSetting{true, 4, SimBoard::kAccelF111, EXC_CONFIG, 0, nullptr},
                      SectorSetting{true, 0x104, SimBoard::kAccelF116, 0, 4, "ErrBitsAllowedPerSector = #4 \n"},
                      SectorSetting{true, 3, SimBoard::kQuillF117, 0, 3, "ErrBitsAllowedPerSector = #3 \n"}));

TEST(Setup, SectorStructureLines) {
  const struct {
    u32 structure;
    const char* line;
  } cases[] = {{0, "Sector Structre for Error Bits: 528B (continuous from main area to spare area)\n"},
               {1, "Sector Structre for Error Bits:  528B (512B of main area + 16 of spare area)\n"},
               {2, nullptr}};
  for (const auto& c : cases) {
    kit::Bench b(kit::Config(SimBoard::kAccelF116), true, false);
    b.host().sf_values["Error bits allowed per sector"] = 2;
    b.host().sf_values["sector structure for error bits"] = c.structure;
    EXPECT_EQ(b.api->Initialize(&b.host(), true), 0);
    // The value is stored as given. Structure 2 is kept and raises nothing; it just has no log
    // line.
    EXPECT_EQ(b.api->m_sector_structure, c.structure);
    // The shared prefix is searched for first, so structure 2 fails if it prints either of the two
    // lines.
    EXPECT_EQ(b.board.Debug()->Contains("Sector Structre"), c.line != nullptr);
    if (c.line) {
      EXPECT_TRUE(b.board.Debug()->Contains(c.line));
    }
  }
}

TEST(Setup, SetFPGADefaultsClearsAndChecks) {
  kit::Bench b(SimBoard::kAccelF111);
  // Each register starts nonzero, so a register that SetFPGADefaults skips still reads 0x55.
  for (u32 off : {0x84u, 0x88u, 0x90u, 0x94u, 0x98u, 0xA0u}) b.fpga().Poke(simmap::kFpgaBase + off, 0x55, 4);
  b.fpga().Poke(simmap::Reg(5), 0x4000, 2);  // external pins enabled
  b.api->SetFPGADefaults();
  for (u32 off : {0x84u, 0x88u, 0x90u, 0x94u, 0x98u, 0xA0u}) EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + off, 4), 0u);
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(5), 2) & 0x4000u, 0u);

  b.fpga().SetRegisterWriteMask(simmap::kFpgaBase + 0x94, 0xFFFF0000u);  // low half stuck
  // The poke gets past the write mask, which holds back only the driver's own writes. The register
  // was cleared above, so without this 1 the blocked write would still read back as 0 and nothing
  // would raise. With it, the driver's zero can't reach bit 0 and the read-back check fails.
  b.fpga().Poke(simmap::kFpgaBase + 0x94, 0x1, 4);
  const SimHost::Raise r = kit::RaiseOf(b.host(), [&] { b.api->SetFPGADefaults(); });
  EXPECT_EQ(r.code, EXC_ASSERT);
  EXPECT_EQ(r.message, "SetFPGADefaults: Register reset fail");
}

TEST(Setup, RestoreHWDefaults) {
  kit::Bench b(SimBoard::kAccelF111);
  b.api->InitPins(8, 166, 167, 165, 164);
  // This shows that InitPins did set bit 4 or bit 8; otherwise the zero expected after the restore
  // would prove nothing.
  EXPECT_NE(b.fpga().Peek(simmap::Reg(26), 2) & 0x110u, 0u);
  b.fpga().SetChipSelectWaitStates(12);
  b.fpga().Poke(simmap::kFpgaBase + 0x90, 0xFFFF, 4);  // switch mask left set
  b.api->RestoreHWDefaults();
  EXPECT_EQ(b.fpga().Peek(simmap::Reg(26), 2) & 0x110u, 0u);
  EXPECT_EQ((b.fpga().Peek(simmap::kCs3Option, 4) >> 4) & 0xF, theLM_Phapi.m_ws_detected);
  // One entry of 0 means that the restore sets the hardware mode exactly once.
  EXPECT_EQ(b.host().hw_modes, std::vector<u32>{0});
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0x90, 4), 0u);
}

TEST(Setup, DestructorSurvivesARaise) {
  kit::Bench b(SimBoard::kAccelF111);
  // The bench is initialised first, because deletion runs the restore only on an object whose
  // registers were fetched.
  b.fpga().FreezeFreeRunCounter(true);  // SM_Clear raises inside the restore
  b.api->DeleteObj();
  b.api = nullptr;
  // back() on an empty vector is undefined, so the check must stop the test. The raise is
  // recorded, yet no exception may leave DeleteObj, since that would fail the test; the aligned
  // buffers must be freed all the same.
  ASSERT_FALSE(b.host().raises.empty());
  EXPECT_EQ(b.host().raises.back().message, "Clear: free running counter stopped");
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), 0);
}

TEST(Setup, DestructorAfterFailedInitialize) {
  kit::Bench b(kit::Config({0x0007, 0}), true, false);
  EXPECT_THROW(b.api->Initialize(&b.host(), true), HostException);
  // This drops the raise that Initialize recorded, so the check for no raises below covers the
  // deletion alone.
  b.host().ClearRecords();
  b.api->DeleteObj();  // registers were fetched: restore runs and raises nothing
  b.api = nullptr;
  EXPECT_TRUE(b.host().raises.empty());
  EXPECT_EQ(b.host().hw_modes, std::vector<u32>{0});
}

}  // namespace
