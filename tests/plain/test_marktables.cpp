// The special bad-block mark tables the plain schemes build: codes, size, host
// memory, and what a second set-up does. Tables naming several words read each
// of them on their own (even codes).
#include <gtest/gtest.h>

#include <map>

#include "BBMgr_Skip_BBMark.h"
#include "PlainKit.h"

using namespace plain;

TEST(PlainMarkTableContents, EveryShape) {
  // Table entries are 16-bit, so bytes is twice the table length: 64 bytes are 32 entries, and
  // EMP's 18 bytes are 9. Entries absent from codes must read 0, so a stray mark position fails
  // the row as well.
  struct Case {
    const char* what;
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    Settings settings;
    bool announced;             // HasSpecialBBmark
    u32 bytes;                  // host memory asked for the table
    u32 entries;                // entries checked
    std::map<u32, u16> codes;   // nonzero entries among them
  };
  BadBlockMgr::BB_SCHEME_PARAMS byte64 = Spare64();
  byte64.bus_width = 8;
  // Position 0 holds the style and the entries checked after it hold 15, the code that closes the
  // tables in this list.
  std::map<u32, u16> rb3;
  rb3[0] = 3;
  for (u32 i = 1; i <= 4; ++i) rb3[i] = 15;
  // The BBMark rows show how the settings combine. On a 16-bit bus, offset 2 without masks puts
  // code 2 at words 0, 2 and 5; masks 1 and 2 change the code to 4 and 6, and masks 3 leaves no
  // position at all. An 8-bit bus uses 4 whatever the masks say. Offset 31 falls on the closing
  // entry, which keeps its 15.
  const Case cases[] = {
      {"BBMark, 8-bit, offset 0", 0x3c, Byte(), {{"Bad Block Marker Offset", 0}}, true, 64, 32, {{0, 4}, {5, 4}, {31, 15}}},
      {"BBMark, 8-bit, offset 6, masks ignored", 0x3c, Byte(), {{"Bad Block Marker Offset", 6}, {"Bad Block Mark Masks", 2}},
       true, 64, 32, {{0, 4}, {5, 4}, {6, 4}, {31, 15}}},
      {"BBMark, 16-bit, offset 2", 0x3c, Small(), {{"Bad Block Marker Offset", 2}}, true, 64, 32,
       {{0, 2}, {2, 2}, {5, 2}, {31, 15}}},
      {"BBMark, 16-bit, offset 10, high bytes", 0x3c, Small(), {{"Bad Block Marker Offset", 10}, {"Bad Block Mark Masks", 2}},
       true, 64, 32, {{0, 6}, {5, 6}, {10, 6}, {31, 15}}},
      {"BBMark, 16-bit, offset 10, low bytes", 0x3c, Small(), {{"Bad Block Marker Offset", 10}, {"Bad Block Mark Masks", 1}},
       true, 64, 32, {{0, 4}, {5, 4}, {10, 4}, {31, 15}}},
      {"BBMark, 16-bit, masks 3: no position", 0x3c, Small(), {{"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 3}},
       true, 64, 32, {{31, 15}}},
      {"BBMark, offset 3", 0x3c, Small(), {{"Bad Block Marker Offset", 3}}, true, 64, 32, {{0, 2}, {3, 2}, {5, 2}, {31, 15}}},
      {"BBMark, offset 31 keeps the end code", 0x3c, Small(), {{"Bad Block Marker Offset", 31}}, true, 64, 32,
       {{0, 2}, {5, 2}, {31, 15}}},
      {"Magellan", 0x96, Byte(), {}, true, 128, 64, {{5, 3}, {63, 15}}},
      {"EMP, 16-bit", 0x92, Small(), {}, true, 18, 9, {{0, 4}, {1, 4}, {5, 4}, {6, 15}}},
      {"EMP, 8-bit", 0x92, Byte(), {}, true, 18, 9, {{0, 4}, {1, 4}, {5, 4}, {6, 15}}},
      {"ReadBack, style 3 at word 0", 0x8c, Small(), {{"BBM RB: BB Mark Style", 3}, {"BBM RB: BB Mark Location", 0}},
       true, 2 * 4 + 20, 5, rb3},
      {"ReadBack, style 6 at word 2", 0x8c, Small(), {{"BBM RB: BB Mark Style", 6}, {"BBM RB: BB Mark Location", 2}},
       true, 2 * 4 + 20, 5, {{2, 6}, {3, 15}, {4, 15}}},
      {"Inventec, 16-bit", 0x58, Spare64(), {}, false, 128, 64, {{0, 1}, {63, 15}}},
      {"Inventec, 8-bit", 0x58, byte64, {}, false, 128, 64, {{5, 4}, {21, 4}, {37, 4}, {53, 4}, {63, 15}}},
      {"RGB, 8-bit", 0x5e, byte64,
       {{"Required good block area: Start block", 0}, {"Required good block area: Number of blocks", 0}}, false, 128, 64,
       {{5, 3}, {63, 15}}},
      {"RGB, 16-bit", 0x5e, Spare64(),
       {{"Required good block area: Start block", 0}, {"Required good block area: Number of blocks", 0}}, false, 128, 64,
       {{0, 1}, {63, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    Apply(kit, c.settings);
    kit.Build(c.id);
    EXPECT_EQ(kit.scheme->HasSpecialBBmark(), c.announced);
    const u16* t = kit.scheme->GetSpecialBBmark();
    ASSERT_NE(t, nullptr);
    // The pointer handed out must be the host's own block, not an address inside it or memory from
    // elsewhere.
    EXPECT_TRUE(kit.host.IsLiveBlock(t));
    // Exactly one request is allowed, which also makes the index below valid.
    ASSERT_EQ(kit.host.mem_requests.size(), 1u);
    EXPECT_EQ(kit.host.mem_requests[0], c.bytes);
    // For ReadBack this covers only the first 5 of the 14 entries that 28 bytes hold.
    for (u32 i = 0; i < c.entries; ++i) {
      const auto it = c.codes.find(i);
      EXPECT_EQ(t[i], it == c.codes.end() ? 0 : it->second) << "entry " << i;
    }
    // Relies on ReadBack rows listing the style first and the location second. The style is
    // printed in decimal after 0x, which matches for one-digit styles such as 3 and 6.
    if (c.id == 0x8c) {
      EXPECT_TRUE(PostedInOrder(kit.host.evt_log, {"BB mark located at #" +
                                                   std::to_string(c.settings[1].second) +
                                                   "th of spare area, style is 0x" + std::to_string(c.settings[0].second) +
                                                   "\n"}));
    }
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
}

// Without a style the read-back scheme leaves the engine its own mark test.
TEST(PlainMarkTableContents, ReadBackDefaultStyle) {
  // Style 0 must act as no style: nothing is announced, the table pointer is null and no host
  // memory is requested.
  SchemeKit kit;
  kit.Set("BBM RB: BB Mark Style", 0);
  kit.Build(0x8c);
  EXPECT_FALSE(kit.scheme->HasSpecialBBmark());
  EXPECT_EQ(kit.scheme->GetSpecialBBmark(), nullptr);
  EXPECT_TRUE(kit.host.mem_requests.empty());
}

// A later set-up keeps the first table and the settings it was built from.
TEST(PlainMarkTableContents, SecondInitializeKeepsTheTable) {
  for (u32 id : {0x3cu, 0x96u, 0x92u}) {
    SCOPED_TRACE(id);
    // Magellan accepts only an 8-bit bus, so it cannot share the geometry of the other two.
    SchemeKit kit(id == 0x96 ? Byte() : Small());
    kit.Set("Bad Block Marker Offset", 2);
    kit.Build(id);
    const u16* first = kit.scheme->GetSpecialBBmark();
    // The values are copied because the pointer is expected to stay the same; comparing the table
    // with itself would prove nothing. Nine entries is EMP's whole table, the shortest of the
    // three, so the read stays in bounds for each scheme.
    std::vector<u16> before(first, first + 9);
    // Chosen so that a rebuild would show: for BBMark, offset 7 would fill an entry that is 0 now
    // and lies within the nine compared, and masks 2 would change the codes.
    kit.Set("Bad Block Marker Offset", 7);
    kit.Set("Bad Block Mark Masks", 2);
    kit.scheme->Initialize();
    EXPECT_EQ(kit.scheme->GetSpecialBBmark(), first);
    EXPECT_EQ(std::vector<u16>(first, first + 9), before);
    // Catches a second table being allocated even if the scheme went on handing out the first one.
    EXPECT_EQ(kit.host.mem_requests.size(), 1u);
  }
}
