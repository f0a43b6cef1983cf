// OTP steps on a device description made here: two OTP sectors of 0x400 words
// (host sectors 1010 and 1011, past the skip scheme's 1004 program blocks) in
// pages 5 and 6 of logical block 13, the first at column 0x12; devices that
// obey the description's command prefix.
#include <cstring>

#include "EraseRig.h"

namespace {
constexpr u32 kOtpWords = 0x400;
constexpr u32 kFirstSector = 1010;
const NAND_OTP_Entry kEntries[2] = {{kFirstSector, 13, 5, 0x12}, {kFirstSector + 1, 13, 6, 0}};
DEVSECTORS g_sects[1024];

struct OtpCase {
  const char* name;
  OpsPath path;
  u8 flags;          // otp_flags
  int read_confirm;  // the devices' confirm commands (-1: none)
  int prog_confirm;
};

class OtpRig : public OpsRig {
 public:
  static SimBoardConfig Board(const OtpCase& c) {
    SimBoardConfig b = SimBoard::ConfigFor(c.path.variant);
    b.geometry.otp.prefix = {0x29, 0x17, 0x04};
    b.geometry.otp.pages = 8;
    b.geometry.otp.read_confirm = c.read_confirm;
    b.geometry.otp.prog_confirm = c.prog_confirm;
    return b;
  }

  explicit OtpRig(const OtpCase& c) : OpsRig(c.path, Board(c)), window(2 * kOtpWords * 2) {
    otp = NAND_OTP_Info{2, 3, {0x29, 0x17, 0x04}, c.flags, 0x30, 0x10, {0, 0}, kEntries};
    for (u32 b = 0; b < 1024; ++b) g_sects[b] = _sects[b];
    const u32 base = kFirstSector * 67584u;
    g_sects[kFirstSector] = {base, base + kOtpWords - 1};
    g_sects[kFirstSector + 1] = {base + kOtpWords, base + 2 * kOtpWords - 1};
    Create(StdNand::CreateObj(&_parms, _pins, g_sects, &alg_params, &otp, 0, 0, 0, 0, 0, false));
    u32 x = 77;
    for (u8& b : window) b = (u8)((x = x * 1103515245u + 12345u) >> 16);
  }

  ImagePageInfo Request() {
    ImagePageInfo w = {};
    w.beg_data_p = window.data();
    w.end_data_p = window.data() + window.size() - 1;
    w.beg_data_offs = (u32)((u64)kFirstSector * kBlockBytes);
    w.beg_sector = kFirstSector;
    w.num_sectors = 2;
    w.image_offs64 = ~(u64)0;
    return w;
  }
  // Entry i's words on a device: its OTP page holds the data from its column on.
  bool OtpHolds(unsigned d, u32 i, const u8* data) {
    const NAND_OTP_Entry& e = kEntries[i];
    for (u32 c = 0; c < kPageWords; ++c) {
      const bool in = c >= e.otp_column && c < e.otp_column + kOtpWords;
      const u16 want = in ? be16_get(data + 2 * (c - e.otp_column)) : (u16)0xFFFF;
      if (dut(d).OtpWord(e.otp_page, c) != want) return false;
    }
    return true;
  }

  NAND_OTP_Info otp;
  std::vector<u8> window;
};

void PrintTo(const OtpCase& c, std::ostream* os) { *os << c.name; }
class OtpSteps : public ::testing::TestWithParam<OtpCase> {};

TEST_P(OtpSteps, ProgramVerifyReadThroughTheHostOperations) {
  OtpRig rig(GetParam());
  rig.Up();
  SelectOnly(rig, 1, {kFirstSector, kFirstSector + 1});
  ImagePageInfo w = rig.Request();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.OtpHolds(d, 0, rig.window.data())) << "dut " << d;
    // The second sector's data start 0x400 words into the window.
    EXPECT_TRUE(rig.OtpHolds(d, 1, rig.window.data() + 0x800)) << "dut " << d;
    EXPECT_EQ(rig.dut(d).StoredPages(), 0u);  // the main array is untouched
    EXPECT_EQ(rig.dut(d).Stats().unknown_commands, 0u);
    // No confirm the description leaves out.
    EXPECT_EQ(rig.dut(d).Stats().stray_cycles, 0u);
    EXPECT_EQ(rig.dut(d).Stats().ignored_while_busy, 0u);
  }
  EXPECT_TRUE(rig.debug().Contains("StdNand::ProgramOTP() sector #1\n"));
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_TRUE(rig.debug().Contains("StdNand_MT29FOTP::VerifyOTP() sector #0\n"));
  EXPECT_TRUE(rig.host().fail_reports.empty());

  const std::vector<u8> written = rig.window;
  std::fill(rig.window.begin(), rig.window.end(), 0);
  rig.host().ClearRecords();
  rig.SelectReadDut(1);
  ASSERT_EQ(rig.e->Read(w), OP_PASS);
  EXPECT_EQ(rig.window, written);
  // One wait for the first entry, a pause after every access.
  EXPECT_EQ(rig.host().delays_us, std::vector<u32>({50000}));
  EXPECT_EQ(rig.host().delays_ms, std::vector<u32>({5, 5}));
}

TEST_P(OtpSteps, VerifyMismatchReportsDieBlockPageColumnAndWord) {
  OtpRig rig(GetParam());
  rig.Up();
  ImagePageInfo w = rig.Request();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  rig.window[2 * 5 + 1] ^= 0x40;  // word 5 of the first entry
  rig.host().report_false_always = true;
  EXPECT_EQ(rig.e->Verify(w), OP_VERIFY_FAIL);
  const auto reports = rig.Reports(AlgorithmTypes::VERIFY);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0xFu);
  EXPECT_EQ(reports[0].address, (13u << 12 | 5u) + 0x12u + 5u);
  EXPECT_EQ(reports[0].value, be16_get(rig.window.data() + 2 * 5));
}

const OtpCase kOtpCases[] = {
    {"Confirms", kStdPath, 0x3, 0x30, 0x10},
    {"NoConfirms", kStdPath, 0x0, -1, -1},
    {"ReadConfirmOnly", kStdPath, 0x1, 0x30, -1},
    {"StateMachineBoard", kSmF116Path, 0x3, 0x30, 0x10},
};
INSTANTIATE_TEST_SUITE_P(Descriptions, OtpSteps, ::testing::ValuesIn(kOtpCases),
                         [](const ::testing::TestParamInfo<OtpCase>& i) { return std::string(i.param.name); });

struct ForceCase {
  const char* name;
  bool force;  // "Force OTP Blank Check"
};

class OtpBlank : public ::testing::TestWithParam<ForceCase> {};

// Both entries programmed; only the second is selected, and no block of the
// main array: the blank check checks the selected entry, and the other one too
// when forced.
TEST_P(OtpBlank, SelectedEntriesAndForcedOnesAreChecked) {
  OtpRig rig(kOtpCases[0]);
  if (GetParam().force) rig.Set("Force OTP Blank Check", 1);
  rig.Up();
  SelectOnly(rig, 1, {kFirstSector, kFirstSector + 1});
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  EXPECT_TRUE(rig.debug().Contains("StdNand::BlankCheck()  BlankCheck OTP pages finished\n"));
  ImagePageInfo w = rig.Request();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  rig.host().SetBlockSelected(1, kFirstSector, false);
  rig.host().ClearRecords();
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  const auto reports = rig.Reports(AlgorithmTypes::BLANKCHECK);
  // Every socket differs in the entry's first word; the host then takes them out.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0xFu);
  EXPECT_EQ(reports[0].address, GetParam().force ? (13u << 12 | 5u) + 0x12u : 13u << 12 | 6u);
}

const ForceCase kForce[] = {{"Selected", false}, {"Forced", true}};
INSTANTIATE_TEST_SUITE_P(Selection, OtpBlank, ::testing::ValuesIn(kForce),
                         [](const ::testing::TestParamInfo<ForceCase>& i) { return std::string(i.param.name); });

struct ResetFailCase {
  const char* name;
  std::function<OP_RESULT_E(StdNand&, ImagePageInfo&)> step;
  OP_RESULT_E result;
};

class OtpReset : public ::testing::TestWithParam<ResetFailCase> {};

// A die that stays busy after its reset ends the step: program fails, the
// other three read-fail.
TEST_P(OtpReset, DieResetFailureEndsTheStep) {
  OtpRig rig(kOtpCases[0]);
  rig.Up();
  ImagePageInfo w = rig.Request();
  rig.host().report_false_always = true;
  rig.dut(2).SetStuckBusy(true);
  EXPECT_EQ(GetParam().step(*rig.e, w), GetParam().result);
  const auto reports = rig.Reports(AlgorithmTypes::READ);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x4u);
  EXPECT_TRUE(rig.host().delays_ms.empty());
}

const ResetFailCase kResetFails[] = {
    {"Program", [](StdNand& e, ImagePageInfo& w) { return e.ProgramOTP(w); }, OP_PROGRAM_FAIL},
    {"Verify", [](StdNand& e, ImagePageInfo& w) { return e.VerifyOTP(w); }, OP_READ_FAIL},
    {"Read", [](StdNand& e, ImagePageInfo& w) { return e.ReadOTP(w); }, OP_READ_FAIL},
    {"BlankCheck", [](StdNand& e, ImagePageInfo&) { return e.BlankCheckOTP(); }, OP_READ_FAIL},
};
INSTANTIATE_TEST_SUITE_P(Steps, OtpReset, ::testing::ValuesIn(kResetFails),
                         [](const ::testing::TestParamInfo<ResetFailCase>& i) { return std::string(i.param.name); });
}  // namespace
