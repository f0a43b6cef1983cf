// Program, verify and read of image windows on the standard and state-machine paths.
#include "OpsRig.h"

namespace {
class ImagePaths : public ::testing::TestWithParam<OpsPath> {};
// Paths without the Quillfast pipeline (the scheme tests there hand out pages
// the pipeline cannot take).
class PagePaths : public ::testing::TestWithParam<OpsPath> {};

const OpsPath kPagePaths[] = {kStdPath, kForcedStdPath, kSmF111Path, kSmF116Path};
const OpsPath kImagePaths[] = {kStdPath, kForcedStdPath, kSmF111Path, kSmF116Path, kQfF117Path, kQfF112Path};

TEST_P(ImagePaths, SkipLayoutLandsOnEverySocketAndVerifiesAndReadsBack) {
  OpsRig rig(GetParam());
  const std::vector<u32> bad[4] = {{2}, {}, {1, 3}, {1, 2, 5}};
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) rig.Mark(d, b);
  rig.MakeImage(5);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b = 0; b < 5; ++b)
      EXPECT_TRUE(rig.BlockHolds(d, OpsRig::SkipPhys(b, bad[d]), b)) << "dut " << d << " block " << b;
  // Nothing else was written: the factory bad blocks keep their marks.
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_EQ(rig.Programs(d), 5u * 64u) << "dut " << d;
    for (u32 b : bad[d]) EXPECT_EQ(rig.dut(d).ReadWord(b, 0, 1024), 0x0000);
  }
  EXPECT_TRUE(rig.host().fail_reports.empty());
  EXPECT_EQ(rig.board.Fpga().stats.sm_programs, rig.Accelerated() ? 5u * 64u : 0u);

  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.board.Fpga().stats.sm_compares, rig.Accelerated() ? 5u * 64u : 0u);
  EXPECT_TRUE(rig.host().fail_reports.empty());

  // Each socket reads the image back from its own layout.
  const std::vector<u8> expected = rig.host().image;
  for (unsigned d = 0; d < 4; ++d) {
    std::fill(w.beg_data_p, w.end_data_p + 1, (u8)0);
    rig.SelectReadDut(d);
    ASSERT_EQ(rig.e->Read(w), OP_PASS);
    EXPECT_TRUE(std::equal(w.beg_data_p, w.end_data_p + 1, expected.begin())) << "dut " << d;
  }
  EXPECT_TRUE(rig.host().fail_reports.empty());
  EXPECT_EQ(rig.EnabledDuts(), 0xF);
}

TEST_P(ImagePaths, ProgramStatusFailureFailsThatSocketOnly) {
  OpsRig rig(GetParam());
  rig.MakeImage(3);
  rig.dut(1).InjectProgramFail(1, 10);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 3);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  // Found when the next page is started: the engine names the page it starts,
  // block 1 page 11; the Quillfast path the failing page. The state machine
  // names the socket by its status bit 4..7 as well.
  const auto reports = rig.Reports(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, rig.Accelerated() ? 0x22u : 0x02u);
  EXPECT_EQ(reports[0].address, 1u << 12 | (rig.path.quillfast ? 10u : 11u));
  EXPECT_EQ(rig.EnabledDuts(), 0xDu);
  // The socket took no page after it failed.
  EXPECT_EQ(rig.Programs(1), 64u + 11u);
  for (unsigned d : {0u, 2u, 3u}) {
    EXPECT_EQ(rig.Programs(d), 3u * 64u);
    for (u32 b = 0; b < 3; ++b) EXPECT_TRUE(rig.BlockHolds(d, b, b));
  }
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.host().fail_reports.size(), 1u);
}

TEST_P(PagePaths, ProgramStatusFailureAnsweredFalseEndsThePass) {
  OpsRig rig(GetParam());
  rig.MakeImage(3);
  rig.dut(3).InjectProgramFail(0, 63);
  rig.host().report_false_always = true;
  rig.Up();
  ImagePageInfo w = rig.Window(0, 3);
  EXPECT_EQ(rig.e->Program(w), OP_PROGRAM_FAIL);
  // The last page of a block: the standard path finds it at the next block's
  // first page, the state machine at the end of the block.
  const auto reports = rig.Reports(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, rig.Accelerated() ? 0x88u : 0x08u);
  EXPECT_EQ(reports[0].address, rig.Accelerated() ? 64u : 1u << 12);
  for (unsigned d = 0; d < 3; ++d) EXPECT_EQ(rig.Programs(d), 64u) << "dut " << d;
}

TEST_P(ImagePaths, StopBetweenBlocksEndsWithTheClosingResetAndNoSocketDisabled) {
  OpsRig rig(GetParam());
  rig.MakeImage(4);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 4);
  // The state-machine pass asks once more at its start.
  rig.host().StopAtCall(rig.host().sys_evt_calls + (rig.Accelerated() ? 4 : 3));
  u64 resets[4];
  for (unsigned d = 0; d < 4; ++d) resets[d] = rig.dut(d).Stats().resets;
  EXPECT_EQ(rig.e->Program(w), OP_STOPPED);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_EQ(rig.Programs(d), 2u * 64u);
    // Entry, start of the pass and its closing reset.
    EXPECT_EQ(rig.dut(d).Stats().resets - resets[d], 3u);
  }
  EXPECT_EQ(rig.EnabledDuts(), 0xF);
  EXPECT_EQ(rig.e->m_DisabledDuts, 0u);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

// Page data for sockets 0 and 2 only.
void EvenSocketsOnly(OpsScheme& self, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* p[4],
                     ImagePageInfo& req) {
  self.BasePageData(block, page, mode, p, req);
  mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
  p[2] = p[0];
  p[1] = p[3] = nullptr;
}

TEST_P(PagePaths, PerSocketPagesForTwoSocketsProgramOnlyThose) {
  OpsRig rig(GetParam());
  rig.UseOpsScheme();
  g_ops_scheme.page_data = EvenSocketsOnly;
  rig.MakeImage(2);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 2);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (u32 b = 0; b < 2; ++b) {
    EXPECT_TRUE(rig.BlockHolds(0, b, b));
    EXPECT_TRUE(rig.BlockHolds(2, b, b));
  }
  EXPECT_EQ(rig.Programs(1), 0u);
  EXPECT_EQ(rig.Programs(3), 0u);
  EXPECT_EQ(rig.EnabledDuts(), 0xF);
  EXPECT_EQ(rig.e->m_DisabledDuts, 0u);
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.EnabledDuts(), 0xF);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST_P(PagePaths, PerSocketPagesWithTheOtherSocketsOutOfTheJob) {
  OpsRig rig(GetParam());
  rig.UseOpsScheme();
  g_ops_scheme.page_data = EvenSocketsOnly;
  rig.MakeImage(1);
  rig.Up();
  // Sockets 3 and 1 (DUT indexes 1 and 3) already left the job: every active
  // socket has a page, and the absent ones take erased words.
  rig.host().SocketStateSet(4, 3);
  rig.host().SocketStateSet(4, 1);
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_TRUE(rig.BlockHolds(0, 0, 0));
  EXPECT_TRUE(rig.BlockHolds(2, 0, 0));
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.EnabledDuts(), 0x5);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST_P(PagePaths, SkipFreePagesLeavesOutEveryAllOnesPage) {
  OpsRig rig(GetParam());
  rig.Set("Skip Free Pages", 1);
  rig.MakeImage(2);
  rig.FillPage(1, 3, 0xFF);
  rig.FillPage(1, 5, 0xFF);
  rig.dut(0).InjectProgramFail(1, 3);  // a page that is programmed would fail
  rig.Up();
  ImagePageInfo w = rig.Window(0, 2);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_EQ(rig.Programs(d), 2u * 64u - 2u);
    EXPECT_TRUE(rig.BlockHolds(d, 1, 1));
  }
  EXPECT_TRUE(rig.host().fail_reports.empty());
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
}

TEST_P(PagePaths, SkipLastFreeSpaceLeavesOutOnlyTheTrailingRun) {
  OpsRig rig(GetParam());
  rig.Set("Skip Last Free Space", 1);
  rig.MakeImage(2);
  for (u32 p = 40; p < 64; ++p) rig.FillPage(0, p, 0xFF);
  rig.FillPage(0, 20, 0xFF);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 2);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_EQ(rig.Programs(d), 2u * 64u - 24u);
    EXPECT_TRUE(rig.BlockHolds(d, 0, 0));
  }
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, ImagePaths, ::testing::ValuesIn(kImagePaths), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, PagePaths, ::testing::ValuesIn(kPagePaths), PathName);
}  // namespace

namespace {
TEST(Read, BracketsEveryPageAndEndsBelowTheSchemesCount) {
  OpsRig rig;
  rig.UseOpsScheme();
  g_ops_scheme.prog_blocks = 2;
  rig.MakeImage(3);
  // The block past the program count is erased in the image.
  std::fill(rig.ImagePage(2, 0), rig.ImagePage(2, 0) + OpsRig::kBlockBytes, (u8)0xFF);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 3);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  std::vector<u8> back(rig.host().image.size(), 0);
  ImagePageInfo r = w;
  r.beg_data_p = back.data();
  r.end_data_p = back.data() + back.size() - 1;
  rig.SelectReadDut(1);
  rig.host().read_modes.clear();
  ASSERT_EQ(rig.e->Read(r), OP_PASS);
  EXPECT_TRUE(rig.debug().Contains("StdNand::Read()  blk 0 to 1 (paging end block is 2)\n"));
  EXPECT_TRUE(std::equal(back.begin(), back.begin() + 2 * OpsRig::kBlockBytes, rig.host().image.begin()));
  EXPECT_TRUE(std::all_of(back.begin() + 2 * OpsRig::kBlockBytes, back.end(), [](u8 v) { return v == 0; }));
  // 1 before the command and address cycles, 2 before the data, for every page
  // and around the closing reset.
  ASSERT_EQ(rig.host().read_modes.size(), 2u * (2u * 64u + 1u));
  for (size_t i = 0; i < rig.host().read_modes.size(); ++i) EXPECT_EQ(rig.host().read_modes[i], 1u + i % 2) << i;

  // A stop before the first block: only the closing reset, in its brackets.
  rig.host().read_modes.clear();
  rig.host().sys_evt_answers = {1};
  std::fill(back.begin(), back.end(), 0);
  EXPECT_EQ(rig.e->Read(r), OP_STOPPED);
  EXPECT_EQ(rig.host().read_modes, std::vector<u32>({1, 2}));
  EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](u8 v) { return v == 0; }));
}
}  // namespace
