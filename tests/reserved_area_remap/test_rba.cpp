// RBA remap-table schemes: replacements, maps, table copies and table pages.
#include <cstring>

#include "BchCodes.h"
#include "Kit10b.h"

using namespace s10b;

namespace {

// An x8 device with a limit of 40 bad blocks, set here because Build is given this geometry.
BadBlockMgr::BB_SCHEME_PARAMS Lge(u32 blocks, u32 pages = 2) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Large(8, blocks, pages);
  p.max_bad_blocks = 40;
  return p;
}

// Turns words into table bytes, high byte first.
std::vector<u8> Be32s(std::initializer_list<u32> v) {
  std::vector<u8> r;
  for (u32 x : v)
    for (int b = 3; b >= 0; --b) r.push_back((u8)(x >> (8 * b)));
  return r;
}

// The spare area a RBALGE25 table page must carry for its main area.
std::vector<u8> LgeSpare(const std::vector<u8>& page) {
  std::vector<u8> spare(64, 0xFF);
  // Each code covers 521 bytes: 512 main bytes and the nine 0xFF spare bytes before it. It is
  // written from byte 9 of its 16-byte spare group.
  for (u32 i = 0; i < 4; ++i) {
    u8 msg[521];
    std::memcpy(msg, page.data() + 512 * i, 512);
    std::memset(msg + 512, 0xFF, 9);
    ecc::BBMgrRBALGE25::nand_calculate_ecc_BRCM(msg, spare.data() + 16 * i + 9);
  }
  return spare;
}

struct LgeJob {
  SchemeKit kit;
  KitLayout l;
  explicit LgeJob(u32 blocks = 2048, u32 pages = 2) : kit(Lge(blocks, pages)) {}
  int Run(u32 id, const SocketBlocks& bad) {
    kit.Build(id);
    const int r = kit.PowerUp(bad);
    l = kit.Walk();
    return r;
  }
  // Takes the logical block number of the image, not the physical one; the table is on page 0.
  std::vector<u8> Table(int s, u32 block) { return l.Page(s, block, 0).own; }
};

}  // namespace

// The table holds a tag, the number of bad blocks, the next block to try as a replacement, and
// then the pairs. With 5 and 2047 bad, the count is 2, block 5 goes to 2046 because 2047 is passed
// over, and the next candidate is 2045. Block 2047 is counted but has no pair.
TEST(RbaLge25, TableAndMap) {
  struct Case {
    std::vector<u32> bad;
    std::vector<u8> table;  // main bytes from 0; zeros follow
    std::vector<std::pair<u32, u32>> moved;
  } cases[] = {
      {{}, Be32s({0x8192A5A7, 0, 2047}), {}},
      {{5, 2047}, Be32s({0x8192A5A7, 2, 2045, 5, 2046}), {{5, 2046}}},
      {{10, 20}, Be32s({0x8192A5A7, 2, 2045, 10, 2047, 20, 2046}), {{10, 2047}, {20, 2046}}},
      // A bad first table block takes a replacement but is not counted; copy 1 moves up.
      {{1976}, Be32s({0x8192A5A7, 0, 2046, 1976, 2047}), {{1976, 1977}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.size());
    LgeJob j;
    EXPECT_EQ(j.Run(0x113, {{c.bad, {}, {}, {}}}), 0);
    EXPECT_EQ(j.l.count, 1978u);
    std::vector<u8> t = j.Table(0, 1976);
    std::vector<u8> want(2048, 0);
    std::memcpy(want.data(), c.table.data(), c.table.size());
    EXPECT_EQ(Slice(t, 0, 2048), want);
    EXPECT_EQ(Slice(t, 2048, 64), LgeSpare(t));
    // Both copies must match byte for byte, spare included.
    EXPECT_EQ(j.Table(0, 1977), t);
    for (u32 b = 0; b < 1976; ++b) {
      u32 want_b = b;
      for (auto& m : c.moved)
        if (m.first == b) want_b = m.second;
      ASSERT_EQ(j.l.Phys(0, b), want_b) << b;
    }
    bool first_bad = !c.bad.empty() && c.bad[0] == 1976;
    // The first table block stays at 1976 or moves to 1977 when that is bad; the second copy sits
    // at 1983 in either case.
    EXPECT_EQ(j.l.Phys(0, 1976), first_bad ? 1977u : 1976u);
    EXPECT_EQ(j.l.Phys(0, 1977), 1983u);
    EXPECT_EQ(j.l.Phys(1, 1977), 1983u);
  }
}

// The page after a table is filled with zeros and still carries matching codes. Its mode is 0
// while the table page has 1; the mode list is indexed by block * 2 + page.
TEST(RbaLge25, FillPageAndSelection) {
  LgeJob j;
  j.Run(0x113, {});
  const KitPage& fill = j.l.Page(2, 1977, 1);
  ASSERT_TRUE(fill.present && !fill.FromImage());
  EXPECT_EQ(Slice(fill.own, 0, 2048), std::vector<u8>(2048, 0));
  EXPECT_EQ(Slice(fill.own, 2048, 64), LgeSpare(fill.own));
  EXPECT_EQ(j.l.mode[1977 * 2 + 1], 0);
  EXPECT_EQ(j.l.mode[1977 * 2 + 0], 1);
  EXPECT_TRUE(j.l.Page(0, 1975, 1).FromImage());
  // Everything from the first table block deselected, then both table blocks selected.
  const auto& calls = j.kit.host.block_enable_sets;
  // Blocks 1976 to 2047 give 72 calls, and two more select the table blocks again. The order
  // matters, since the later calls must win. The ASSERT keeps the indexing below within the list.
  ASSERT_GE(calls.size(), 74u);
  EXPECT_EQ(calls[0].block, 1976u);
  EXPECT_FALSE(calls[0].on);
  EXPECT_EQ(calls[71].block, 2047u);
  EXPECT_EQ(calls[72].block, 1976u);
  EXPECT_TRUE(calls[72].on);
  EXPECT_EQ(calls[73].block, 1977u);
  EXPECT_TRUE(calls[73].on);
}

// With 1976 holding the first copy and 1977 to 1983 all bad, no place is left for the second, so
// the power-up raises an error.
TEST(RbaLge25, NoGoodBlockForTheSecondCopy) {
  SchemeKit kit(Lge(2048));
  kit.Build(0x113);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp({{{}, {1977, 1978, 1979, 1980, 1981, 1982, 1983}, {}, {}}}); }, &msg),
            553u);
  EXPECT_EQ(msg, ".");
}

// Two separate checks notice a bad block 0, each with its own message and fail report. Socket
// index 0 is called Skt4 and DUT4 in the texts.
TEST(RbaLge25, BadBlockZeroReportedTwice) {
  SchemeKit kit(Lge(2048));
  kit.Build(0x113);
  kit.PowerUp({{{0}, {}, {}, {}}});
  EXPECT_TRUE(Logged(kit, "Block 0 is bad on Skt4"));
  EXPECT_TRUE(Logged(kit, "0 block is bad block on DUT4 \n"));
  EXPECT_EQ(kit.host.fail_reports.size(), 2u);
}

// Geometry is refused in Build, before any power-up. The same 2048 blocks that suit 0x113 are too
// few for 0x118.
TEST(RbaLge25, GeometryChecks) {
  struct Case {
    u32 id, blocks, img;
    const char* message;
  } cases[] = {
      {0x113, 2048, 2049, "Image blks exceed device blks"},
      // A device below the RBA start has no RBA at all.
      {0x113, 1984, 1984, "RBA area exceeds device size."},
      {0x118, 2048, 2048, "RBA area exceeds device size."},
  };
  for (const Case& c : cases) {
    BadBlockMgr::BB_SCHEME_PARAMS g = Lge(c.blocks, 1);
    g.img_blocks = c.img;
    SchemeKit kit(g);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(c.id); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
  }
}

// On 4096 blocks the tables sit at 3952 and 3967, and replacements start from 4095. One bad block
// gives a count of 1, 4094 as the next candidate and the pair 7 and 4095.
TEST(RbaLge22, HigherAreas) {
  LgeJob j(4096, 1);
  EXPECT_EQ(j.Run(0x118, {{{7}, {}, {}, {}}}), 0);
  EXPECT_EQ(j.l.count, 3954u);
  EXPECT_EQ(j.l.Phys(0, 7), 4095u);
  EXPECT_EQ(j.l.Phys(0, 3952), 3952u);
  EXPECT_EQ(j.l.Phys(0, 3953), 3967u);
  EXPECT_EQ(Slice(j.Table(0, 3952), 0, 20), Be32s({0x8192A5A7, 1, 4094, 7, 4095}));
}
