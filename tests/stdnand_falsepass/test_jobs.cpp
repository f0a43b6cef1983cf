// Whole jobs for the paths the table does not reach: per-socket pages on the
// state machine, blocks the host leaves out of a Quillfast window, image data
// past the scheme's blocks, a window whose block count wraps, and jobs run one
// after another in one module lifetime.
#include "FalsePassRig.h"

namespace {

// The job's first steps as the host runs them.
void EraseAndBlankCheck(FpRig& rig) {
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
}

bool ReportOf(FpRig& rig, AlgorithmTypes::DEV_OP_E op, u16 dut_bit, u32 address) {
  for (const auto& r : rig.host().fail_reports)
    if (r.op == op && ((r.mask | r.mask >> 4) & 0xF) == dut_bit && r.address == address) return true;
  return false;
}

// "None_IgnoreBB" programs a block that is bad on one socket as a per-socket
// page set. On the state machine with "Verify After Programming" and the host's
// operation 10: a failed program status is reported, and the separate verify
// still runs over those pages.
TEST(PerSocketPages, StateMachineChecksTheirStatusAndStillVerifiesThem) {
  FpRig rig(kFpF116);
  rig.Set("Bad block handling type", 0x111);
  rig.Set("Verify After Programming", 1);
  rig.MakeImage(3, 0x77u);
  const std::vector<u8> image = rig.host().image;
  rig.board.Dut(1).InjectProgramFail(1, 5);
  rig.Up({{1}, {}, {}, {}});
  EraseAndBlankCheck(rig);
  ImagePageInfo w = rig.QWindow();
  rig.host().current_op[0] = 10;
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_TRUE(ReportOf(rig, AlgorithmTypes::PROGRAM, 0x2, 1u << 12 | 5u));
  rig.board.Dut(2).InjectReadBitFlip(1, 7, 40, 0x0100);
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_TRUE(ReportOf(rig, AlgorithmTypes::VERIFY, 0x4, (1u << 12 | 7u) + 40u));  // the per-socket compare names the word
  EXPECT_EQ(rig.Reported(), 0x6);
  EXPECT_TRUE(rig.HoldsImage(3, {}, image));
  for (u32 b : {0u, 2u})
    for (u32 p = 0; p < 64; ++p) EXPECT_EQ(rig.DevicePage(0, b, p), rig.ImagePage(b, p)) << b << "/" << p;
}

// The host leaves block 1 of a Quillfast window out: the stream still carries
// it, so every later block gets its own data and the verify compares with them.
// Drawing it through leaves the host's window memory as it was: a state-machine
// verify of that memory passes.
TEST(Quillfast, DeselectedBlockKeepsTheStreamInStep) {
  for (const FpPath& path : {kFpF117, kFpF112}) {
    SCOPED_TRACE(path.name);
    FpRig rig(path);
    rig.MakeImage(4, 0x99u);
    rig.host().SetBlockDefault(1, true);
    rig.host().SetBlockSelected(1, 1, false);
    rig.Up();
    EraseAndBlankCheck(rig);
    ImagePageInfo w = rig.QWindow();
    ASSERT_EQ(rig.e->Program(w), OP_PASS);
    EXPECT_TRUE(std::equal(w.beg_data_p, w.end_data_p + 1, rig.host().image.begin()));
    ASSERT_EQ(rig.e->Verify(w), OP_PASS);
    ImagePageInfo sm = w;
    sm.xfer_mode = 0;
    ASSERT_EQ(rig.e->Verify(sm), OP_PASS);
    EXPECT_TRUE(rig.host().fail_reports.empty());
    for (unsigned d = 0; d < 4; ++d) {
      EXPECT_TRUE(rig.board.Dut(d).IsBlockErased(1));
      for (u32 b : {0u, 2u, 3u})
        for (u32 p : {0u, 31u, 63u}) EXPECT_EQ(rig.DevicePage(d, b, p), rig.ImagePage(b, p)) << d << ":" << b << "/" << p;
    }
    // A device whose block 3 differs is caught by that verify.
    rig.PutWord(0, 3, 9, 5, (u16)~rig.ImageWord(3, 9, 5));
    rig.host().current_op[0] = 5;
    ASSERT_EQ(rig.e->Verify(w), OP_PASS);
    EXPECT_EQ(rig.Reported(), 0x1);
  }
}

// "Skip Bad Blocks" with "BB: max allowed" 1020 places 4 blocks; the image has
// a fifth, erased but for one byte of page 10 when `tail_data` is set.
void FiveBlockJob(const FpPath& path, bool tail_data) {
  SCOPED_TRACE(std::string(path.name) + (tail_data ? " tail data" : " erased tail"));
  FpRig rig(path);
  rig.Set("BB: max allowed", 1020);
  rig.MakeImage(5, 0x31u);
  u8* tail = rig.host().image.data() + 4 * FpRig::kBlockBytes;
  std::fill(tail, tail + FpRig::kBlockBytes, (u8)0xFF);
  if (tail_data) tail[10 * FpRig::kPageBytes + 700] = 0x00;
  const std::vector<u8> image = rig.host().image;
  rig.Up();
  EraseAndBlankCheck(rig);
  ImagePageInfo w = rig.QWindow();
  if (tail_data) {
    // Raised before a page is programmed, on every path.
    const SimHost::Raise r = RaiseOf(rig.host(), [&] { rig.e->Program(w); });
    EXPECT_EQ(r.code, (u32)EXC_DATA_SIZE);
    // (4 x 64 + 11) pages of 2112 bytes provided, 4 blocks of 135168 bytes max.
    EXPECT_EQ(r.message, "User data image size exceeds maximum available size (563904 bytes provided, 540672 bytes max)");
    for (unsigned d = 0; d < 4; ++d)
      EXPECT_EQ(rig.board.Dut(d).Stats().page_programs, 0u);
  } else {
    ASSERT_EQ(rig.e->Program(w), OP_PASS);
    ASSERT_EQ(rig.e->Verify(w), OP_PASS);
    EXPECT_TRUE(rig.host().fail_reports.empty());
    const std::vector<u8> placed(image.begin(), image.end() - FpRig::kBlockBytes);
    for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(rig.HoldsImage(d, {}, placed));
  }
  EXPECT_TRUE(rig.host().image == image);
}

TEST(ImageBeyondTheScheme, DataPastItsBlocksRaisesAndAnErasedTailPasses) {
  for (const FpPath& path : {kFpStd, kFpF116, kFpF117}) {
    FiveBlockJob(path, true);
    FiveBlockJob(path, false);
  }
}

// A window from block 5 with 0xFFFFFFFF blocks ends at the scheme's count like
// any window reaching past it: its blocks are programmed, verified and read.
TEST(WindowPastTheDevice, WrappingBlockCountIsCutAtTheSchemesCount) {
  for (const FpPath& path : {kFpStd, kFpF116}) {
    SCOPED_TRACE(path.name);
    FpRig rig(path);
    rig.Set("BB: max allowed", 1016);  // 8 blocks
    rig.MakeImage(8, 0x55u);
    rig.Up();
    EraseAndBlankCheck(rig);
    ImagePageInfo w = rig.Window(5, 3, 5);
    w.num_sectors = 0xFFFFFFFFu;
    ASSERT_EQ(rig.e->Program(w), OP_PASS);
    for (unsigned d = 0; d < 4; ++d) {
      EXPECT_EQ(rig.board.Dut(d).Stats().page_programs, 3u * 64u);
      for (u32 b = 5; b < 8; ++b) EXPECT_EQ(rig.DevicePage(d, b, 17), rig.ImagePage(b, 17));
    }
    rig.PutWord(3, 6, 2, 0, (u16)~rig.ImageWord(6, 2, 0));
    ASSERT_EQ(rig.e->Verify(w), OP_PASS);
    EXPECT_EQ(rig.Reported(), 0x8);
    std::vector<u8> back(3 * FpRig::kBlockBytes, 0);
    ImagePageInfo r = w;
    r.beg_data_p = back.data();
    r.end_data_p = back.data() + back.size() - 1;
    rig.SelectReadDut(0);
    ASSERT_EQ(rig.e->Read(r), OP_PASS);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), rig.host().image.begin() + 5 * FpRig::kBlockBytes));
  }
}

// Jobs one after another in one module lifetime, each with its own engine,
// image and settings, on the same devices: free-page skipping of the first
// image does not leave pages of the second out, and the first job's reason to
// stay off the Quillfast path does not hold the second.
TEST(JobAfterJob, NoStateOfAnEarlierJobDecidesALaterOne) {
  FpRig rig(kFpF117);
  rig.Set("Skip Free Pages", 1);
  rig.MakeImage(2, 0x11u);
  std::fill(rig.host().image.begin() + 3 * FpRig::kPageBytes, rig.host().image.begin() + 4 * FpRig::kPageBytes, (u8)0xFF);
  rig.Up();
  EraseAndBlankCheck(rig);
  ImagePageInfo w = rig.QWindow();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(rig.board.Fpga().stats.loads, 0u);  // free-page skipping keeps the job off the pipeline
  EXPECT_EQ(rig.board.Dut(0).Stats().page_programs, 2u * 64u - 1u);
  rig.Down();

  // The second job: another image, page 3 holds data now; no free-page skipping.
  rig.host().sf_values.erase("Skip Free Pages");
  rig.MakeImage(2, 0x22u);
  const std::vector<u8> image = rig.host().image;
  rig.host().fail_reports.clear();
  rig.Up();
  EraseAndBlankCheck(rig);
  w = rig.QWindow();
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_GT(rig.board.Fpga().stats.loads, 0u);
  EXPECT_TRUE(rig.host().fail_reports.empty());
  for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(rig.HoldsImage(d, {}, image)) << d;
  rig.Down();
  EXPECT_EQ(rig.host().LiveAllocations(), 0u);

  // The third: free-page skipping again, on the state machine, with the second image.
  FpRig sm(kFpF116);
  sm.Set("Skip Free Pages", 1);
  sm.MakeImage(2, 0x33u);
  std::fill(sm.host().image.begin(), sm.host().image.begin() + FpRig::kPageBytes, (u8)0xFF);
  const std::vector<u8> third = sm.host().image;
  sm.Up();
  EraseAndBlankCheck(sm);
  w = sm.QWindow();
  ASSERT_EQ(sm.e->Program(w), OP_PASS);
  ASSERT_EQ(sm.e->Verify(w), OP_PASS);
  EXPECT_TRUE(sm.host().fail_reports.empty());
  for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(sm.HoldsImage(d, {}, third)) << d;
  EXPECT_EQ(sm.board.Dut(0).Stats().page_programs, 2u * 64u - 1u);
}
}  // namespace
