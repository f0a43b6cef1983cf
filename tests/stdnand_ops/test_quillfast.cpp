// The Quillfast path: program and verify from the page RAM the loader fills from
// the host's image stream.
#include "OpsRig.h"

namespace {
class QfPaths : public ::testing::TestWithParam<OpsPath> {};

// Walks the recorded stream calls newest first, so the result is the position of the latest mode 2
// call. All ones means that no such call was made, which can't be mistaken for position 0.
u64 StreamReported(OpsRig& rig) {
  for (auto it = rig.host().stream_calls.rbegin(); it != rig.host().stream_calls.rend(); ++it)
    if (it->mode == 2) return it->position;
  return ~0ull;
}
size_t StreamCalls(OpsRig& rig, u32 mode) {
  size_t n = 0;
  for (const auto& c : rig.host().stream_calls) n += c.mode == mode;
  return n;
}

TEST_P(QfPaths, ProgramAndVerifyThroughTheLoaderAcrossWrapsAndASeek) {
  OpsRig rig(GetParam());
  // The devices skip different blocks, so one logical block lands in different physical ones: with
  // {1, 2} bad, logical block 1 goes to block 3 on device 2 but stays at block 1 on device 0.
  const std::vector<u32> bad[4] = {{}, {3}, {1, 2}, {}};
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) rig.Mark(d, b);
  rig.MakeImage(5);
  rig.Up();
  // All ones marks that nothing has been streamed yet.
  EXPECT_EQ(rig.e->m_QFStreamPos, ~0ull);
  ImagePageInfo w = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b = 0; b < 5; ++b)
      EXPECT_TRUE(rig.BlockHolds(d, OpsRig::SkipPhys(b, bad[d]), b)) << "dut " << d << " block " << b;
  SimFpga& f = rig.board.Fpga();
  // One state machine run programs a page on all four devices, so the count is pages, 5 * 64 =
  // 320, not pages times devices.
  EXPECT_EQ(f.stats.sm_programs, 5u * 64u);
  // The loader moved the window after the first 0x2000 bytes; no seek was needed.
  EXPECT_EQ(f.stats.bytes_loaded, 5u * OpsRig::kBlockBytes - 0x2000u);
  EXPECT_EQ(StreamCalls(rig, 3), 0u);
  EXPECT_EQ(StreamReported(rig), 5u * OpsRig::kBlockBytes - 0x2000u);
  // The position kept is the start of the window just streamed, not the point the stream has
  // reached.
  EXPECT_EQ(rig.e->m_QFStreamPos, 0u);

  ASSERT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_EQ(f.stats.sm_compares, 5u * 64u);
  // The program left the stream at the image's end, so verifying the same window has to go back
  // once.
  EXPECT_EQ(StreamCalls(rig, 3), 1u);

  // A window from block 2 starts with a seek to its offset.
  ImagePageInfo tail = rig.Window(2, 3);
  tail.image_offs64 = 2ull * OpsRig::kBlockBytes;
  ASSERT_EQ(rig.e->Verify(tail), OP_PASS);
  EXPECT_EQ(rig.host().stream_calls.back().mode, 2u);
  EXPECT_EQ(rig.e->m_QFStreamPos, 2ull * OpsRig::kBlockBytes);
  // The counter runs on from the first verify: five blocks, then three.
  EXPECT_EQ(f.stats.sm_compares, 8u * 64u);
  EXPECT_TRUE(rig.host().fail_reports.empty());
  EXPECT_TRUE(rig.host().raises.empty());
}

TEST_P(QfPaths, FirstPassGoesOnAfterAFalseAnswerALaterPassStops) {
  OpsRig rig(GetParam());
  rig.MakeImage(4);
  // Only device 1 fails, at block 0 page 5; the report's address is block << 12 | page, here 5.
  rig.dut(1).InjectProgramFail(0, 5);
  rig.host().report_false_always = true;
  rig.Up();
  ImagePageInfo w = rig.Window(0, 4);
  EXPECT_EQ(rig.e->Program(w), OP_PASS);
  auto reports = rig.Reports(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x22u);
  EXPECT_EQ(reports[0].address, 5u);
  // The other three devices must still receive every block after the refused report.
  for (unsigned d : {0u, 2u, 3u})
    for (u32 b = 0; b < 4; ++b) EXPECT_TRUE(rig.BlockHolds(d, b, b));

  // The verify of the same window is no first pass: it stops at the report.
  rig.dut(2).InjectReadBitFlip(1, 7, 3, 0x0100);
  EXPECT_EQ(rig.e->Verify(w), OP_VERIFY_FAIL);
  reports = rig.Reports(AlgorithmTypes::VERIFY);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x4u);
  EXPECT_EQ(reports[0].address, 1u << 12 | 7u);
  // Block 0 takes 64 compares and block 1 nine, pages 0 to 8: the compare of page 8 has already
  // run when the failure of page 7 ends the pass.
  EXPECT_EQ(rig.board.Fpga().stats.sm_compares, 64u + 9u);
}

TEST_P(QfPaths, FirstPassStreamsTheBlocksPastTheProgramCount) {
  OpsRig rig(GetParam());
  rig.UseOpsScheme();
  g_ops_scheme.prog_blocks = 2;
  rig.MakeImage(4);
  // The blocks past the program count are erased in the image.
  std::fill(rig.ImagePage(2, 0), rig.ImagePage(2, 0) + 2 * OpsRig::kBlockBytes, (u8)0xFF);
  // Copied before the run, so the last check can tell whether streaming wrote into the host's
  // image.
  const std::vector<u8> image = rig.host().image;
  rig.Up();
  ImagePageInfo w = rig.Window(0, 4);
  // The image's last page is all 0xFF, so zeros here make sure the final compare passes only if
  // that page was really copied in.
  std::fill(w.beg_data_p, w.beg_data_p + OpsRig::kPageBytes, (u8)0x00);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_TRUE(rig.debug().Contains("StdNand::Program_QF() blk 2 to 3 - Calc CRC\n"));
  EXPECT_EQ(rig.board.Fpga().stats.sm_programs, 2u * 64u);
  // The stream position covers all four blocks although only two were programmed.
  EXPECT_EQ(StreamReported(rig), 4u * OpsRig::kBlockBytes - 0x2000u);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.dut(d).IsBlockErased(2));
    EXPECT_TRUE(rig.dut(d).IsBlockErased(3));
  }
  // Each streamed page passed through the start of the window memory; the image stays as it was.
  EXPECT_TRUE(std::equal(image.begin() + (4 * OpsRig::kBlockBytes - OpsRig::kPageBytes), image.end(), w.beg_data_p));
  EXPECT_TRUE(rig.host().image == image);
}

TEST_P(QfPaths, StopBeforeTheFirstBlockStillStreamsAFirstPass) {
  OpsRig rig(GetParam());
  rig.MakeImage(3);
  rig.Up();
  // The host's first answer asks for a stop, before any page is programmed.
  rig.host().sys_evt_answers = {1};
  ImagePageInfo w = rig.Window(0, 3);
  EXPECT_EQ(rig.e->Program(w), OP_STOPPED);
  EXPECT_EQ(rig.board.Fpga().stats.sm_programs, 0u);
  EXPECT_TRUE(rig.debug().Contains("StdNand::Program_QF() blk 0 to 2 - Calc CRC\n"));
  EXPECT_EQ(StreamReported(rig), 3u * OpsRig::kBlockBytes - 0x2000u);
  // A stop is no device failure, so all four sockets stay enabled.
  EXPECT_EQ(rig.EnabledDuts(), 0xF);
}

INSTANTIATE_TEST_SUITE_P(Paths, QfPaths, ::testing::Values(kQfF117Path, kQfF112Path), PathName);

TEST(Quillfast, RefusedSeekAndWrongStreamStateAreRaised) {
  {
    OpsRig rig(kQfF117Path);
    rig.MakeImage(2);
    rig.Up();
    rig.host().stream_seek_refused = true;
    ImagePageInfo w = rig.Window(1, 1);
    // A window that starts one block into the image needs a seek, which the host refuses here; the
    // raise comes before any page is programmed.
    w.image_offs64 = OpsRig::kBlockBytes;
    SimHost::Raise r = rig.RaiseOf([&] { rig.e->Program(w); });
    EXPECT_EQ(r.code, (u32)EXC_QF_SEEK);
    EXPECT_EQ(rig.board.Fpga().stats.sm_programs, 0u);
  }
  {
    OpsRig rig(kQfF117Path);
    rig.MakeImage(1);
    rig.Up();
    rig.host().stream_state = 0;
    ImagePageInfo w = rig.Window(0, 1);
    SimHost::Raise r = rig.RaiseOf([&] { rig.e->Verify(w); });
    EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
    EXPECT_FALSE(r.has_message);
  }
}

TEST(Quillfast, PageDataAwayFromTheImagePositionIsRefused) {
  OpsRig rig(kQfF117Path);
  rig.UseOpsScheme();
  // Page 3 is given the data of page 4, while the loader takes pages strictly in image order, so
  // the two pointers part at page 3.
  g_ops_scheme.page_data = [](OpsScheme& self, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* p[4],
                              ImagePageInfo& req) {
    self.BasePageData(block, page == 3 ? 4 : page, mode, p, req);
  };
  rig.MakeImage(1);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->Program(w); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message, "buf_p != data_pp[0]");
  // Pages 0 to 2 were programmed before the mismatch was raised.
  EXPECT_EQ(rig.board.Fpga().stats.sm_programs, 3u);
}

TEST(Quillfast, ExcludedByFreePageSkipping) {
  OpsRig rig(kQfF117Path);
  rig.Set("Skip Free Pages", 1);
  rig.MakeImage(1);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  // The state machine still programs all 64 pages; only the host's stream goes unused.
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_TRUE(rig.host().stream_calls.empty());
  EXPECT_EQ(rig.board.Fpga().stats.sm_programs, 64u);
}
}  // namespace
