// MTK NAND FDM 4.5 (0x9d): packed code partitions behind the super-block pages,
// the Version 2 spare layout and the tags of the partition lists.
#include <gtest/gtest.h>

#include "BBMgr_MTK_FDM45.h"
#include "MtkKit.h"

using namespace mtktest;

namespace {

// Boot 0..1, super block 2, partitions 3 (3..5), 4 (6..9, room 20), 5 (10..11),
// file system from 40: one region, 100 logical blocks, pattern block 140, table 141.
const u32 kF = 40, kL = 100, kImage = kF + kL + 1 + 1;

struct Fdm45Job {
  SchemeKit kit{Geometry(kImage)};
  explicit Fdm45Job(u32 version = 0, u32 feature = 0) {
    SetParts(kit,
             {{0, 2, 1, 0, 0},
              {2, 1, 1, 0, 0},
              {3, 3, 1, 1, 0},
              {6, 4, 1, 2, 20},
              {10, 2, 1, 0, 0},
              {kF, 256, 0, 0, kL}},
             "MRFlag", "Max blocks");
    kit.Set("Version", version);
    kit.Set("Feature set", feature);
    kit.MakeImage();
    std::vector<u32> t;
    for (u32 i = 0; i < kL; ++i) t.push_back(i);
    PutTable(kit, kF + kL + 1, t);
  }
};

const SocketBlocks kBad = {{{}, {6}, {4, 28}, {}}};

TEST(MtkFdm45, PackedPartitionsFollowTheirPredecessors) {
  Fdm45Job j;
  j.kit.Build(0x9d);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  // Partition 4 starts after partition 3's last block (a bad base moves it up);
  // partition 5 at partition 4's start plus its 20 reserved blocks.
  const std::vector<u32> want[4] = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 26, 27},
      {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 27, 28},
      {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 27, 29},
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 26, 27},
  };
  for (int s = 0; s < 4; ++s)
    for (u32 b = 0; b < 12; ++b) EXPECT_EQ(j.kit.Translate(b)[s], want[s][b]) << "socket " << s << " block " << b;
  // Code blocks no packed partition covers stay unmapped.
  EXPECT_EQ(j.kit.Translate(12)[0], 699u);
  EXPECT_EQ(j.kit.Translate(kF)[2], 41u);
}

TEST(MtkFdm45, NoReservedRoomLaysOutByPlainSkip) {
  Fdm45Job j(0, 0);
  j.kit.Set("MTK Partition 4 Max blocks", 0);
  j.kit.Build(0x9d);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  for (u32 b : {6u, 10u, 12u, 26u}) EXPECT_EQ(j.kit.Translate(b)[2], b + 1) << b;
  EXPECT_EQ(j.kit.Translate(39)[2], 41u);
}

TEST(MtkFdm45, SuperBlockPages) {
  Fdm45Job j;
  j.kit.Build(0x9d);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  const int s = 2;
  // Header: only main bytes 0-30 change.
  std::vector<u8> head = ImagePage(j.kit, 2, 0);
  std::copy_n("MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31, head.begin());
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 2, 0)), head);

  // Record: c = 5, entries for partitions 3..5, the 0xFF run, zero tail, checksum.
  std::vector<u8> rec = ImagePage(j.kit, 2, 1);
  auto put = [&](std::vector<u8>& v, u32 at, u32 x) {
    for (int b = 0; b < 4; ++b) v[at + b] = (u8)(x >> (8 * b));
  };
  put(rec, 4, 3);
  const u32 entries[3][3] = {{3, 6, 6}, {7, 10, 26}, {27, 29, 29}};
  for (u32 k = 2; k < 16; ++k)
    for (u32 w = 0; w < 3; ++w) put(rec, (k < 12 ? 8 + 12 * (k - 2) : 144 + 12 * (k - 12)) + 4 * w, k < 5 ? entries[k - 2][w] : 0);
  std::fill(rec.begin() + 128, rec.begin() + 144, 0xFF);
  std::fill(rec.begin() + 192, rec.begin() + 268, 0x00);
  u32 sum = 0;
  for (u32 w = 0; w < 67; ++w) sum += Le32(rec, 4 * w);
  put(rec, 268, sum);
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 2, 1)), CodeSpare(rec));

  // List: partitions 3..12 with their starts and tags, count c - 2.
  std::vector<u8> list = ImagePage(j.kit, 2, 2);
  const u32 starts[3] = {3, 7, 27};
  for (u32 k = 2; k <= 11; ++k) put(list, 16 * (k - 2) + 8, k < 5 ? starts[k - 2] : 0);
  std::copy_n("ENFB", 4, list.begin() + 12);
  std::copy_n("RESB", 4, list.begin() + 16 + 12);
  put(list, 160, 3);
  EXPECT_EQ(j.kit.Bytes(l.Page(s, 2, 2)), CodeSpare(list));
  EXPECT_TRUE(l.Page(s, 2, 3).FromImage());
  EXPECT_EQ(l.mode[2 * 4 + 1], BadBlockMgr::DATA_MODE_PER_SOCKET);
}

TEST(MtkFdm45, PlainLayoutListPageTagsAndCount) {
  Fdm45Job j(0, 1);
  j.kit.Build(0x9d);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  EXPECT_TRUE(l.Page(0, 2, 0).FromImage());
  std::vector<u8> list = j.kit.Bytes(l.Page(2, 2, 3));
  EXPECT_EQ(Le32(list, 8), 2u);    // partition 2 (block 2)
  EXPECT_EQ(Le32(list, 24), 3u);   // partition 3 starts at block 3
  EXPECT_EQ(Le32(list, 40), 7u);   // partition 4: skip places block 6 at 7
  EXPECT_EQ(std::string(list.begin() + 28, list.begin() + 32), "ENFB");
  EXPECT_EQ(std::string(list.begin() + 44, list.begin() + 48), "RESB");
  EXPECT_EQ(Le32(list, 160), 4u);
}

TEST(MtkFdm45, Version2SpareLayout) {
  Fdm45Job j(2, 0);
  j.kit.Build(0x9d);
  ASSERT_EQ(j.kit.PowerUp(kBad), 0);
  KitLayout l = j.kit.Walk();
  // Code page: two ECC2 codes, no sum; the last two bytes keep the image's.
  std::vector<u8> got = j.kit.Bytes(l.Page(1, 2, 1));
  std::vector<u8> want = got;
  std::copy_n(ImagePage(j.kit, 2, 1).begin() + kMain, 16, want.begin() + kMain);
  for (u32 h = 0; h < 2; ++h) {
    u8 e[3] = {0xFF, 0xFF, 0xFF};
    ecc::BBMgr_MTK_FDM45::make_ecc_256_ECC2(e, want.data() + 256 * h);
    std::copy_n(e, 3, want.begin() + kMain + 8 + 3 * h);
  }
  EXPECT_EQ(got, want);

  // Pattern page: the value only in the main area; the code of spare 0-7 at 14-15.
  std::vector<u8> pat = j.kit.Bytes(l.Page(1, kF + kL, 0));
  std::vector<u8> img = ImagePage(j.kit, kF + kL, 0);
  EXPECT_EQ(Le32(pat, 64), 12u);
  EXPECT_EQ(Le32(pat, 320), 12u);
  EXPECT_TRUE(std::equal(img.begin() + kMain, img.begin() + kMain + 8, pat.begin() + kMain));
  u8 e8[2] = {0xFF, 0xFF};
  ecc::BBMgr_MTK_FDM45::make_ecc_8_ECC2(e8, img.data() + kMain);
  EXPECT_EQ(pat[kMain + 14], e8[0]);
  EXPECT_EQ(pat[kMain + 15], e8[1]);
}

TEST(MtkFdm45, RequiredSettings) {
  for (const char* name : {"Version", "Feature set", "MTK Partition 16 Max blocks", "MTK Partition 3 MRFlag"}) {
    Fdm45Job j;
    j.kit.Unset(name);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { j.kit.Build(0x9d); }, &msg), 553u) << name;
    EXPECT_EQ(msg, std::string("Missing parameter: ") + name);
  }
}

}  // namespace
