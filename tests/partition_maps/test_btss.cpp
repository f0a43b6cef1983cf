// BTSS list and STAT pages in block 0: golden bytes, codes, CRCs, selection.
#include <gtest/gtest.h>

#include "BBMgr_MPF_BTTS.h"
#include "Kit7.h"

using namespace s7;

namespace {

// 64 blocks of 8 pages of 1024 + 32 words (2048 + 64 bytes).
BadBlockMgr::BB_SCHEME_PARAMS Geo() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Device();
  p.dev_blocks = p.img_blocks = 64;
  p.pages_per_block = 8;
  p.max_bad_blocks = 8;
  return p;
}

void SetBtss(SchemeKit& kit, const std::vector<Part>& parts) {
  SetParts(kit, parts);
  for (u32 j = 1; j <= 16; ++j) kit.Set("QMP Partition " + std::to_string(j) + " Attribute", j);
}

std::vector<u8> Bytes(const u8* p, u32 from, u32 n) { return std::vector<u8>(p + from, p + from + n); }

const std::vector<u8> kFfCode = {0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A};

}  // namespace

TEST(Btss, EmptyListAndStatPages) {
  SchemeKit kit(Geo());
  SetBtss(kit, {{1, 31, 28}, {32, 63, 30}});
  ASSERT_NE(kit.Build(0xED), nullptr);
  kit.PowerUp();
  KitLayout l = kit.Walk();
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u8> list = kit.Bytes(l.Page(s, 0, 0));
    ASSERT_EQ(list.size(), 2112u);
    EXPECT_EQ(Bytes(list.data(), 0, 8), (std::vector<u8>{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x00, 0x34, 0xF7}));
    for (u32 i = 8; i < 2048; ++i) ASSERT_EQ(list[i], 0xFF) << i;
    EXPECT_EQ(Bytes(list.data(), 2052, 13),
              (std::vector<u8>{0x90, 0x1C, 0x3A, 0x0D, 0x2D, 0x49, 0x15, 0x0F, 0x80, 0x6D, 0x90, 0x32, 0x8C}));
    for (u32 k = 1; k < 4; ++k) EXPECT_EQ(Bytes(list.data(), 2052 + 14 * k, 13), kFfCode) << k;
    for (u32 i : {2048u, 2049u, 2050u, 2051u, 2065u, 2079u, 2093u, 2107u, 2108u, 2109u, 2110u, 2111u})
      EXPECT_EQ(list[i], 0xFF) << i;
    EXPECT_EQ(kit.Bytes(l.Page(s, 0, 1)), list);
    EXPECT_EQ(kit.Bytes(l.Page(s, 0, 2)), list);
    const std::vector<u8> stat = kit.Bytes(l.Page(s, 0, 3));
    EXPECT_EQ(Bytes(stat.data(), 0, 16), (std::vector<u8>{'S', 'T', 'A', 'T', 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
    for (u32 i = 16; i < 1266; ++i) ASSERT_EQ(stat[i], 0xFF) << i;
    EXPECT_EQ(Bytes(stat.data(), 1266, 4), (std::vector<u8>{0, 0, 0, 0}));
    for (u32 i = 1270; i < 2020; ++i) ASSERT_EQ(stat[i], 0xFF) << i;
    EXPECT_EQ(stat[2020], 0xB8);
    EXPECT_EQ(stat[2021], 0x1F);
    for (u32 i = 2022; i < 2048; ++i) ASSERT_EQ(stat[i], 0xFF) << i;
    // Page 4 onward of block 0 comes from the image.
    EXPECT_EQ(l.Page(s, 0, 4).image_offset, (s64)4 * 2112);
    EXPECT_EQ(l.Phys(s, 0), 0u);
  }
  EXPECT_EQ(l.mode[0], BadBlockMgr::DATA_MODE_PER_SOCKET);
  // Selection: block 0 and the data blocks only.
  for (u32 b = 0; b < 64; ++b) EXPECT_EQ(kit.host.BlockSelected(1, b), b < 29 || (b >= 32 && b < 62)) << b;
  EXPECT_EQ(kit.host.block_enable_updates, 1u);
}

TEST(Btss, ListedBlocksAndTheirCrc) {
  BadBlockMgr::BB_SCHEME_PARAMS g = Geo();
  g.dev_blocks = g.img_blocks = 1024;
  g.pages_per_block = 4;
  SchemeKit kit(g);
  SetBtss(kit, {{1, 511, 500}, {512, 1023, 500}});
  ASSERT_NE(kit.Build(0xED), nullptr);
  kit.PowerUp({{{}, {291, 768}, {}, {}}});
  BBMgr_MPF_BTTS* m = kit.As<BBMgr_MPF_BTTS>();
  const u8* list = m->ListPage(1);
  EXPECT_EQ(Bytes(list, 4, 6), (std::vector<u8>{0x00, 0x02, 0x01, 0x23, 0x03, 0x00}));
  const int crc = ecc::BBMgr_MPF_BTTS::CalcCRC(list, 10);
  EXPECT_EQ(list[10], (u8)(crc >> 8));
  EXPECT_EQ(list[11], (u8)crc);
  EXPECT_EQ(list[12], 0xFF);
  EXPECT_EQ(m->StatPage(1)[5], 2u);
  EXPECT_EQ(m->ListPage(0)[5], 0u);
  EXPECT_EQ(kit.Translate(291)[1], 292u);
  EXPECT_EQ(kit.Translate(768)[1], 769u);
}

TEST(Btss, SettingsAndErrors) {
  SchemeKit kit(Geo());
  SetBtss(kit, {{1, 31, 28}});
  kit.Unset("QMP Partition 9 Attribute");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xED); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: QMP Partition 9 Attribute");

  SchemeKit small(Geo());
  SetBtss(small, {{1, 31, 28}});
  small.host.SetWorkSpaceSize(0x4200 - 1);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { small.Build(0xED); }, &msg), 545u);
  EXPECT_EQ(msg, "Work Space not large enough, check Database !!!");

  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    Part part;
    std::string message;
  };
  const Case cases[] = {
      {Geo(), {1, 65, 28}, "Partition End Address exceeds device size."},
      {Geo(), {60, 63, 5}, "Partition Length is invalid value."},
      {Geo(), {0x80000000u, 63, 5}, "Partition Start Address is invalid value."},
      {Small(), {1, 31, 28}, "Page Size is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SchemeKit k(c.geo);
    SetBtss(k, {c.part});
    EXPECT_EQ(SchemeKit::RaiseCode([&] { k.Build(0xED); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
    k.Destroy();
    EXPECT_EQ(k.host.LiveAllocations(), 0u);
  }
  // A short partition is reported on its socket; the pages still come.
  SchemeKit shortp(Geo());
  SetBtss(shortp, {{1, 31, 29}, {32, 63, 30}});
  ASSERT_NE(shortp.Build(0xED), nullptr);
  shortp.PowerUp({{{3, 4, 5}, {}, {}, {}}});
  ASSERT_EQ(shortp.host.fail_reports.size(), 1u);
  bool logged = false;
  for (const std::string& l : shortp.host.evt_log) logged |= l == "Not enough blocks in partition 0 on DUT4 \n";
  EXPECT_TRUE(logged);
  EXPECT_EQ(shortp.As<BBMgr_MPF_BTTS>()->ListPage(0)[5], 3u);
}
