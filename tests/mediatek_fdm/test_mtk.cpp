// MTK File Trans format (0x63): code area by skipping, the file-system regions
// placed by the image's logical table, and the pages rewritten per socket.
#include <gtest/gtest.h>

#include "BBMgr_MTK.h"
#include "MtkKit.h"

using namespace mtktest;

namespace {

// Boot 0..2, list 3..4, mapped code 5 (+6 table blocks), code 12..15,
// file system from 20: two regions, 300 logical blocks, pattern blocks 320 and
// 321, logical table in block 322.
const u32 kF = 20, kL = 300, kR = 2;

struct MtkJob {
  SchemeKit kit;
  std::vector<u32> table;

  explicit MtkJob(u32 fs_logical = kL, u32 fs_start = kF) : kit(Geometry(kF + fs_logical + kR + 1)) {
    SetParts(kit,
             {{0, 3, 1, 0, 0}, {3, 2, 1, 0, 0}, {5, 6, 1, 1, 0}, {12, 4, 1, 1, 0}, {fs_start, 512, 0, fs_logical, 0}},
             "MFlag", nullptr);
    kit.MakeImage();
    // Values 0..199 fall in region 0; 300.. in region 1 on every socket.
    // Other sizes: values 0 .. L-1.
    for (u32 i = 0; i < fs_logical; ++i) table.push_back(fs_logical != kL ? i : i < 200 ? i : 300 + (i - 200));
    PutTable(kit, kF + fs_logical + kR, table);
  }
};

const SocketBlocks kBad = {{{}, {2, 20, 21, 25}, {276}, {5}}};

TEST(MtkFileTrans, LayoutPerSocket) {
  MtkJob j;
  j.kit.Build(0x63);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  EXPECT_EQ(l.count, 680u);
  struct Case {
    int s;
    u32 logical, phys;
  } cases[] = {
      {0, 0, 0},     {0, 5, 5},     {0, kF, 21},       {0, kF + 199, 220}, {0, kF + 200, 277}, {0, 320, 20},
      {0, 321, 276}, {1, 1, 1},     {1, 3, 4},         {1, 12, 13},        {1, kF, 23},        {1, kF + 1, 24},
      {1, kF + 2, 26}, {1, 320, 22}, {1, 321, 276},    {1, kF + 200, 277}, {2, kF + 200, 278}, {2, 321, 277},
      {2, 320, 20},  {3, 5, 6},     {3, 4, 4},         {3, kF + 10, 31},
  };
  for (const Case& c : cases) EXPECT_EQ(l.Phys(c.s, c.logical), c.phys) << "socket " << c.s << " block " << c.logical;
  // Gap after the last code partition and everything past the pattern blocks are off.
  for (u32 b : {16u, 19u, 322u, 400u}) EXPECT_FALSE(l.Walked(b)) << b;
  for (u32 b : {0u, 3u, 5u, 12u, 320u, 321u}) EXPECT_TRUE(j.kit.host.BlockSelected(1, b)) << b;
  EXPECT_EQ(j.kit.host.block_enable_updates, 1u);
}

TEST(MtkFileTrans, BootPageCarriesPartitionOneBlocks) {
  MtkJob j;
  j.kit.Build(0x63);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  EXPECT_EQ(l.mode[0], BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s = 0; s < 4; ++s) {
    std::vector<u8> want = ImagePage(j.kit, 0, 0);
    const u32 b1 = 1, b2 = s == 1 ? 3 : 2;
    for (u32 g = 0; g < 8; ++g) {
      const u32 at = 64 * g + 50;
      const u16 e[6] = {(u16)b1, (u16)b2, 0, 0, 0, 0};
      for (int k = 0; k < 6; ++k) {
        want[at + 2 * k] = (u8)e[k];
        want[at + 2 * k + 1] = (u8)(e[k] >> 8);
      }
    }
    EXPECT_EQ(j.kit.Bytes(l.Page(s, 0, 0)), CodeSpare(want)) << "socket " << s;
  }
  // Other pages of the block are image pages.
  EXPECT_TRUE(l.Page(1, 0, 1).FromImage());
}

TEST(MtkFileTrans, PartitionListPage) {
  MtkJob j;
  j.kit.Build(0x63);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  // Code partitions 2..4 (entries 1..3) with their physical starts; tags on the mapped ones.
  const u32 starts[4][3] = {{3, 5, 12}, {4, 6, 13}, {3, 5, 12}, {3, 6, 13}};
  for (int s = 0; s < 4; ++s) {
    std::vector<u8> want = ImagePage(j.kit, 3, 3);
    for (u32 k = 1; k <= 10; ++k) {
      const u32 at = 16 * (k - 1), v = k < 4 ? starts[s][k - 1] : 0;
      for (int b = 0; b < 4; ++b) want[at + 8 + b] = (u8)(v >> (8 * b));
      if (k == 2 || k == 3) std::copy_n("ENFB", 4, want.begin() + at + 12);
    }
    want[160] = 3;
    want[161] = 0;
    EXPECT_EQ(j.kit.Bytes(l.Page(s, 3, 3)), CodeSpare(want)) << "socket " << s;
  }
  EXPECT_TRUE(l.Page(0, 3, 2).FromImage());
}

TEST(MtkFileTrans, MappingTablePages) {
  MtkJob j;
  j.kit.Build(0x63);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  for (int s = 0; s < 4; ++s) {
    std::vector<u8> want = ImagePage(j.kit, 5, 0);
    for (u32 i = 0; i < 6; ++i) {
      const u32 v = l.Phys(s, 6 + i);
      for (int b = 0; b < 4; ++b) want[4 * i + b] = (u8)(v >> (8 * b));
    }
    EXPECT_EQ(j.kit.Bytes(l.Page(s, 5, 0)), CodeSpare(want)) << "socket " << s;
  }
  // Socket 3's table names blocks 7..12 (block 5 is bad there).
  EXPECT_EQ(Le32(j.kit.Bytes(l.Page(3, 5, 0)), 0), 7u);
  EXPECT_TRUE(l.Page(0, 5, 1).FromImage());
  EXPECT_TRUE(l.Page(0, 12, 0).present);
}

TEST(MtkFileTrans, PatternPagesCountRegionBadBlocks) {
  MtkJob j;
  j.kit.Build(0x63);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  const u32 counts[4][2] = {{0, 0}, {3, 0}, {0, 1}, {0, 0}};
  for (int s = 0; s < 4; ++s)
    for (u32 r = 0; r < 2; ++r) {
      std::vector<u8> want = ImagePage(j.kit, 320 + r, 0);
      const u32 v = counts[s][r] + 12;
      for (u32 at : {64u, 320u, kMain + 12})
        for (int b = 0; b < 4; ++b) want[at + b] = (u8)(v >> (8 * b));
      u8 e[4] = {0xFF, 0xFF, 0xFF, 0xFF};
      ecc::BBMgr_MTK::GetECCVal(want.data(), e);
      std::copy_n(e, 4, want.begin() + kMain);
      EXPECT_EQ(j.kit.Bytes(l.Page(s, 320 + r, 0)), want) << "socket " << s << " region " << r;
    }
  EXPECT_TRUE(l.Page(1, 320, 1).FromImage());
}

TEST(MtkFileTrans, TableWordsOutsideEveryRegionStayUnmapped) {
  MtkJob j;
  j.table.back() = 5000;
  PutTable(j.kit, kF + kL + kR, j.table);
  j.kit.Build(0x63);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  EXPECT_EQ(j.kit.Translate(kF + kL - 1)[0], 699u);
  EXPECT_EQ(j.kit.Translate(kF + kL - 2)[0], 277u + 98);
}

TEST(MtkFileTrans, TooManyBadBlocksInFileSystem) {
  // 244 x 2 - 480 = 8 allowed.
  struct Case {
    std::vector<u32> bad;
    bool fails;
  } cases[] = {
      {{30, 31, 32, 33, 34, 35, 36, 37, 300}, true},
      {{30, 31, 32, 33, 34, 35, 36, 37, 532}, false},  // just past the last region
  };
  for (const Case& c : cases) {
    MtkJob j(480);
    j.kit.Build(0x63);
    SocketBlocks bad;
    bad[2] = c.bad;
    EXPECT_EQ(j.kit.PowerUp(bad), 0);
    if (c.fails) {
      ASSERT_EQ(j.kit.host.fail_reports.size(), 1u);
      EXPECT_EQ(j.kit.host.fail_reports[0].mask, 4u);
      EXPECT_EQ(j.kit.host.fail_reports[0].value, 1u);
      ASSERT_FALSE(j.kit.host.evt_log.empty());
      EXPECT_EQ(j.kit.host.evt_log.back(), "Found too many bad blocks in FS area: 9, on DUT2, max allowed is 8 \n");
    } else {
      EXPECT_TRUE(j.kit.host.fail_reports.empty());
    }
  }
  // A refused report stops the job before any map is built.
  MtkJob j(480);
  j.kit.Build(0x63);
  j.kit.host.report_false_always = true;
  SocketBlocks bad;
  bad[0] = {30, 31, 32, 33, 34, 35, 36, 37, 38};
  EXPECT_EQ(j.kit.PowerUp(bad), 1);
  EXPECT_EQ(j.kit.Translate(0)[1], 699u);
}

TEST(MtkFileTrans, AllowanceWrapsWhenTableExceedsRegions) {
  MtkJob j(500);  // 488 - 500 wraps
  j.kit.Build(0x63);
  SocketBlocks bad;
  bad[1] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
  EXPECT_EQ(j.kit.PowerUp(bad), 0);
  // The count check stays silent, but values from 488 (478 on socket 1) have
  // no region: every socket fails instead of taking blocks outside the regions.
  ASSERT_EQ(j.kit.host.fail_reports.size(), 4u);
  for (const std::string& line : j.kit.host.evt_log) EXPECT_EQ(line.find("max allowed"), std::string::npos) << line;
}

TEST(MtkFileTrans, NoFileSystemArea) {
  MtkJob j(kL, 0xFFFFFFFFu);
  j.kit.Build(0x63);
  EXPECT_TRUE(j.kit.host.block_enable_sets.empty());
  EXPECT_EQ(j.kit.host.block_enable_updates, 0u);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  EXPECT_EQ(j.kit.Translate(400)[1], 404u);
  EXPECT_EQ(j.kit.Translate(679)[0], 679u);
  // No code partition counts: the list page carries no entry and count 0xFFFF.
  KitLayout l = j.kit.Walk(KitOp::Program, nullptr);
  std::vector<u8> list = j.kit.Bytes(l.Page(0, 3, 3));
  EXPECT_EQ(Le32(list, 8), 0u);
  EXPECT_EQ(Le16(list, 160), 0xFFFFu);
}

TEST(MtkFileTrans, SettingErrors) {
  struct Case {
    const char* name;
    u32 value;  // 0xDEAD: leave the setting out
    u32 code;
    const char* message;
  } cases[] = {
      {"MTK Partition 16 MFlag", 0xDEAD, 553, "Missing parameter: MTK Partition 16 MFlag"},
      {"MTK Partition 10 CodeFlag", 0xDEAD, 553, "Missing parameter: MTK Partition 10 CodeFlag"},
      {"MTK Partition 7 Start", 701, 553, "Partition Address exceeds device size."},
      {"MTK Partition 7 Start", 700, 0, ""},
  };
  for (const Case& c : cases) {
    MtkJob j;
    if (c.value == 0xDEAD)
      j.kit.Unset(c.name);
    else
      j.kit.Set(c.name, c.value);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0x63); }, &msg), c.code) << c.name;
    EXPECT_EQ(msg, c.message);
    if (c.code) {
      ASSERT_FALSE(j.kit.host.raises.empty());
      EXPECT_EQ(j.kit.host.raises.back().file, "..\\BBMgr_MTK");
    }
  }
}

TEST(MtkFileTrans, TablePagesEndAtPartitionSize) {
  // 16 main words: four entries per table page; eight blocks fill pages 0 and 1.
  SchemeKit kit;
  kit.params.max_bad_blocks = 2;
  SetParts(kit, {{0, 2, 1, 0, 0}, {2, 1, 1, 0, 0}, {3, 8, 1, 1, 0}, {20, 4, 1, 0, 0}}, "MFlag", nullptr);
  kit.Build(0x63);
  ASSERT_EQ(kit.PowerUp({{{}, {5}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  std::vector<u8> p0 = kit.Bytes(l.Page(1, 3, 0)), p1 = kit.Bytes(l.Page(1, 3, 1));
  const u32 want[8] = {4, 6, 7, 8, 9, 10, 11, 12};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(Le32(p0, 4 * i), want[i]);
    EXPECT_EQ(Le32(p1, 4 * i), want[4 + i]);
  }
  EXPECT_TRUE(l.Page(1, 3, 2).FromImage());
  EXPECT_TRUE(l.Page(1, 3, 3).FromImage());
}

}  // namespace
