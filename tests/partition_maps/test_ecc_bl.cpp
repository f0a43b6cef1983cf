// ECC BL block table: page 0 of block 0 per socket with the physical blocks of
// logical blocks 1 to 32 and a SmartMedia ECC of the main area.
#include <gtest/gtest.h>

#include "BBMgr_Skip_ECC_BL.h"
#include "Kit7.h"

using namespace s7;

namespace {

// 512 blocks of 2 pages of 2048 + 64 bytes, 8-bit.
BadBlockMgr::BB_SCHEME_PARAMS Geo() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Device();
  p.bus_width = 8;
  p.page_main_words = 2048;
  p.page_spare_words = 64;
  p.dev_blocks = p.img_blocks = 512;
  p.pages_per_block = 2;
  p.max_bad_blocks = 8;
  return p;
}

}  // namespace

TEST(EccBl, TablePageOnEverySocket) {
  SchemeKit kit(Geo());
  // Logical blocks 21 to 24 lie in no partition; partition 3 starts at block 299.
  SetParts(kit, {{0, 20, 18}, {25, 298, 250}, {299, 511, 200}});
  ASSERT_NE(kit.Build(0x105), nullptr);
  SocketBlocks bad;
  bad[1] = {5};
  bad[2] = {298};  // partition 2's reserve: partition 3 stays in place
  kit.PowerUp(bad);
  kit.MakeImage();
  KitLayout l = kit.Walk();
  const u8* img = kit.host.image.data();
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    std::vector<u8> want(img, img + 2048);
    for (u32 k = 0; k < 32; ++k) {
      const u32 logical = k + 1;
      u8 v = 0xFF;
      if (logical <= 20) v = (u8)(s == 1 && logical >= 5 ? logical + 1 : logical);
      if (logical >= 25) v = (u8)logical;
      want[8 + k] = v;
    }
    want.resize(2112, 0xFF);
    for (u32 j = 0; j < 8; ++j) {
      u8 e1, e2, e3;
      ::SmartMediaEcc21(want.data() + 256 * j, &e1, &e2, &e3);
      want[2048 + 4 * j] = e2;
      want[2049 + 4 * j] = e1;
      want[2050 + 4 * j] = e3;
    }
    EXPECT_EQ(kit.Bytes(l.Page(s, 0, 0)), want);
    EXPECT_EQ(l.Page(s, 0, 1).image_offset, (s64)2112);
    EXPECT_EQ(l.Page(s, 300, 0).image_offset, (s64)600 * 2112);
  }
  EXPECT_EQ(l.mode[0], BadBlockMgr::DATA_MODE_PER_SOCKET);
  EXPECT_EQ(l.mode[1], BadBlockMgr::DATA_MODE_SINGLE);
  BBMgr_Skip_ECC_BL* m = kit.As<BBMgr_Skip_ECC_BL>();
  EXPECT_FALSE(m->HasSpecialBBmark());
  EXPECT_EQ(m->GetSpecialBBmark(), nullptr);
}

TEST(EccBl, LowEightBitsOfHighBlocks) {
  SchemeKit kit(Geo());
  SetParts(kit, {{0, 0, 1}, {300, 511, 200}});
  ASSERT_NE(kit.Build(0x105), nullptr);
  kit.PowerUp();
  BBMgr_Skip_ECC_BL* m = kit.As<BBMgr_Skip_ECC_BL>();
  // Logical block 1 is outside; the table tells only logical blocks 1 to 32.
  EXPECT_EQ(m->m_pBlockTable[0][0], 0xFF);
  SchemeKit k2(Geo());
  SetParts(k2, {{0, 0, 1}, {1, 511, 500}});
  ASSERT_NE(k2.Build(0x105), nullptr);
  SocketBlocks bad;
  for (u32 b = 2; b < 9; ++b) bad[3].push_back(b);
  k2.PowerUp(bad);
  EXPECT_EQ(k2.As<BBMgr_Skip_ECC_BL>()->m_pBlockTable[3][0], 1u);
  EXPECT_EQ(k2.As<BBMgr_Skip_ECC_BL>()->m_pBlockTable[3][1], 9u);
  // A physical block of 300 is written as 0x2C.
  BadBlockMgr::BB_SCHEME_PARAMS g = Geo();
  g.max_bad_blocks = 300;
  SchemeKit k3(g);
  SetParts(k3, {{0, 0, 1}, {1, 400, 32}});
  ASSERT_NE(k3.Build(0x105), nullptr);
  SocketBlocks many;
  for (u32 b = 2; b < 300; ++b) many[2].push_back(b);
  k3.PowerUp(many);
  EXPECT_EQ(k3.Translate(2)[2], 300u);
  EXPECT_EQ(k3.As<BBMgr_Skip_ECC_BL>()->m_pBlockTable[2][1], 0x2C);
  EXPECT_EQ(k3.As<BBMgr_Skip_ECC_BL>()->m_pBlockTable[1][1], 2u);
}

TEST(EccBl, GeometryAndSettings) {
  SchemeKit kit(Small());
  SetParts(kit, {{0, 9, 5}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x105); }, &msg), 553u);
  EXPECT_EQ(msg, "Page Size is not supported");
  // The module's 16-bit device: the page's ECC would read as block 0's bad-block mark.
  SchemeKit wide(Device());
  SetParts(wide, {{0, 9, 5}});
  EXPECT_EQ(SchemeKit::RaiseCode([&] { wide.Build(0x105); }, &msg), 553u);
  EXPECT_EQ(msg, "The block 0 ECC lies on the bad-block mark of a 16-bit device.");
  SchemeKit missing(Geo());
  SetParts(missing, {{0, 9, 5}});
  missing.Unset("QMP Partition 3 Start");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { missing.Build(0x105); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: QMP Partition 3 Start");
  SchemeKit ok(Geo());
  SetParts(ok, {{0, 9, 5}, {10, 511, 400}});
  ASSERT_NE(ok.Build(0x105), nullptr);
  ok.PowerUp({{{}, {}, {1, 2, 3, 4, 5, 6}, {}}});
  bool logged = false;
  for (const std::string& l : ok.host.evt_log) logged |= l == "Not enough blocks in partition 0 on SKT 2 \n";
  EXPECT_TRUE(logged);
  EXPECT_EQ(ok.host.block_enable_updates, 16u);
  ok.Destroy();
  EXPECT_EQ(ok.host.LiveAllocations(), 0u);
}
