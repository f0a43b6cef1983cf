// Multi bad-block scheme partitions: the three branches, their failures, the
// settings and the per-socket withholding of unplaced pages.
#include <gtest/gtest.h>

#include "BBMgr_MBBS_MPF.h"
#include "Kit7.h"

using namespace s7;

namespace {

bool Logged(const SchemeKit& kit, const std::string& line) {
  for (const std::string& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(Mbbs, ThreeBranchesByDefault) {
  SchemeKit kit(Small());
  SetMbbs(kit, {{0, 8, 8}, {8, 8, 8}, {16, 10, 12}, {28, 30, 36}});
  BBMgr_MBBS_MPF* m = static_cast<BBMgr_MBBS_MPF*>(kit.Build(0xf3));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_dwBBSPartition[0], 0u);
  EXPECT_EQ(m->m_dwBBSPartition[1], 1u);
  EXPECT_EQ(m->m_dwPartEnd[3], 63u);
  EXPECT_TRUE(m->BBMDisturbBlankCheck());
  kit.PowerUp({{{2, 5, 9, 17}, {}, {}, {}}});
  const u32 want[] = {0, 1, kEmpty, 3, 4, kEmpty, 6, 7, kEmpty, kEmpty, 10, 11, 12, 13, 14, 15, 16, 18, 19};
  for (u32 k = 0; k < sizeof want / 4; ++k) EXPECT_EQ(kit.Translate(k)[0], want[k]) << k;
  for (u32 k = 0; k < 16; ++k) EXPECT_EQ(kit.Translate(k)[1], k) << k;
  EXPECT_TRUE(kit.host.fail_reports.empty());
  // Pages of a block left out on a socket are withheld there only.
  KitLayout l = kit.Walk();
  EXPECT_EQ(l.mode[2 * 4], BadBlockMgr::DATA_MODE_PER_SOCKET);
  EXPECT_FALSE(l.Page(0, 2, 0).present);
  for (int s = 1; s < 4; ++s) EXPECT_EQ(l.Page(s, 2, 0).image_offset, (s64)(2 * 4) * kit.PageBytes());
  EXPECT_EQ(l.mode[3 * 4], BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_FALSE(l.Walked(26));  // reserve of slot 2
}

TEST(Mbbs, BranchFailuresEndTheirBranch) {
  SchemeKit kit(Small());
  kit.Set("ALG_MBBS: BBS 0 partition", 1);
  kit.Set("ALG_MBBS: BBS 1 partition", 3);
  SetMbbs(kit, {{4, 4, 4}, {8, 4, 4}, {12, 4, 4}, {16, 4, 4}, {20, 40, 44}});
  ASSERT_NE(kit.Build(0xf3), nullptr);
  // Socket 0: slot 0 all bad; socket 1: slot 2 without a good pair.
  kit.PowerUp({{{4, 5, 6, 7}, {12, 15}, {}, {}}});
  EXPECT_TRUE(Logged(kit, "Not enough blocks in partition 0 on SKT 4 \n"));
  EXPECT_TRUE(Logged(kit, "Not enough blocks in partition 2 on SKT 3 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 2u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 1u);
  EXPECT_EQ(kit.host.fail_reports[1].mask, 2u);
  EXPECT_EQ(kit.Translate(9)[0], kEmpty);   // later branch-1 slot left unmapped
  EXPECT_EQ(kit.Translate(13)[0], 13u);     // branch 2 still mapped
  EXPECT_EQ(kit.Translate(17)[1], kEmpty);  // later branch-2 slot left unmapped
  EXPECT_EQ(kit.Translate(9)[1], 9u);
  EXPECT_EQ(kit.Translate(20)[0], 20u);     // branch 3 still mapped
}

TEST(Mbbs, BoundariesCrossedAndOddPairs) {
  SchemeKit kit(Small());
  kit.Set("ALG_MBBS: BBS 0 partition", 1);
  kit.Set("ALG_MBBS: BBS 1 partition", 0);
  SetMbbs(kit, {{0, 4, 4}, {4, 5, 7}, {12, 40, 48}});
  ASSERT_NE(kit.Build(0xf3), nullptr);
  kit.PowerUp({{{5}, {}, {}, {}}});
  // Slot 1 is mapped by branch 1 and then again by branch 3 (skipping).
  EXPECT_EQ(kit.Translate(4)[0], 4u);
  EXPECT_EQ(kit.Translate(5)[0], 6u);
  EXPECT_EQ(kit.Translate(0)[0], 0u);

  SchemeKit odd(Small());
  SetMbbs(odd, {{0, 4, 4}, {4, 3, 3}, {7, 40, 57}});
  ASSERT_NE(odd.Build(0xf3), nullptr);
  odd.PowerUp();
  EXPECT_EQ(odd.Translate(4)[2], 4u);
  EXPECT_EQ(odd.Translate(5)[2], 5u);
  EXPECT_EQ(odd.Translate(6)[2], kEmpty);  // no partner inside the slot
  EXPECT_EQ(odd.Translate(7)[2], 7u);      // the next slot's first block is its own
}

TEST(Mbbs, SettingsAndErrors) {
  // A slot without Length is empty; a used slot behind it overlaps.
  SchemeKit kit(Small());
  SetMbbs(kit, {{0, 4, 4}, {4, 4, 4}, {8, 4, 4}, {12, 4, 4}, {16, 4, 4}});
  kit.Unset("ALG_MBBS: Partition 3 Length");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xf3); }, &msg), 553u);
  EXPECT_EQ(msg, "Partition overlap.");
  bool size_asked = false;
  for (const std::string& q : kit.host.sf_queries) size_asked |= q == "ALG_MBBS: Partition 3 Size";
  EXPECT_FALSE(size_asked);

  struct Case {
    std::vector<Slot> slots;
    std::string message;
  };
  const Case cases[] = {
      {{{0, 5, 4}}, "Partition size too small for data."},
      {{{0, 4, 4}, {4, 4, 4}, {7, 4, 4}}, "Partition overlap."},
      {{{0, 4, 4}, {60, 4, 8}}, "Partition End Address exceeds device size."},
      {{{0, 4, 4}, {2, 2, 4}}, "Partition layout is invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SchemeKit k(Small());
    SetMbbs(k, c.slots);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { k.Build(0xf3); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
    k.Destroy();
    EXPECT_EQ(k.host.LiveAllocations(), 0u);
  }
}

TEST(Mbbs, SelectionTableAndOutsideBlocks) {
  SchemeKit kit(Small());
  SetMbbs(kit, {{2, 4, 6}, {8, 4, 4}, {12, 40, 48}});
  BadBlockMgr* m = kit.Build(0xf3);
  ASSERT_NE(m, nullptr);
  std::vector<std::pair<u32, bool>> want;
  OffDown(want, 63, 52);
  OffDown(want, 7, 6);
  OffDown(want, 1, 0);
  EXPECT_EQ(Selection(kit), want);
  EXPECT_TRUE(m->HasSpecialBBmark());
  EXPECT_EQ(Codes(m->GetSpecialBBmark()), Table(16, {{0, 2}, {5, 2}}));
  kit.PowerUp();
  EXPECT_EQ(kit.Translate(0)[3], kEmpty);
  kit.MakeImage();
  ImagePageInfo w = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4];
  m->PageDataGet(0, 0, mode, pages, w);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(pages[s], nullptr);
  kit.Destroy();
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
}
