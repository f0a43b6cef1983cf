// Verify with bit errors: the page, block and sector allowances, the verify level
// and the skipped verify after interleaved programming.
#include "OpsRig.h"

namespace {
struct Flip {
  unsigned dut;
  u32 block, page, word;
  u16 mask;
};
struct AllowanceCase {
  const char* name;
  OpsPath path;
  u32 page_sf;       // "Error bits allowed in one page"; 0 = not set
  u32 scheme_page;   // ErrorBitsAllowedPerSector of the scheme
  u32 scheme_block;  // TotallyErrorBitsAllowedInBlock of the scheme
  u32 sector;        // "Error bits allowed per sector"; 0 = not set
  std::vector<Flip> flips;
  // Reports expected, in order: mask and address (the host takes the failing
  // sockets out and lets the pass go on).
  std::vector<std::pair<u32, u32>> reports;
};

void PrintTo(const AllowanceCase& c, std::ostream* os) { *os << c.name; }

// Bit errors: 0x000F in one word is four of them.
const AllowanceCase kAllowances[] = {
    // No allowance: one bit fails the page (exact compare on the standard path).
    {"NoneStd", kStdPath, 0, ~0u, ~0u, 0, {{2, 1, 7, 100, 0x0001}}, {{0x4, 1 << 12 | 7}}},
    {"NoneSm", kSmF111Path, 0, ~0u, ~0u, 0, {{2, 1, 7, 100, 0x0001}}, {{0x4, 1 << 12 | 7}}},
    // Page allowance 4: four bits pass, five fail.
    {"PageEdgeStd", kStdPath, 4, ~0u, ~0u, 0, {{1, 0, 3, 5, 0x000F}}, {}},
    {"PageOverStd", kStdPath, 4, ~0u, ~0u, 0, {{1, 0, 3, 5, 0x000F}, {1, 0, 3, 900, 0x0100}},
     {{0x2, 3}}},
    {"PageEdgeSm", kSmF116Path, 4, ~0u, ~0u, 0, {{1, 0, 3, 5, 0x000F}}, {}},
    {"PageOverSm", kSmF116Path, 4, ~0u, ~0u, 0, {{1, 0, 3, 5, 0x000F}, {1, 0, 3, 900, 0x0100}},
     {{0x2, 3}}},
    // A failing last page is reported once, with its own address.
    {"LastPageSm", kSmF116Path, 0, ~0u, ~0u, 0, {{2, 0, 63, 0, 0x0001}}, {{0x4, 63}}},
    // The scheme narrows the page allowance for its blocks.
    {"SchemeNarrowsStd", kStdPath, 4, 2, ~0u, 0, {{3, 1, 0, 0, 0x0007}}, {{0x8, 1 << 12}}},
    {"SchemeNarrowsSm", kSmF111Path, 4, 2, ~0u, 0, {{3, 1, 0, 0, 0x0003}, {0, 1, 1, 3, 0x0007}},
     {{0x1, 1 << 12 | 1}}},
    // Block allowance 6: two pages of four errors; the second page fails. Each
    // block starts with the whole allowance.
    {"BlockSm", kSmF116Path, 4, ~0u, 6, 0,
     {{0, 0, 2, 10, 0x000F}, {0, 0, 4, 10, 0x000F}, {1, 0, 2, 10, 0x000F}, {1, 1, 2, 10, 0x000F},
      {1, 1, 4, 1, 0x0003}},
     {{0x1, 4}}},
    // Sector allowance 2: three errors in one sector pass the page test and fail.
    {"SectorSm", kSmF116Path, 4, ~0u, ~0u, 2, {{1, 1, 6, 300, 0x0007}}, {{0x2, 1 << 12 | 6}}},
    {"SectorSpreadSm", kSmF116Path, 4, ~0u, ~0u, 2, {{1, 1, 6, 300, 0x0003}, {1, 1, 6, 700, 0x0003}}, {}},
};

class Allowances : public ::testing::TestWithParam<AllowanceCase> {};

TEST_P(Allowances, VerifyJudgesBitErrors) {
  const AllowanceCase& c = GetParam();
  OpsRig rig(c.path);
  rig.UseOpsScheme();
  if (c.page_sf) rig.Set("Error bits allowed in one page", c.page_sf);
  if (c.sector) rig.Set("Error bits allowed per sector", c.sector);
  g_ops_scheme.sector_bits = c.scheme_page;
  g_ops_scheme.block_bits = c.scheme_block;
  rig.MakeImage(2);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 2);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (const Flip& f : c.flips) rig.dut(f.dut).InjectReadBitFlip(f.block, f.page, f.word, f.mask);
  rig.host().ClearRecords();
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  const auto reports = rig.Reports(AlgorithmTypes::VERIFY);
  ASSERT_EQ(reports.size(), c.reports.size());
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].mask, c.reports[i].first) << i;
    EXPECT_EQ(reports[i].address, c.reports[i].second) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Allowances, ::testing::ValuesIn(kAllowances),
                         [](const ::testing::TestParamInfo<AllowanceCase>& i) { return std::string(i.param.name); });

TEST(Allowances, BlockAllowanceIsRefusedOnTheStandardPath) {
  OpsRig rig(kStdPath);
  rig.UseOpsScheme();
  g_ops_scheme.block_bits = 100;
  rig.MakeImage(1);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->Verify(w); });
  EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
  EXPECT_EQ(r.message, "TotallyErrorBitsAllowedInBlock not supported on ZID");
}

TEST(Allowances, LinesNameTheSocketsTheHostWay) {
  OpsRig rig(kSmF116Path);
  rig.UseOpsScheme();
  rig.Set("Error bits allowed in one page", 4);
  g_ops_scheme.block_bits = 6;
  rig.MakeImage(1);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  rig.dut(0).InjectReadBitFlip(0, 2, 10, 0x000F);
  rig.dut(0).InjectReadBitFlip(0, 4, 10, 0x000F);
  rig.host().report_false_always = true;
  EXPECT_EQ(rig.e->Verify(w), OP_VERIFY_FAIL);
  EXPECT_TRUE(rig.debug().Contains("Verify blk 0 page 2 - pass Skt4 (4 bit-errors)\n"));
  EXPECT_TRUE(rig.Posted("Verify blk 0 page 4 - fail Skt4 (4 bit-errors) - PageErrorBitsAllowed 4\n"));
  EXPECT_TRUE(rig.Posted(
      "Verify blk 0 page 4 - fail Skt4 (4 bit-errors, only 2 bit-errors left allowed in this block)\n"));
  EXPECT_EQ(rig.e->m_BlockErrorBitsLeft[0], 0u);
}

// Per-socket pages compare word by word: a failing socket is judged and
// reported again at every later word, each report naming its word.
TEST(PerSocketVerify, ReportsCarryTheWordIndex) {
  OpsRig rig(kStdPath);
  rig.UseOpsScheme();
  g_ops_scheme.page_data = [](OpsScheme& self, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* p[4],
                              ImagePageInfo& req) {
    self.BasePageData(block, page, mode, p, req);
    mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    p[1] = p[2] = p[3] = p[0];
  };
  rig.MakeImage(1);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  rig.dut(0).InjectReadBitFlip(0, 5, 1000, 0x0010);
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  const auto reports = rig.Reports(AlgorithmTypes::VERIFY);
  ASSERT_EQ(reports.size(), 56u);
  for (u32 i = 0; i < 56; ++i) {
    EXPECT_EQ(reports[i].mask, 0x1u);
    EXPECT_EQ(reports[i].address, (5u | 0u << 12) + 1000u + i);
  }
}

class VerifyPaths : public ::testing::TestWithParam<OpsPath> {};

TEST_P(VerifyPaths, VerifyLevelLimitsTheStateMachinePagesOnly) {
  OpsRig rig(GetParam());
  rig.Set("Verify Level", 25);
  rig.MakeImage(1);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  rig.dut(2).InjectReadBitFlip(0, 20, 0, 0x8000);
  // The state machine compares pages 0 to 15; the standard path all 64.
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.Reports(AlgorithmTypes::VERIFY).size(), rig.Accelerated() ? 0u : 1u);
  EXPECT_EQ(rig.board.Fpga().stats.sm_compares, rig.Accelerated() ? 16u : 0u);
}

TEST_P(VerifyPaths, SeparateVerifyAfterInterleavedProgramIsSkipped) {
  OpsRig rig(GetParam());
  rig.Set("Verify After Programming", 1);
  rig.MakeImage(1);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  rig.dut(2).InjectReadBitFlip(0, 1, 0, 0x0001);
  rig.host().current_op[0] = 10;
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.Reports(AlgorithmTypes::VERIFY).size(), rig.Accelerated() ? 0u : 1u);
  rig.host().current_op[0] = 5;
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.Reports(AlgorithmTypes::VERIFY).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, VerifyPaths, ::testing::Values(kStdPath, kSmF116Path), PathName);
}  // namespace
