// MLC blank-page skip: all-0xFF pages withheld while programming only; 64-code table.
#include <gtest/gtest.h>

#include "Kit7.h"

using namespace s7;

namespace {

// 8 blocks of 2 pages of 1024 + 32 words: 2112-byte pages.
BadBlockMgr::BB_SCHEME_PARAMS Geo() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Device();
  p.dev_blocks = p.img_blocks = 8;
  p.pages_per_block = 2;
  p.max_bad_blocks = 2;
  return p;
}

}  // namespace

TEST(MlcBlankSkip, BlankPagesOnlyDuringProgramming) {
  SchemeKit kit(Geo());
  SetParts(kit, {{0, 7, 6}});
  ASSERT_NE(kit.Build(0x99), nullptr);
  kit.PowerUp();
  const u32 bytes = kit.PageBytes();
  ASSERT_EQ(bytes, 2112u);
  kit.host.image.assign((size_t)8 * 2 * bytes, 0xFF);
  // Page 1 of block 0: 0xFE in the main area; block 1: in the spare area; block 2: second half.
  kit.host.image[bytes + 7] = 0xFE;
  kit.host.image[2 * bytes + 2100] = 0xFE;
  kit.host.image[4 * bytes + 1500] = 0xFE;
  ImagePageInfo w = kit.WholeWindow();
  struct Case {
    u32 op, block, page;
    bool withheld;
  };
  const Case cases[] = {
      {3, 0, 0, true}, {3, 0, 1, false}, {3, 1, 0, false}, {3, 2, 0, false},
      {3, 3, 1, true}, {13, 0, 0, false}, {0, 3, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op * 1000 + c.block * 10 + c.page);
    kit.host.current_op[0] = c.op;
    kit.debug.Clear();
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    u8* pages[4] = {};
    kit.scheme->PageDataGet(c.block, c.page, mode, pages, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
    const u8* want = c.withheld ? nullptr : kit.host.image.data() + (c.block * 2 + c.page) * bytes;
    for (int s = 0; s < 4; ++s) EXPECT_EQ(pages[s], want);
    const std::string line = "Page Skip on Blk = " + std::to_string(c.block) + ", Page = " + std::to_string(c.page) + "\n";
    EXPECT_EQ(kit.debug.Text().find(line) != std::string::npos, c.withheld);
  }
}

TEST(MlcBlankSkip, TableSettingsAndShortage) {
  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    std::vector<u16> codes;
  };
  const Case cases[] = {
      {Device(), Table(64, {{0, 2}})},
      {Byte512(), Table(64, {{0, 4}, {5, 4}})},
      {Small(), Table(64, {{0, 2}, {5, 2}})},
      {Pages(512, 16), Table(64, {{0, 2}})},  // no page-size check
  };
  for (const Case& c : cases) {
    SchemeKit kit(c.geo);
    SetParts(kit, {{0, 9, 8}, {10, 63, 50}});
    BadBlockMgr* m = kit.Build(0x99);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->HasSpecialBBmark());
    EXPECT_EQ(Codes(m->GetSpecialBBmark()), c.codes);
    kit.PowerUp({{{1, 2, 3}, {}, {}, {}}});
    bool logged = false;
    for (const std::string& l : kit.host.evt_log) logged |= l == "Not enough blocks in partition 0 on DUT4 \n";
    EXPECT_TRUE(logged);
    EXPECT_EQ(kit.Translate(1)[0], 4u);
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
  SchemeKit kit(Small());
  SetParts(kit, {{0, 9, 8}});
  kit.Set("Special BB Mark Valid", 1);
  kit.Set("Bad Block Marker Offset", 63);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x99); }, &msg), 553u);
  EXPECT_EQ(msg, "Bad Block Marker Offset exceeds the spare area.");
  SchemeKit missing(Small());
  SetParts(missing, {{0, 9, 8}});
  missing.Unset("QMP Partition 7 End");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { missing.Build(0x99); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: QMP Partition 7 End");
}
