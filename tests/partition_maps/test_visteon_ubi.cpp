// Visteon UBI partitions: 256 slots; inside the UBI area short partitions fail no
// socket and blocks that no longer fit stay unplaced and unprogrammed.
#include <gtest/gtest.h>

#include "BBMgr_Visteon_UBI.h"
#include "Kit7.h"

using namespace s7;

namespace {

// 128 blocks of 2 pages of 256 + 8 words.
BadBlockMgr::BB_SCHEME_PARAMS Geo() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.dev_blocks = p.img_blocks = 128;
  p.pages_per_block = 2;
  return p;
}

bool Logged(const SchemeKit& kit, const std::string& line) {
  for (const std::string& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(VisteonUbi, ShortPartitionInsideAndOutsideTheUbiArea) {
  for (u32 mtd1 : {100u, 110u}) {
    SCOPED_TRACE(mtd1);
    SchemeKit kit(Geo());
    kit.Set("MTD1 Start block", mtd1);
    kit.Set("MTD3 Start block", 120);
    SetParts(kit, {{0, 99, 90}, {100, 109, 8}, {110, 127, 10}}, "QMP", 1, 256);
    BBMgr_Visteon_UBI* m = static_cast<BBMgr_Visteon_UBI*>(kit.Build(0x114));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_MTD1_StartBLK, mtd1);
    EXPECT_EQ(m->m_MTD3_StartBLK, 120u);
    EXPECT_TRUE(kit.debug.Contains("PassCCCCC\n"));
    kit.PowerUp({{{101, 102, 103}, {}, {}, {}}});
    EXPECT_EQ(kit.Translate(100)[0], 100u);
    EXPECT_EQ(kit.Translate(101)[0], 104u);
    EXPECT_EQ(kit.Translate(106)[0], 109u);
    for (u32 k : {107u, 108u, 109u}) EXPECT_EQ(kit.Translate(k)[0], kEmpty) << k;
    EXPECT_EQ(kit.Translate(107)[1], 107u);
    if (mtd1 == 100) {
      EXPECT_TRUE(kit.host.fail_reports.empty());
    } else {
      ASSERT_EQ(kit.host.fail_reports.size(), 1u);
      EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
      EXPECT_TRUE(Logged(kit, "Not enough blocks in partition 1 on SKT 4 \n"));
    }
    KitLayout l = kit.Walk();
    EXPECT_FALSE(l.Page(0, 107, 0).present);
    EXPECT_TRUE(l.Page(1, 107, 0).present);
    EXPECT_EQ(l.mode[107 * 2], BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(l.Phys(0, 106), 109u);
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
}

TEST(VisteonUbi, WithoutTheSettingEveryPartitionIsJudged) {
  SchemeKit kit(Geo());
  SetParts(kit, {{0, 99, 90}, {100, 127, 26}}, "QMP", 1, 256);
  ASSERT_NE(kit.Build(0x114), nullptr);
  EXPECT_EQ(kit.host.block_enable_updates, 256u);
  kit.PowerUp({{{}, {}, {110, 111, 112}, {}}});
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
}

TEST(VisteonUbi, PagesOutsideAndErrors) {
  SchemeKit kit(Geo());
  SetParts(kit, {{0, 99, 90}}, "QMP", 1, 256);
  BadBlockMgr* m = kit.Build(0x114);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Codes(m->GetSpecialBBmark()), Table(16, {{0, 2}, {5, 2}}));
  kit.PowerUp();
  kit.MakeImage();
  ImagePageInfo w = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4];
  m->PageDataGet(100, 0, mode, pages, w);  // outside every partition
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(pages[s], nullptr);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { m->PageDataGet(128, 0, mode, pages, w); }), 40u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { m->PageDataGet(3, 2, mode, pages, w); }), 40u);

  SchemeKit bad(Pages(512, 16));
  SetParts(bad, {{0, 9, 5}}, "QMP", 1, 256);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { bad.Build(0x114); }, &msg), 553u);
  EXPECT_EQ(msg, "Page Size is not supported");
  SchemeKit missing(Geo());
  SetParts(missing, {{0, 9, 5}}, "QMP", 1, 256);
  missing.Unset("QMP Partition 200 End");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { missing.Build(0x114); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: QMP Partition 200 End");
}
