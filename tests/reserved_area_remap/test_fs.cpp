// File System style: the replacement map in page 0 of block 0.
#include "Kit10b.h"

using namespace s10b;

namespace {
// With 24 of 1024 blocks held in reserve, logical blocks run 0..999 and replacements start at
// 1000. Two 528-byte pages per block keep the walks short.
BadBlockMgr::BB_SCHEME_PARAMS Geo(u8 bus) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small512(bus, 1024, 2);
  p.max_bad_blocks = 24;
  return p;
}
}  // namespace

// Bad blocks take reserve blocks in list order, so {5, 300} gives 5 -> 1000 and 300 -> 1001. Each
// pair is stored bad block first, as 16-bit values: low byte first on the 8-bit bus, high byte
// first on the 16-bit bus unless option 8 is set.
TEST(FileSystemStyle, MapPage) {
  struct Case {
    u8 bus;
    bool option8;
    SocketBlocks bad;
    std::vector<u8> pairs;  // bytes 8 on
    u32 phys5;
  } cases[] = {
      {8, false, {{{5, 300}, {}, {}, {}}}, Hex({0x05, 0x00, 0xE8, 0x03, 0x2C, 0x01, 0xE9, 0x03}), 1000},
      {16, false, {{{5, 300}, {}, {}, {}}}, Hex({0x00, 0x05, 0x03, 0xE8, 0x01, 0x2C, 0x03, 0xE9}), 1000},
      {16, true, {{{5, 300}, {}, {}, {}}}, Hex({0x05, 0x00, 0xE8, 0x03, 0x2C, 0x01, 0xE9, 0x03}), 1000},
      // A listed reserve block is passed over and gets a replacement of its own.
      {8, false, {{{5, 1000}, {}, {}, {}}}, Hex({0x05, 0x00, 0xE9, 0x03, 0xE8, 0x03, 0xEA, 0x03}), 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.bus << " " << c.option8);
    SchemeKit kit(Geo(c.bus));
    if (c.option8) kit.host.options.insert(8);
    kit.Build(0xb);
    EXPECT_EQ(kit.PowerUp(c.bad), 0);
    KitLayout l = kit.Walk();
    EXPECT_EQ(l.count, 1000u);
    EXPECT_EQ(l.Phys(0, 5), c.phys5);
    EXPECT_EQ(l.Phys(1, 5), 5u);
    EXPECT_EQ(l.Phys(0, 6), 6u);
    std::vector<u8> img = ImagePage(kit, 0, 0);
    for (int s : {0, 1}) {
      const KitPage& p = l.Page(s, 0, 0);
      ASSERT_TRUE(p.present && !p.FromImage());
      EXPECT_EQ(Slice(p.own, 0, 8), Slice(img, 0, 8));
      // Socket 0 has two 4-byte pairs after the eight image bytes, so its blank fill starts at 16.
      // Socket 1 lists nothing and is blank from byte 8.
      const size_t tail = s == 0 ? 16 : 8;
      if (s == 0) {
        EXPECT_EQ(Slice(p.own, 8, 8), c.pairs);
      }
      for (size_t i = tail; i < p.own.size(); ++i) ASSERT_EQ(p.own[i], 0xFF) << i;
    }
    EXPECT_TRUE(l.Page(0, 0, 1).FromImage());
    // The map replaces page 0 in the default walk only; a read walk takes that page from the
    // image.
    EXPECT_TRUE(kit.Walk(KitOp::Read).Page(0, 0, 0).FromImage());
  }
}

// A bad block 0 leaves no place for the map, so the socket at index 1 (mask 0x2) is reported as
// failed.
TEST(FileSystemStyle, BadBlockZero) {
  SchemeKit kit(Geo(8));
  kit.Build(0xb);
  kit.PowerUp({{{}, {0, 7}, {}, {}}});
  EXPECT_TRUE(Logged(kit, "Block 0 is bad on Skt3"));
  EXPECT_TRUE(Logged(kit, "Block 0 for map table is bad on DUT2."));
  ASSERT_EQ(kit.host.fail_reports.size(), 2u);
  EXPECT_EQ(kit.host.fail_reports[1].mask, 0x2u);
  EXPECT_EQ(kit.host.fail_reports[1].value, 0u);
  // Block 0 is listed first and uses up 1000, so block 7 gets 1001.
  EXPECT_EQ(kit.Translate(7)[1], 1001u);
}

// The largest image is 1000 blocks x 2 pages x 528 bytes = 1056000 bytes; one byte more raises 41.
// A reserve of 1024 blocks would start at block 0, leaving no user blocks, and 1025 exceeds the
// device.
TEST(FileSystemStyle, InitializeChecks) {
  struct Case {
    u32 img_blocks, max_bad;
    const char* image_size;  // job parameter 18
    u32 code;
    const char* message;
  } cases[] = {
      {1024, 24, "1056000", 0, nullptr},
      {1024, 24, "1056001", 41, nullptr},
      {1025, 24, nullptr, 553, "Image blks exceed device blks"},
      {1024, 1024, nullptr, 553, "UBA start block is in RBA area."},
      {1024, 1025, nullptr, 553, "RBA area exceeds device size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.img_blocks);
    BadBlockMgr::BB_SCHEME_PARAMS g = Geo(8);
    g.img_blocks = c.img_blocks;
    g.max_bad_blocks = c.max_bad;
    SchemeKit kit(g);
    if (c.image_size) kit.host.params[18] = c.image_size;
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xb); }, &msg), c.code);
    if (c.message) {
      EXPECT_EQ(msg, c.message);
    }
  }
}
