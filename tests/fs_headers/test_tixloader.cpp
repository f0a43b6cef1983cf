// TI X-Loader and FFX3.0: image regions with padding, compact map page.
#include <gtest/gtest.h>

#include <map>

#include "BBMgr_TI_XL_FFX3.h"
#include "Kit11.h"

using namespace kit11;

namespace {

// Values a reserve-map entry takes when it holds no replacement: unused, given up as bad, or
// holding a copy of the map. Entry k stands for physical block 1023 - k.
const u32 kFree = 0xFFFFFFFFu, kBad = 0x7FFFFFFEu, kMap = 0x7FFFFFFFu;

TEST(TIXLoader, DefaultLayoutAndHeader) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  ASSERT_TRUE(kit.Build(0x8d));
  EXPECT_TRUE(Logged(kit, "1st ptn, start at blk #0, total #52 blks\n"));
  EXPECT_TRUE(Logged(kit, "2nd ptn, start at blk #53, total #56 blks\n"));
  EXPECT_TRUE(Logged(kit, "FFX ptn, start at blk #165\n"));
  std::vector<u32> off, on;
  for (auto& c : kit.host.block_enable_sets) (c.on ? on : off).push_back(c.block);
  std::vector<u32> pad = {52};
  for (u32 b = 109; b < 165; ++b) pad.push_back(b);
  // Image 1 fills blocks 0 to 51, image 2 blocks 53 to 108 and the file system starts at 165, so
  // the gaps are 52 and 109 to 164. The comparison also fixes the order of the calls.
  EXPECT_EQ(off, pad);
  // From block 165 the device has 859 blocks; 20 held in reserve leave 839, so the two map copies
  // follow at logical 165 + 839 = 1004 and 1005.
  EXPECT_EQ(on, (std::vector<u32>{1004, 1005}));
  ASSERT_EQ(kit.PowerUp(), 0);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1006u);
  for (u32 copy = 0; copy < 2; ++copy) {
    std::vector<u8> b = Logical(GeneratedPage(kit, 1004 + copy, 0, 1), 16);
    // Bytes 14 and 15 are the one difference between the two copies' headers.
    const u8 m = copy ? 0xFF : 0x00;
    // The top bit of a field makes its count of set bits odd: 839 is 0x347 with six bits set, so
    // it is stored as 0x80000347, while 0x0800 has a single bit and stays as it is.
    const std::vector<u8> want = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0x47, 0x03, 0x00, 0x80, 0x00,
                                  0x80, m,    m,    0x47, 0x03, 0x00, 0x80, 0x00, 0x80, 0x00, 0x08, 0xFF, 0xFF,
                                  0x14, 0x80, 0x14, 0x80, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<u8>(b.begin(), b.begin() + 32), want);
    EXPECT_EQ(Le32(b, 32), kMap);
    EXPECT_EQ(Le32(b, 36), kMap);
    // 504 entries of four bytes after the 32-byte header end exactly at byte 2048.
    for (u32 k = 2; k < 504; ++k) ASSERT_EQ(Le32(b, 32 + 4 * k), kFree) << k;
  }
  EXPECT_EQ(kit.Translate(1004)[0], 1022u);
  EXPECT_EQ(kit.Translate(1005)[0], 1023u);
  EXPECT_EQ(kit.Translate(60)[0], 60u);
  EXPECT_EQ(kit.Translate(165)[0], 165u);
}

TEST(TIXLoader, BadBlocksPerRegion) {
  struct Case {
    const char* name;
    std::vector<u32> bad;
    std::vector<std::pair<u32, u32>> translate;
    std::vector<std::pair<u32, u32>> entries;  // map entry -> value (others free)
  };
  // An image shifts up past its bad block into the padding behind it: with 10 bad, logical 51
  // lands on 52 and image 2 stays put. A file-system block is replaced from the reserve instead,
  // and its entry holds the offset from 165: 200 gives 35, three bits set, no parity bit; 168
  // gives 3, two bits set, so bit 31 is added. The map copies need two adjacent good blocks, so
  // bad 1022 also costs 1023 and the pair moves to 1020 and 1021.
  const std::vector<Case> cases = {
      {"image 1 bad block", {10}, {{9, 9}, {10, 11}, {51, 52}, {53, 53}}, {{0, kMap}, {1, kMap}}},
      {"second image start", {53}, {{52, 0}, {53, 54}, {108, 109}}, {{0, kMap}, {1, kMap}}},
      {"file-system block", {200}, {{200, 1021}, {201, 201}, {1004, 1022}}, {{0, kMap}, {1, kMap}, {2, 35}}},
      {"parity of the entry", {168}, {{168, 1021}}, {{0, kMap}, {1, kMap}, {2, 3u | 0x80000000u}}},
      {"top pair given up", {1022}, {{1004, 1020}, {1005, 1021}}, {{0, kBad}, {1, kBad}, {2, kMap}, {3, kMap}}},
      {"replacement skips a bad reserve block",
       {300, 1021},
       {{300, 1020}, {1004, 1022}},
       {{0, kMap}, {1, kMap}, {2, kBad}, {3, 135u | 0x80000000u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(SchemeKit::DeviceGeometry());
    ASSERT_TRUE(kit.Build(0x8d));
    ASSERT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    EXPECT_TRUE(kit.host.fail_reports.empty());
    for (auto& t : c.translate) EXPECT_EQ(kit.Translate(t.first)[0], t.second) << t.first;
    std::vector<u8> b = Logical(GeneratedPage(kit, 1004, 0, 0), 16);
    for (u32 k = 0; k < 504; ++k) {
      u32 want = kFree;
      for (auto& e : c.entries)
        if (e.first == k) want = e.second;
      ASSERT_EQ(Le32(b, 32 + 4 * k), want) << "entry " << k;
    }
  }
}

TEST(TIXLoader, PaddingAndReserveFailures) {
  struct Case {
    std::vector<u32> bad;
    std::map<std::string, u32> settings;
    const char* line;
  };
  // Image 1 has one padding block, 52, for two bad blocks. Image 2 enlarged to 110 blocks ends at
  // 162, leaving 163 and 164 for three.
  const std::vector<Case> cases = {
      {{10, 20}, {}, "There are too many bad blocks in Image 1 on the device need:2 blocks of padding on DUT4 \n"},
      {{53, 110, 120}, {{"TI Partition: 2nd Image Code Size (blocks)", 110}},
       "There are too many bad blocks in Image 2 on the device need:3 blocks of padding on DUT4 \n"},
      {{2}, {{"TI Parition: 1st Image Start Block", 5}, {"TI Partition: 1st Image Code Size (blocks)", 40}},
       "There are bad blocks before Image 1 on the device on DUT4 \n"},
      {{300, 1014, 1016, 1018, 1020, 1022}, {}, "Reserved block array too small, need:6 blocks on DUT1 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
    p.max_bad_blocks = 12;
    SchemeKit kit(p);
    for (auto& s : c.settings) kit.Set(s.first, s.second);
    ASSERT_TRUE(kit.Build(0x8d));
    // Power-up still returns 0 here; the failure shows in the log line and in the single report
    // for the first socket.
    EXPECT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    EXPECT_TRUE(Logged(kit, c.line));
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  }
}

// Bad blocks at every other top block use up the reserve of 12: block 300 is not
// replaced by block 1011, which holds image data.
TEST(TIXLoader, ReplacementNeverBelowTheReserve) {
  BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
  p.max_bad_blocks = 12;
  SchemeKit kit(p);
  ASSERT_TRUE(kit.Build(0x8d));
  // The reserve is 1012 to 1023. The search for an adjacent good pair gives up 1023 down to 1014
  // and takes 1012 and 1013, leaving nothing for block 300.
  kit.PowerUp({{{300, 1014, 1016, 1018, 1020, 1022}, {}, {}, {}}});
  EXPECT_EQ(kit.Translate(300)[0], 300u);
  EXPECT_EQ(kit.Translate(1012)[0], 1012u);
  EXPECT_EQ(kit.Translate(1011)[0], 1011u);
}

TEST(TIXLoader, LayoutErrors) {
  // Each setting breaks the order of the regions: image 2 starting beyond 165, image 1 running
  // over block 53, and image 2 ending at 53 + 113 = 166, one block into the file system.
  const std::vector<std::map<std::string, u32>> cases = {
      {{"TI Partition: 2nd Image Start Block", 200}},
      {{"TI Partition: 1st Image Code Size (blocks)", 54}},
      {{"TI Partition: 2nd Image Code Size (blocks)", 113}},
  };
  for (auto& settings : cases) {
    SchemeKit kit(SchemeKit::DeviceGeometry());
    for (auto& s : settings) kit.Set(s.first, s.second);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x8d); }, &msg), 553u);
    EXPECT_EQ(msg, "Image 1 followed by 2 then File System");
  }
}

}  // namespace
