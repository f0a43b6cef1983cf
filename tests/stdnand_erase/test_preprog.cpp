// Pre-programmed blocks: selection, the image-end boundary, stop, the closing
// status check and the sector-group geometry.
#include <string>

#include "EraseRig.h"

namespace {
// A five-block image; job parameter 18 gives its size in bytes.
void FiveBlockImage(OpsRig& rig, std::vector<OpsPreProg> blocks) {
  rig.UseOpsScheme();
  g_ops_scheme.preprog = std::move(blocks);
  rig.MakeImage(5);
  rig.host().params[18] = std::to_string(5 * OpsRig::kBlockBytes);
}

TEST(PreProg, ImageBlockTheHostDidNotSelectIsLeftOut) {
  OpsRig rig;
  FiveBlockImage(rig, {{2, {10, 10, 10, 10}}, {6, {11, 11, 11, 11}}});
  rig.host().SetBlockSelected(1, 2, false);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_TRUE(rig.host().image_calls.empty());
  EXPECT_TRUE(rig.host().block_enable_sets.empty());
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.dut(d).IsBlockErased(10));
    EXPECT_TRUE(rig.dut(d).IsBlockErased(2));
    EXPECT_EQ(rig.Programs(d), 64u + 4u * 64u);  // block 6 from 0xFF bytes, then the window
  }
}

// Block 4 ends exactly at the image end and holds image data; block 5 begins there.
TEST(PreProg, SectorEndingAtTheImageEndIsInsideTheImage) {
  OpsRig rig;
  FiveBlockImage(rig, {{4, {20, 20, 20, 20}}, {5, {21, 21, 21, 21}}});
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  ASSERT_EQ(rig.host().image_calls.size(), 1u);
  EXPECT_EQ(rig.host().image_calls[0].offset, 4u * OpsRig::kBlockBytes);
  EXPECT_EQ(rig.host().image_calls[0].length, OpsRig::kBlockBytes);
  ASSERT_EQ(rig.host().block_enable_sets.size(), 1u);
  EXPECT_EQ(rig.host().block_enable_sets[0].kind, 1u);
  EXPECT_EQ(rig.host().block_enable_sets[0].block, 4u);
  EXPECT_FALSE(rig.host().block_enable_sets[0].on);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.BlockHolds(d, 20, 4)) << "dut " << d;
    EXPECT_TRUE(rig.dut(d).IsBlockErased(21));
    EXPECT_TRUE(rig.dut(d).IsBlockErased(4));
    EXPECT_EQ(rig.Programs(d), 2u * 64u + 4u * 64u);
  }
}

TEST(PreProg, StopRequestEndsThePassAndTheProgram) {
  OpsRig rig;
  FiveBlockImage(rig, {{2, {10, 10, 10, 10}}, {6, {11, 11, 11, 11}}});
  rig.Up();
  rig.host().ClearRecords();
  rig.host().sys_evt_answers = {0, 1};
  ImagePageInfo w = rig.Window(0, 5);
  EXPECT_EQ(rig.e->Program(w), OP_STOPPED);
  EXPECT_EQ(rig.host().sys_evt_calls, 2u);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.BlockHolds(d, 10, 2));
    EXPECT_EQ(rig.Programs(d), 64u);
  }
  EXPECT_EQ(rig.e->m_FirstOpFlags & 1, 1);
  EXPECT_FALSE(rig.host().BlockSelected(1, 2));
}

// The last page of the last block fails its program without changing a bit
// (it is all ones): only the closing status check sees it.
TEST(PreProg, ClosingStatusFailureFailsTheProgram) {
  OpsRig rig;
  FiveBlockImage(rig, {{2, {10, 10, 10, 10}}, {6, {11, 11, 11, 11}}});
  rig.dut(0).InjectProgramFail(11, 63);
  rig.host().report_false_always = true;
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  EXPECT_EQ(rig.e->Program(w), OP_PROGRAM_FAIL);
  EXPECT_TRUE(rig.Reports(AlgorithmTypes::VERIFY).empty());
  const auto reports = rig.Reports(AlgorithmTypes::PROGRAM);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x1u);
  EXPECT_EQ(reports[0].address, 0u);
  EXPECT_EQ(rig.Programs(1), 2u * 64u);
  EXPECT_EQ(rig.e->m_FirstOpFlags & 1, 1);
}

// Sector groups (high start word, low start word, words per sector, sectors):
// sectors 0..2 from word 0, sectors 3.. from the start of image block 5.
alignas(4) u32 g_groups[] = {0, 0, 67584, 3, 0, 5 * 67584, 67584, 1021, 0, 0, 0, 0};

TEST(PreProg, SectorGroupsGiveTheImagePlace) {
  OpsRig rig;
  FiveBlockImage(rig, {{2, {10, 10, 10, 10}}, {3, {11, 11, 11, 11}}});
  rig.MakeImage(7);
  rig.host().params[18] = std::to_string(7 * OpsRig::kBlockBytes);
  rig.Create(StdNand::CreateObj(&_parms, _pins, reinterpret_cast<DEVSECTORGROUPS*>(g_groups), &alg_params, nullptr,
                                nullptr, nullptr, AlgorithmTypes::ALGO_TYPE_STDNAND, 0, 0, 0, 0, 0, false));
  ASSERT_EQ(rig.e->m_devsectors_p, nullptr);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  ASSERT_EQ(rig.host().image_calls.size(), 2u);
  EXPECT_EQ(rig.host().image_calls[0].offset, 2u * OpsRig::kBlockBytes);
  EXPECT_EQ(rig.host().image_calls[1].offset, 5u * OpsRig::kBlockBytes);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.BlockHolds(d, 10, 2)) << "dut " << d;
    EXPECT_TRUE(rig.BlockHolds(d, 11, 5)) << "dut " << d;
  }
}
}  // namespace
