// MTK WCT/SE2/CS5 Style V306 (0xb9): U-Image before a B-Image, rotated
// partitions, the ex-header fields written while pages are generated, remap
// records reset with new devices, and a silent debug port.
#include <gtest/gtest.h>

#include "BBMgr_MTK_WCT_V306.h"
#include "MtkKit.h"
#include "WctKit.h"

using namespace mtktest;

namespace {

void Put32(std::vector<u8>& v, size_t at, u32 x) {
  for (int b = 0; b < 4; ++b) v[at + b] = (u8)(x >> (8 * b));
}

// The ex-header FMD5 job of the 0xb2 tests.
using V306Job = WctFmd5Job;

TEST(MtkWctV306, UImageBeforeBImage) {
  V306Job j(0x10, 0x81);
  ASSERT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0xb9); }), 0u);
  EXPECT_EQ(j.kit.As<BBMgr_MTK_WCT_V306>()->UImageIndex(), 3u);
  ASSERT_EQ(j.kit.PowerUp(), 0);
  KitLayout l = j.kit.Walk();
  // Locations (map-table indexes): block 7 -> 10, 8 -> 11, 9 -> 12, 10 -> 13.
  std::vector<u8> list = j.kit.Bytes(l.Page(0, 6, 2)), img = ImagePage(j.kit, 6, 2);
  EXPECT_TRUE(std::equal(img.begin() + 16, img.begin() + 32, list.begin() + 16));  // U-Image entry
  EXPECT_EQ(Le32(list, 8), 0u);
  EXPECT_EQ(Le32(list, 40), 0u);  // the B-Image is past the limit
  EXPECT_EQ(std::string(list.begin() + 44, list.begin() + 48), "ENFB");
  EXPECT_EQ(Le32(list, 160), 1u);

  std::vector<u8> space = j.kit.Bytes(l.Page(0, 6, 1));
  EXPECT_EQ(Le32(space, 4), 0u);
  for (u32 w = 0; w < 3; ++w) EXPECT_EQ(Le32(space, 8 + 4 * w), 0u);
  const u32 slot[4] = {10, 11, 12, 13};
  for (u32 w = 0; w < 4; ++w) EXPECT_EQ(Le32(space, 128 + 4 * w), slot[w]) << w;
}

TEST(MtkWctV306, ImageOrderErrors) {
  struct Case {
    u32 attr3, attr4;
    const char* message;
  } cases[] = {
      {0x10, 1, "U-Image is not the last code image"},
      {0x80, 0x81, "B-Image is not the last code image"},
  };
  for (const Case& c : cases) {
    V306Job j(c.attr3, c.attr4);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0xb9); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(j.kit.host.raises.back().file, "..\\BBMgr_MTK_WCT_V306");
  }
}

TEST(MtkWctV306, RotatedPartition) {
  V306Job j(0, 0x40);
  j.kit.Build(0xb9);
  ASSERT_EQ(j.kit.PowerUp({{{}, {11}, {}, {}}}), 0);
  // Socket 1: partition 4 took 21 and 22, rotated by one.
  EXPECT_EQ(j.kit.Translate(9)[1], 22u);
  EXPECT_EQ(j.kit.Translate(10)[1], 21u);
  EXPECT_EQ(j.kit.Translate(9)[0], 21u);
  EXPECT_EQ(j.kit.Translate(10)[0], 20u);
  // Bit 6 gives the partition its block-address page: block 10 now holds index 13.
  KitLayout l = j.kit.Walk();
  std::vector<u8> addr = j.kit.Bytes(l.Page(1, 9, 0));
  EXPECT_EQ(Le32(addr, 0), 13u);
}

TEST(MtkWctV306, ExHeaderFieldsInPlace) {
  // The record ends at the end of page 0: only page 0 carries it.
  V306Job j(0, 1, 384);
  j.kit.Build(0xb9);
  ASSERT_EQ(j.kit.PowerUp({{{}, {11}, {}, {}}}), 0);
  KitLayout l = j.kit.Walk();
  for (u32 blk : {4u, 5u}) {
    std::vector<u8> want = ImagePage(j.kit, blk, 0);
    Put32(want, 384 + 32, 2);
    Put32(want, 384 + 36, 4);
    Put32(want, 384 + 72, 4);
    EXPECT_EQ(j.kit.Bytes(l.Page(1, blk, 0)), CodeSpare(want)) << blk;
    EXPECT_TRUE(l.Page(1, blk, 1).FromImage()) << blk;
  }
}

TEST(MtkWctV306, SplitRecordKeepsEachBlocksOwnBytes) {
  V306Job j;
  j.kit.Build(0xb9);
  ASSERT_EQ(j.kit.PowerUp(), 0);
  KitLayout l = j.kit.Walk();
  // A record at 448: fields 32 and 36 on page 0 (at 480, 484), field 72 on page 1 at 8.
  for (u32 blk : {4u, 5u}) {
    std::vector<u8> w0 = ImagePage(j.kit, blk, 0), w1 = ImagePage(j.kit, blk, 1);
    Put32(w0, 480, 2);
    Put32(w0, 484, 3);
    EXPECT_EQ(j.kit.Bytes(l.Page(0, blk, 0)), CodeSpare(w0)) << blk;
    Put32(w1, 8, 3);  // record offset 72: location of block 5
    EXPECT_EQ(j.kit.Bytes(l.Page(0, blk, 1)), CodeSpare(w1)) << blk;
  }
}

TEST(MtkWctV306, NewDevicesClearRemapRecords) {
  V306Job j;
  j.kit.Build(0xb9);
  ASSERT_EQ(j.kit.PowerUp({{{}, {101}, {}, {}}}), 0);
  BBMgr_MTK_WCT_V306* m = j.kit.As<BBMgr_MTK_WCT_V306>();
  EXPECT_EQ(m->m_remap_records[1][0], 0u);  // region 0
  m->NewDevicesNotify();
  for (u32 i = 0; i < 10 * m->m_blk_bad_max; ++i) ASSERT_EQ(m->m_remap_records[1][i], 0xFF) << i;
}

TEST(MtkWctV306, SilentDebugPort) {
  V306Job j;
  j.kit.Build(0xb9);
  ASSERT_EQ(j.kit.PowerUp({{{}, {101}, {}, {}}}), 0);
  j.kit.Walk();
  j.kit.Destroy();
  for (const char* t : {"BBMgr_MTK_WCT", "remap_idx", "disk_loop", "m_Feature"})
    EXPECT_FALSE(j.kit.debug.Contains(t)) << t;
}

}  // namespace
