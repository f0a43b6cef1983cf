// HiFFS map-sector scheme (0xd6).
#include <gtest/gtest.h>

#include <map>

#include "BBMgr_TD_HIFFS.h"
#include "HiffsSector.h"
#include "Kit11.h"

using namespace kit11;

namespace {

std::vector<u8> Sector(SchemeKit& kit, int s, int which) {
  auto* h = kit.As<BBMgr_TD_HIFFS>();
  const u8* p = which == 1 ? h->m_Map_Sector_1[s] : h->m_Map_Sector_2[s];
  return std::vector<u8>(p, p + 512);
}

// Entry i of the sector describes physical block 1002 + i. In the second case entry 21 marks 1023
// as bad, so logical 5 goes to 1022 and entry 20 holds 5. Entries are little-endian: 300 is 0x12C
// and appears as 2C 01 00 00. The map blocks take the two lowest good reserved blocks, while
// replacements are handed out from the top down, skipping bad ones.
TEST(HiFFS, SectorsAndReplacements) {
  const std::vector<u8> kMap = {0xFC, 0xFF, 0xFF, 0x00}, kBad = {0xF9, 0xFF, 0xFF, 0x00};
  struct Case {
    const char* name;
    std::vector<u32> bad;
    u32 map1, map2;
    std::map<u32, std::vector<u8>> entries;
    std::vector<std::pair<u32, u32>> translate;
  };
  const std::vector<Case> cases = {
      {"none", {}, 1003, 1002, {{0, kMap}, {1, kMap}}, {{5, 5}}},
      {"5 and 1023", {5, 1023}, 1003, 1002, {{0, kMap}, {1, kMap}, {21, kBad}, {20, {5, 0, 0, 0}}}, {{5, 1022}}},
      {"1002 and 7", {7, 1002}, 1004, 1003, {{0, kBad}, {1, kMap}, {2, kMap}, {21, {7, 0, 0, 0}}}, {{7, 1023}}},
      {"a run at the top", {300, 600, 1021, 1022, 1023}, 1003, 1002,
       {{0, kMap}, {1, kMap}, {19, kBad}, {20, kBad}, {21, kBad}, {18, {0x2C, 1, 0, 0}}, {17, {0x58, 2, 0, 0}}},
       {{300, 1020}, {600, 1019}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(SchemeKit::DeviceGeometry());
    ASSERT_TRUE(kit.Build(0xd6));
    // Sockets 0 and 2 share the bad list and 1 and 3 have none, so a table leaking from one socket
    // to another would show up.
    ASSERT_EQ(kit.PowerUp({{c.bad, {}, c.bad, {}}}), 0);
    for (int s : {0, 2}) {
      std::vector<u8> want = ExpectedSector(1, 22, c.entries);
      EXPECT_EQ(Sector(kit, s, 2), want);
      // The two sectors differ only in the sequence number at byte 4, 0 against 1, and in the word
      // at 508, which follows it like a sum and is therefore one lower.
      want[4] = 0;
      le32_put(&want[508], le32_get(&want[508]) - 1);
      EXPECT_EQ(Sector(kit, s, 1), want);
      // Logical 1003 carries sequence 0 and logical 1002 sequence 1. With 1002 bad both move up by
      // one, to 1004 and 1003.
      EXPECT_EQ(kit.Translate(1003)[s], c.map1);
      EXPECT_EQ(kit.Translate(1002)[s], c.map2);
      for (auto& t : c.translate) EXPECT_EQ(kit.Translate(t.first)[s], t.second);
    }
    EXPECT_EQ(Sector(kit, 1, 2), ExpectedSector(1, 22, {{0, kMap}, {1, kMap}}));
  }
}

TEST(HiFFS, InitializeSelectsTheMapBlocks) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  ASSERT_TRUE(kit.Build(0xd6));
  EXPECT_TRUE(Logged(kit, "The two sectors(#1003, #1002) of sector table are reserved as 'BBM map blocks' and there "
                          "should be empty in your data file\n"));
  // The map blocks selected, the image blocks after them in the reserved area not.
  ASSERT_EQ(kit.host.block_enable_sets.size(), 2u + 20u);
  EXPECT_EQ(kit.host.block_enable_sets[0].block, 1003u);
  EXPECT_EQ(kit.host.block_enable_sets[1].block, 1002u);
  EXPECT_TRUE(kit.host.block_enable_sets[1].on);
  for (u32 i = 2; i < 22; ++i) {
    EXPECT_EQ(kit.host.block_enable_sets[i].block, 1002u + i);
    EXPECT_FALSE(kit.host.block_enable_sets[i].on);
  }
}

// The map sector goes into page 0 of the map blocks; the rest of that page is 0xFF.
TEST(HiFFS, MapPagesInTheWalk) {
  SchemeKit kit(Mid16());
  ASSERT_TRUE(kit.Build(0xd6));
  ASSERT_EQ(kit.PowerUp({{{}, {255}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  EXPECT_EQ(l.Phys(0, 235), 235u);
  EXPECT_EQ(l.Phys(0, 234), 234u);
  EXPECT_EQ(l.Phys(1, 100), 100u);
  // The mode array is indexed by page, four to a block, so this is page 0 of block 235.
  EXPECT_EQ(l.mode[235 * 4], 1u);
  EXPECT_TRUE(l.Page(0, 235, 1).FromImage());
  std::vector<u8> page = kit.Bytes(l.Page(1, 235, 0));
  ASSERT_EQ(page.size(), 528u);
  EXPECT_EQ(std::vector<u8>(page.begin(), page.begin() + 512), Sector(kit, 1, 1));
  for (u32 i = 512; i < 528; ++i) EXPECT_EQ(page[i], 0xFF);
  EXPECT_EQ(page[4], 0u);  // sequence number 0, no byte swapping
  EXPECT_EQ(kit.Bytes(l.Page(1, 234, 0))[4], 1u);
}

// The reserved area is the allowance plus the two map blocks. An allowance of 118 therefore needs
// 120 entries, the most the sector takes, and 119 already needs 121.
TEST(HiFFS, AllowanceLimit) {
  for (u32 allowance : {118u, 119u, 121u}) {
    BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
    p.max_bad_blocks = allowance;
    SchemeKit kit(p);
    std::string msg;
    const u32 code = SchemeKit::RaiseCode([&] { kit.Build(0xd6); }, &msg);
    if (allowance == 118) {
      EXPECT_EQ(code, 0u);
      continue;
    }
    // 119 would put the top reserved blocks' entries on the sector's zero bytes.
    EXPECT_EQ(code, 553u) << allowance;
    EXPECT_EQ(msg, "Too many bad block allowed");
    EXPECT_TRUE(Logged(kit, "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #" +
                                std::to_string(allowance) + "\n"));
    // The refusal comes before any block has been selected or deselected, so a rejected setup
    // leaves the host's block selection untouched.
    EXPECT_TRUE(kit.host.block_enable_sets.empty());
  }
}

}  // namespace
