// MTK WCT/SE2/CS5 Style (0xb2): header blocks, FMD4 code and region maps, FMD5
// maps from the image's tables, and the generated pages per socket.
#include <gtest/gtest.h>

#include "BBMgr_MTK_WCT.h"
#include "MtkKit.h"
#include "WctKit.h"

using namespace mtktest;

namespace {

void Put32(std::vector<u8>& v, size_t at, u32 x) {
  for (int b = 0; b < 4; ++b) v[at + b] = (u8)(x >> (8 * b));
}

// Two header blocks (the map table in block 1 from page 1, the pattern page
// before it), boot partition 2..4, list partition 5, block-address partition
// 6..8, file system from image block 12: five blocks, pattern block 17, on
// physical blocks from 20.
struct Fmd4Job {
  SchemeKit kit;
  explicit Fmd4Job(u32 feature, u8 bus = 8, u32 fs_phys = 20) : kit(Geo(bus)) {
    kit.Set("FMD Version", 0x400);
    kit.Set("Feature set", feature);
    kit.Set("Map Table Offset", kBlockBytes + kPageBytes);
    kit.Set("FielSystem Start Block", 12);
    kit.Set("FielSystem Start Physical Block", fs_phys);
    kit.Set("FileSystem Physical number of Blocks", 256);
    kit.Set("Max Partitions", 3);
    const u32 parts[3][4] = {{2, 3, 0, 0}, {5, 1, 0, 0}, {6, 3, 1, 0}};
    for (u32 i = 0; i < 3; ++i) {
      const std::string pre = "MTK Partition " + std::to_string(i) + " ";
      kit.Set(pre + "Start", parts[i][0]);
      kit.Set(pre + "Size", parts[i][1]);
      kit.Set(pre + "Attribute", parts[i][2]);
      kit.Set(pre + "Max Blks", parts[i][3]);
    }
    kit.MakeImage();
    std::vector<u8>& img = kit.host.image;
    Put32(img, kBlockBytes + kPageBytes, 5);
    for (u32 j = 0; j < 5; ++j) Put32(img, kBlockBytes + kPageBytes + 4 + 4 * j, j);
    if (bus == 16) BBMgr_MTK_WCT::SwapBuff(img.data(), (u32)img.size());
  }
  static BadBlockMgr::BB_SCHEME_PARAMS Geo(u8 bus) {
    BadBlockMgr::BB_SCHEME_PARAMS p = Geometry(18);
    if (bus == 16) {
      p.bus_width = 16;
      p.page_main_words = 256;
      p.page_spare_words = 8;
    }
    return p;
  }
};

const SocketBlocks kBad = {{{}, {3, 20}, {}, {}}};

TEST(MtkWct, Fmd4LayoutAndSelection) {
  Fmd4Job j(3);
  j.kit.Build(0xb2);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  // Image block b of the code area goes to good(0, b - 2); the pattern block
  // is the region's first good block, the data blocks follow it.
  const u32 want[2][18] = {
      {699, 699, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 23, 24, 25, 20},
      {699, 699, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 22, 23, 24, 25, 26, 21},
  };
  for (int s = 0; s < 2; ++s)
    for (u32 b = 0; b < 18; ++b) EXPECT_EQ(j.kit.Translate(b)[s], want[s][b]) << "socket " << s << " block " << b;
  const SimHost& h = j.kit.host;
  for (u32 b : {0u, 1u, 9u, 10u, 11u, 18u, 699u}) EXPECT_FALSE(h.BlockSelected(1, b)) << b;
  for (u32 b : {2u, 5u, 6u, 12u, 17u}) EXPECT_TRUE(h.BlockSelected(1, b)) << b;
}

TEST(MtkWct, Fmd4Pages) {
  Fmd4Job j(3);
  j.kit.Build(0xb2);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  const int s = 1;
  // Boot block: blocks 3 and 4 lie before partition 1, the other four slots are 0.
  std::vector<u8> boot = ImagePage(j.kit, 2, 0);
  for (u32 u = 0; u < 8; ++u) {
    const u16 e[6] = {1, 2, 0, 0, 0, 0};
    for (int q = 0; q < 6; ++q) {
      boot[64 * u + 50 + 2 * q] = (u8)e[q];
      boot[64 * u + 51 + 2 * q] = (u8)(e[q] >> 8);
    }
  }
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 2, 0)), CodeSpare(boot));

  // List page (feature 3): partitions 1 and 2 located, tag on partition 2, count 2.
  std::vector<u8> list = ImagePage(j.kit, 5, 3);
  for (u32 e = 0; e < 10; ++e) Put32(list, 16 * e + 8, e == 0 ? 4 : e == 1 ? 5 : 0);
  std::copy_n("ENFB", 4, list.begin() + 16 + 12);
  Put32(list, 160, 2);
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 5, 3)), CodeSpare(list));

  // Block-address page: where blocks 7, 8, 9 lie; page 1 is beyond the partition.
  std::vector<u8> addr = ImagePage(j.kit, 6, 0);
  Put32(addr, 0, 6);
  Put32(addr, 4, 7);
  Put32(addr, 8, 8);
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 6, 0)), CodeSpare(addr));
  EXPECT_TRUE(l.Page(s, 6, 1).FromImage());

  // Pattern page: the image's pattern page with the bad count + 12 and an FS spare.
  std::vector<u8> pat = ImagePage(j.kit, 1, 0);
  for (u32 at : {64u, 320u, kMain + 12}) Put32(pat, at, 13);
  u8 ecc4[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  ecc::BBMgr_MTK_WCT::GetECCVal(pat.data(), ecc4);
  std::copy_n(ecc4, 4, pat.begin() + kMain);
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 17, 0)), pat);
  EXPECT_TRUE(l.Page(s, 12, 0).FromImage());
}

TEST(MtkWct, SixteenBitBusKeepsImageOffsets) {
  Fmd4Job narrow(3), wide(3, 16);
  narrow.kit.Build(0xb2);
  wide.kit.Build(0xb2);
  ASSERT_EQ(narrow.kit.PowerUp(kBad), 0);
  ASSERT_EQ(wide.kit.PowerUp(kBad), 0);
  KitLayout a = narrow.kit.Walk(), b = wide.kit.Walk();
  for (u32 blk : {2u, 5u, 6u, 17u})
    for (u32 p = 0; p < 4; ++p) {
      std::vector<u8> x = narrow.kit.Bytes(a.Page(1, blk, p)), y = wide.kit.Bytes(b.Page(1, blk, p));
      BBMgr_MTK_WCT::SwapBuff(y.data(), (u32)y.size());
      EXPECT_EQ(x, y) << "block " << blk << " page " << p;
    }
  EXPECT_EQ(a.PhysOf(1), b.PhysOf(1));
}

TEST(MtkWct, Fmd4SuperBlockPages) {
  Fmd4Job j(2);
  j.kit.Build(0xb2);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  std::vector<u8> head = ImagePage(j.kit, 5, 0);
  std::copy_n("MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31, head.begin());
  EXPECT_EQ(j.kit.Bytes(l.Page(1, 5, 0)), head);  // spare kept

  // Space page: partition 2 lies on 5..7 of socket 1; count 1.
  std::vector<u8> space = ImagePage(j.kit, 5, 1);
  Put32(space, 4, 1);
  for (u32 e = 0; e < 14; ++e) {
    const u32 at = e < 10 ? 8 + 12 * e : 144 + 12 * (e - 10);
    const u32 v[3] = {e == 0 ? 5u : 0u, e == 0 ? 7u : 0u, e == 0 ? 7u : 0u};
    for (u32 w = 0; w < 3; ++w) Put32(space, at + 4 * w, v[w]);
  }
  std::fill(space.begin() + 128, space.begin() + 144, 0xFF);
  std::fill(space.begin() + 192, space.begin() + 268, 0);
  u32 sum = 0;
  for (u32 w = 0; w < 67; ++w) sum += Le32(space, 4 * w);
  Put32(space, 268, sum);
  EXPECT_EQ(j.kit.Bytes(l.Page(1, 5, 1)), CodeSpare(space));

  std::vector<u8> list = j.kit.Bytes(l.Page(1, 5, 2));
  EXPECT_EQ(Le32(list, 8), 5u);
  EXPECT_EQ(std::string(list.begin() + 12, list.begin() + 16), "ENFB");
  EXPECT_EQ(Le32(list, 160), 1u);
  // Feature 2 has no list page at the last page and no block-address page for partition 2.
  EXPECT_TRUE(l.Page(1, 5, 3).FromImage());
  EXPECT_TRUE(l.Page(1, 6, 0).FromImage());
}

TEST(MtkWct, SocketChecks) {
  {
    // 240 logical blocks in one region: 4 bad blocks allowed.
    Fmd4Job j(3);
    j.kit.host.image[kBlockBytes + kPageBytes] = 240;  // 240 logical blocks: 4 allowed
    j.kit.Build(0xb2);
    SocketBlocks bad;
    bad[3] = {30, 31, 32, 33};
    EXPECT_EQ(j.kit.PowerUp(bad), 0);
    EXPECT_TRUE(j.kit.host.fail_reports.empty());
  }
  {
    Fmd4Job j(3);
    j.kit.host.image[kBlockBytes + kPageBytes] = 240;
    j.kit.Build(0xb2);
    SocketBlocks bad;
    bad[3] = {30, 31, 32, 33, 34};
    EXPECT_EQ(j.kit.PowerUp(bad), 0);
    ASSERT_EQ(j.kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(j.kit.host.fail_reports[0].mask, 8u);
    EXPECT_EQ(j.kit.host.evt_log.back(), "Found too many bad blocks in FS area: 5, on DUT1, max allowed is 4 \n");
  }
  {
    // The code area ends on physical 11 on socket 2, past the FS start 10.
    Fmd4Job j(3, 8, 10);
    j.kit.Build(0xb2);
    SocketBlocks bad;
    bad[2] = {3, 4};
    EXPECT_EQ(j.kit.PowerUp(bad), 0);
    ASSERT_EQ(j.kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(j.kit.host.evt_log.back(), "FS Image start after 10, on DUT2, currently 11 \n");
    EXPECT_EQ(j.kit.Translate(12)[2], 699u);
    EXPECT_EQ(j.kit.Translate(12)[0], 11u);
  }
}

TEST(MtkWct, ExHeaderModeLeavesFiveBlocksBeforePartitionThree) {
  Fmd4Job j(1);
  j.kit.Set("Max Partitions", 5);
  const u32 parts[2][3] = {{9, 2, 0}, {12, 5, 4}};
  for (u32 i = 0; i < 2; ++i) {
    const std::string pre = "MTK Partition " + std::to_string(i + 3) + " ";
    j.kit.Set(pre + "Start", parts[i][0]);
    j.kit.Set(pre + "Size", parts[i][1]);
    j.kit.Set(pre + "Attribute", parts[i][2]);
    j.kit.Set(pre + "Max Blks", 0);
  }
  j.kit.Build(0xb2);
  EXPECT_EQ(j.kit.PowerUp(), 0);
  EXPECT_EQ(j.kit.Translate(8)[0], 6u);
  EXPECT_EQ(j.kit.Translate(9)[0], 12u);
  // The code area runs to the end of the device, past the FS start of every socket.
  EXPECT_EQ(j.kit.host.fail_reports.size(), 4u);
  EXPECT_EQ(j.kit.host.evt_log.back().rfind("FS Image start after 0, on DUT1, currently ", 0), 0u);
}

TEST(MtkWct, SettingErrors) {
  struct Case {
    const char* name;
    u32 value;
    const char* message;
  } cases[] = {
      {"Max Partitions", 0, "Image Error: Number of Partitions set to 0."},
      {"MTK Partition 2 Start", 701, "Partition Address exceeds device size."},
      {"Max Partitions", 17, "Image Error: Number of Partitions exceeds 16."},
  };
  for (const Case& c : cases) {
    Fmd4Job j(3);
    j.kit.Set(c.name, c.value);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0xb2); }, &msg), 553u) << c.name;
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(j.kit.host.raises.back().file, "..\\BBMgr_MTK_WCT");
  }
  Fmd4Job j(3);
  j.kit.Set("MTK Partition 2 Start", 700);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0xb2); }), 0u);
}

TEST(MtkWct, NoFileSystem) {
  Fmd4Job j(3);
  j.kit.Unset("FielSystem Start Block");
  j.kit.Build(0xb2);
  SocketBlocks bad;
  bad[0] = {30, 31, 32, 33, 34, 35};
  ASSERT_EQ(j.kit.PowerUp(bad), 0);
  EXPECT_TRUE(j.kit.host.fail_reports.empty());
  // The last code partition's tail is deselected to the end of the device.
  EXPECT_FALSE(j.kit.host.BlockSelected(1, 12));
  EXPECT_FALSE(j.kit.host.BlockSelected(1, 699));
  EXPECT_EQ(j.kit.Translate(11)[0], 9u);
}

using Fmd5Job = WctFmd5Job;

const SocketBlocks kBad5 = {{{}, {11, 101}, {107}, {}}};

TEST(MtkWct, Fmd5Maps) {
  Fmd5Job j;
  j.kit.Build(0xb2);
  EXPECT_FALSE(j.kit.host.BlockSelected(1, 12));
  EXPECT_TRUE(j.kit.host.BlockSelected(1, 13));
  ASSERT_EQ(j.kit.PowerUp(kBad5), 0);
  const u32 want[3][15] = {
      // blocks 2..16
      {0, 1, 10, 11, 12, 18, 19, 20, 21, 699, 699, 107, 100, 101, 102},
      {0, 1, 10, 12, 13, 19, 20, 21, 22, 699, 699, 107, 100, 105, 102},
      {0, 1, 10, 11, 12, 18, 19, 20, 21, 699, 699, 106, 100, 101, 102},
  };
  for (int s = 0; s < 3; ++s)
    for (u32 b = 2; b < 17; ++b) EXPECT_EQ(j.kit.Translate(b)[s], want[s][b - 2]) << "socket " << s << " block " << b;
  EXPECT_TRUE(j.kit.host.fail_reports.empty());
}

// Blocks from the FS start on that no region and no code partition holds are
// not programmed: the gap 17 between two FS partitions and everything after
// the second (record 18, mapping-table block 19, no data), code partition
// blocks excepted; nothing maps them.
TEST(MtkWct, Fmd5BlocksOutsideThePartitionsAreNotProgrammed) {
  for (u32 scheme : {0xb2u, 0xb9u}) {
    SCOPED_TRACE(scheme);
    Fmd5Job j;
    j.kit.Set("Max Partitions", 7);
    j.kit.Set("MTK Partition 6 Start", 18);
    j.kit.Set("MTK Partition 6 Size", 2);
    j.kit.Set("MTK Partition 6 Attribute", 4);
    j.kit.Set("MTK Partition 6 Max Blks", 0);
    const size_t rec = (size_t)18 * kBlockBytes;
    const u32 words[12] = {1, 1, 2, 0, 0, 0, 0, 64, 0, 0, 0, 0};
    for (u32 w = 0; w < 12; ++w) j.Put(rec + 4 * w, words[w]);
    j.Put(rec + 48, 110 << 8);
    j.Put(rec + 52, 111 << 8);
    j.kit.Build(scheme);
    for (u32 b : {9u, 10u, 13u, 14u, 16u, 19u}) EXPECT_TRUE(j.kit.host.BlockSelected(1, b)) << b;
    for (u32 b : {11u, 12u, 17u, 18u, 20u, 650u, 699u}) EXPECT_FALSE(j.kit.host.BlockSelected(1, b)) << b;
    ASSERT_EQ(j.kit.PowerUp(), 0);
    EXPECT_EQ(j.kit.Translate(19)[0], 111u);
    EXPECT_EQ(j.kit.Translate(16)[0], 102u);
  }
}

TEST(MtkWct, Fmd5ExHeaderPages) {
  Fmd5Job j;
  j.kit.Build(0xb2);
  ASSERT_EQ(j.kit.PowerUp(kBad5), 0);
  KitLayout l = j.kit.Walk();
  const int s = 1;
  // The record: image bytes at 448 of block 4, loc of blocks 4 and 5 (map-table
  // indexes 2 and 4 on socket 1) at 32 and 36, and loc of block 5 at 72.
  std::vector<u8> rec(128);
  {
    std::vector<u8> p0 = ImagePage(j.kit, 4, 0), p1 = ImagePage(j.kit, 4, 1);
    std::copy(p0.begin() + 448, p0.begin() + 512, rec.begin());
    std::copy(p1.begin(), p1.begin() + 64, rec.begin() + 64);
    Put32(rec, 32, 2);
    Put32(rec, 36, 4);
    Put32(rec, 72, 4);
  }
  for (u32 blk : {4u, 5u}) {
    std::vector<u8> w0 = ImagePage(j.kit, blk, 0), w1 = ImagePage(j.kit, blk, 1);
    std::copy(rec.begin(), rec.begin() + 64, w0.begin() + 448);
    std::copy(rec.begin() + 64, rec.end(), w1.begin());
    EXPECT_EQ(j.kit.Bytes(l.Page(s, blk, 0)), CodeSpare(w0)) << blk;
    EXPECT_EQ(j.kit.Bytes(l.Page(s, blk, 1)), CodeSpare(w1)) << blk;
    EXPECT_TRUE(l.Page(s, blk, 2).FromImage());
  }
  // Boot block: unit offset 24 XORed with the record's words; block 3 before partition 1.
  u32 x = 0;
  for (u32 w = 0; w < 32; ++w) x ^= Le32(rec, 4 * w);
  std::vector<u8> boot = ImagePage(j.kit, 2, 0);
  for (u32 u = 0; u < 8; ++u) {
    Put32(boot, 64 * u + 24, Le32(boot, 64 * u + 24) ^ x);
    for (u32 q = 0; q < 6; ++q) {
      boot[64 * u + 50 + 2 * q] = q == 0 ? 1 : 0;
      boot[64 * u + 51 + 2 * q] = 0;
    }
  }
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 2, 0)), CodeSpare(boot));
}

TEST(MtkWct, Fmd5ListSpaceAndMappingTablePages) {
  Fmd5Job j;
  j.kit.Build(0xb2);
  ASSERT_EQ(j.kit.PowerUp(kBad5), 0);
  KitLayout l = j.kit.Walk();
  const int s = 1;
  // Socket 1 locations (map-table indexes): block 7 -> 11, 8 -> 12, 9 -> 13, 10 -> 14.
  std::vector<u8> list = j.kit.Bytes(l.Page(s, 6, 2));
  EXPECT_EQ(Le32(list, 8), 0u);  // entry 0 carries nothing in this mode
  EXPECT_EQ(Le32(list, 24), 11u);
  EXPECT_EQ(Le32(list, 40), 13u);
  EXPECT_EQ(Le32(list, 56), 0u);
  EXPECT_EQ(std::string(list.begin() + 44, list.begin() + 48), "ENFB");
  EXPECT_EQ(Le32(list, 160), 3u);
  std::vector<u8> space = j.kit.Bytes(l.Page(s, 6, 1));
  const u32 want[7] = {2, 11, 12, 12, 13, 14, 14};
  for (u32 w = 0; w < 7; ++w) EXPECT_EQ(Le32(space, 4 + 4 * w), want[w]) << w;
  EXPECT_EQ(Le32(space, 32), 0u);

  // Mapping-table page: the replaced data block 1 gets reserve index / groups
  // (2) in its slot; group 1's tail slot gets that + 1.
  std::vector<u8> mt = ImagePage(j.kit, 13, 0);
  mt[2] = 2;
  mt[3] = 0;
  mt[50] = 3;
  mt[51] = 0;
  u8 e[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  ecc::BBMgr_MTK_WCT::GetECCVal(mt.data(), e);
  std::copy_n(e, 4, mt.begin() + kMain);
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 13, 0)), mt);
  EXPECT_TRUE(l.Page(s, 13, 1).FromImage());
  EXPECT_TRUE(l.Page(s, 14, 0).FromImage());
  // Block-address page of partition 4: where blocks 10 and 11 lie.
  std::vector<u8> addr = j.kit.Bytes(l.Page(s, 9, 0));
  EXPECT_EQ(Le32(addr, 0), 14u);
  EXPECT_EQ(Le32(addr, 4), 0xFFFFFFFFu);
}

TEST(MtkWct, Fmd5NoRoomForMappingTableBlock) {
  Fmd5Job j;
  j.kit.Build(0xb2);
  // Every group-0 candidate above the reserve start is bad.
  EXPECT_EQ(j.kit.PowerUp({{{}, {}, {107, 106}, {}}}), 0);
  ASSERT_EQ(j.kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(j.kit.host.fail_reports[0].mask, 4u);
  EXPECT_EQ(j.kit.host.evt_log.back(), "Found too many bad blocks on DUT2, Can not allocate FS remap block \n");
  EXPECT_EQ(j.kit.Translate(13)[2], 699u);
}

TEST(MtkWct, UImageMustBeLast) {
  Fmd5Job j;
  j.kit.Set("MTK Partition 2 Attribute", 0x10);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0xb2); }, &msg), 553u);
  EXPECT_EQ(msg, "U-Image is not the last code image");
}

}  // namespace
