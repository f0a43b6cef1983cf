// Erase of the whole device and of the scheme's blocks; blank check on the
// standard and state-machine paths.
#include "OpsRig.h"

namespace {
// Some data in a block of every socket (a word in every page).
void Dirty(OpsRig& rig, u32 block) {
  const u16 w = 0x1234;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 p = 0; p < OpsRig::kPages; ++p) rig.dut(d).ProgramRaw(block, p, 7, &w, 1);
}

struct FullEraseCase {
  const char* name;
  u32 handling;  // "Bad block handling type"
  bool bad_block_kept;
};
void PrintTo(const FullEraseCase& c, std::ostream* os) { *os << c.name; }

class FullErase : public ::testing::TestWithParam<FullEraseCase> {};

TEST_P(FullErase, ErasesEveryBlockOfTheDeviceButTheDeselected) {
  OpsRig rig;
  rig.Set("Bad block handling type", GetParam().handling);
  rig.Mark(1, 5);
  rig.Up();
  for (u32 b : {0u, 2u, 5u, 6u, 1003u, 1010u, 1023u}) Dirty(rig, b);
  // Selection counts below the program count only (1004 with the skip scheme).
  const u32 nprog = rig.e->m_bb_mgr_p->NumBlocksProgGet();
  rig.host().SetBlockSelected(0, 2, false);
  rig.host().SetBlockSelected(0, 1010, false);
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    for (u32 b = 0; b < 1024; ++b) {
      const bool kept = b == 2 || (b == 1010 && b < nprog) || (GetParam().bad_block_kept && d == 1 && b == 5);
      ASSERT_EQ(rig.dut(d).IsBlockErased(b), !kept) << "dut " << d << " block " << b;
    }
  }
  if (GetParam().bad_block_kept) {
    EXPECT_EQ(rig.dut(1).ReadWord(5, 0, 1024), 0x0000);
  }
  EXPECT_EQ(rig.EnabledDuts(), 0xF);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

// With a scheme the bad block is erased with its socket set aside; with "None"
// it is erased like any other.
const FullEraseCase kFullErase[] = {{"Skip", 1, true}, {"None", 0, false}};
INSTANTIATE_TEST_SUITE_P(Handling, FullErase, ::testing::ValuesIn(kFullErase),
                         [](const ::testing::TestParamInfo<FullEraseCase>& i) { return std::string(i.param.name); });

TEST(Erase, FailingBlockFailsThatSocketOnly) {
  OpsRig rig;
  rig.dut(3).InjectEraseFail(4);
  rig.Up();
  for (u32 b = 3; b < 6; ++b) Dirty(rig, b);
  rig.host().SetBlockDefault(0, false);
  for (u32 b = 3; b < 6; ++b) rig.host().SetBlockSelected(0, b, true);
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  const auto reports = rig.Reports(AlgorithmTypes::ERASE);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x8u);
  EXPECT_EQ(reports[0].address, 4u << 12);
  EXPECT_EQ(rig.EnabledDuts(), 0x7u);
  for (unsigned d = 0; d < 3; ++d)
    for (u32 b = 3; b < 6; ++b) EXPECT_TRUE(rig.dut(d).IsBlockErased(b));
  EXPECT_TRUE(rig.dut(3).IsBlockErased(3));
  EXPECT_FALSE(rig.dut(3).IsBlockErased(4));
  EXPECT_FALSE(rig.dut(3).IsBlockErased(5));  // out of the job after its failure
}

TEST(Erase, FailureAnsweredFalseEndsThePass) {
  OpsRig rig;
  rig.dut(0).InjectEraseFail(1);
  rig.host().report_false_always = true;
  rig.Up();
  Dirty(rig, 2);
  EXPECT_EQ(rig.e->Erase(), OP_ERASE_FAIL);
  EXPECT_EQ(rig.Reports(AlgorithmTypes::ERASE).size(), 1u);
  EXPECT_FALSE(rig.dut(2).IsBlockErased(2));
}

TEST(Erase, SchemeStyleEraseTakesTheSchemesBlocks) {
  OpsRig rig;
  rig.UseOpsScheme();
  g_ops_scheme.bbm_erase = true;
  rig.Mark(0, 2);
  rig.Up();
  for (u32 b = 0; b < 7; ++b) Dirty(rig, b);
  rig.host().SetBlockDefault(0, false);
  for (u32 b = 0; b < 4; ++b) rig.host().SetBlockSelected(0, b, true);
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  // Logical blocks 0..3 are physical 0, 1, 3, 4 on socket index 0.
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b = 0; b < 7; ++b) {
      const bool erased = d == 0 ? (b <= 4 && b != 2) : b <= 3;
      EXPECT_EQ(rig.dut(d).IsBlockErased(b), erased) << "dut " << d << " block " << b;
    }
  EXPECT_EQ(rig.dut(0).ReadWord(2, 0, 1024), 0x0000);
}

class BlankPaths : public ::testing::TestWithParam<OpsPath> {};

TEST_P(BlankPaths, ErasedDevicesPassAndOneWordPerSocketIsFound) {
  OpsRig rig(GetParam());
  rig.Set("Verify Level", 50);
  rig.Up();
  rig.host().SetBlockDefault(1, false);
  for (u32 b = 0; b < 3; ++b) rig.host().SetBlockSelected(1, b, true);
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  EXPECT_TRUE(rig.host().fail_reports.empty());

  struct Word { unsigned dut; u32 block, page, word; };
  const Word words[] = {{0, 0, 3, 17}, {1, 1, 0, 1055}, {2, 2, 31, 0}, {3, 0, 40, 9}};
  for (const Word& w : words) {
    const u16 v = 0xFFFE;
    rig.dut(w.dut).ProgramRaw(w.block, w.page, w.word, &v, 1);
  }
  rig.host().ClearRecords();
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  // The standard path names the word; the state machine the page, and it
  // checks the first 32 pages only.
  const bool sm = rig.Accelerated();
  std::vector<std::pair<u32, u32>> expected = {{0x1, sm ? 3u : 3u + 17u}};
  if (!sm) expected.push_back({0x8, 40u + 9u});
  expected.push_back({0x2, sm ? 1u << 12 : (1u << 12) + 1055u});
  expected.push_back({0x4, 2u << 12 | 31u});
  const auto reports = rig.Reports(AlgorithmTypes::BLANKCHECK);
  ASSERT_EQ(reports.size(), expected.size());
  for (size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].mask, expected[i].first) << i;
    EXPECT_EQ(reports[i].address, expected[i].second) << i;
    EXPECT_EQ(reports[i].value, 0xFFFFu);
  }
}

TEST_P(BlankPaths, FailureAnsweredFalseEndsThePass) {
  OpsRig rig(GetParam());
  rig.Up();
  rig.host().SetBlockDefault(1, false);
  for (u32 b = 0; b < 3; ++b) rig.host().SetBlockSelected(1, b, true);
  const u16 v = 0x0000;
  rig.dut(2).ProgramRaw(1, 0, 0, &v, 1);
  rig.dut(1).ProgramRaw(2, 0, 0, &v, 1);
  rig.host().report_false_always = true;
  EXPECT_EQ(rig.e->BlankCheck(), OP_BLANK_FAIL);
  EXPECT_EQ(rig.Reports(AlgorithmTypes::BLANKCHECK).size(), 1u);
}

TEST_P(BlankPaths, SchemeTakesSocketsOutBlockByBlock) {
  OpsRig rig(GetParam());
  rig.UseOpsScheme();
  g_ops_scheme.disturb = true;
  g_ops_scheme.page_data = [](OpsScheme& self, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* p[4],
                              ImagePageInfo& req) {
    EXPECT_EQ(page, 0u);
    EXPECT_EQ(req.beg_sector, block);
    if (block == 2) return self.BasePageData(block, page, mode, p, req);
    mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    p[0] = p[1] = p[2] = p[3] = nullptr;
    if (block == 0) p[1] = p[3] = req.beg_data_p;
  };
  rig.Up();
  rig.host().SetBlockDefault(1, false);
  for (u32 b = 0; b < 3; ++b) rig.host().SetBlockSelected(1, b, true);
  const u16 v = 0x0000;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b = 0; b < 3; ++b) rig.dut(d).ProgramRaw(b, 0, 5, &v, 1);
  const size_t live_before = rig.host().LiveAllocations();
  ASSERT_EQ(rig.e->BlankCheck(), OP_PASS);
  // Block 0 on sockets 1 and 3 only (the host then takes them out); block 1 on
  // none; block 2 on the other two, active again.
  const bool sm = rig.Accelerated();
  const auto reports = rig.Reports(AlgorithmTypes::BLANKCHECK);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].mask, 0xAu);
  EXPECT_EQ(reports[0].address, sm ? 0u : 5u);
  EXPECT_EQ(reports[1].mask, 0x5u);
  EXPECT_EQ(reports[1].address, sm ? 2u << 12 : (2u << 12) + 5u);
  EXPECT_EQ(rig.e->m_DisabledDuts, 0u);
  EXPECT_EQ(rig.host().LiveAllocations(), live_before);
}

INSTANTIATE_TEST_SUITE_P(Paths, BlankPaths, ::testing::Values(kStdPath, kSmF111Path, kSmF116Path), PathName);
}  // namespace
