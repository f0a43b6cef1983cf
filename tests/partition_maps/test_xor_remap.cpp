// Address XOR remapping: the view numbering, skipping in the view, conversion back.
#include <gtest/gtest.h>

#include "BBMgr_BH200_Broadcom.h"
#include "Kit7.h"

using namespace s7;

TEST(XorRemap, ViewOfTheModulesDevice) {
  SchemeKit kit(Device());
  SetParts(kit, {{0, 63, 60}, {64, 1023, 900}});
  BBMgr_BH200_Broadcom* m = static_cast<BBMgr_BH200_Broadcom*>(kit.Build(0x56));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_dwStartOffset, 0x18000000u);
  EXPECT_EQ(m->WindowBlocks(), 4096u);
  EXPECT_TRUE(kit.debug.Contains("m_dev_blocks = 1024, m_dwStartOffset = 0x18000000\n"));
  EXPECT_FALSE(m->HasSpecialBBmark());
  EXPECT_EQ(m->GetSpecialBBmark(), nullptr);
  const u32 pairs[][2] = {{0, 992}, {31, 1023}, {992, 0}, {1023, 31}, {32, 960}};
  for (auto& p : pairs) {
    EXPECT_EQ(m->ViewOf(p[0]), p[1]);
    EXPECT_EQ(m->DeviceOf(p[1]), p[0]);
  }
  // Socket 0: device block 992 (view 0) bad; socket 1: device block 500, view 468,
  // outside partition 1's view range.
  kit.PowerUp({{{992}, {500}, {}, {}}});
  EXPECT_EQ(kit.Translate(0)[0], 993u);
  EXPECT_EQ(kit.Translate(31)[0], 960u);
  EXPECT_EQ(kit.Translate(30)[0], 1023u);
  for (int s = 1; s < 4; ++s) {
    EXPECT_EQ(kit.Translate(0)[s], 992u);
    EXPECT_EQ(kit.Translate(31)[s], 1023u);
    EXPECT_EQ(kit.Translate(32)[s], 960u);
    EXPECT_EQ(kit.Translate(63)[s], 991u);
  }
  EXPECT_EQ(m->m_dwPartBadBlocks[0][0], 1u);
  EXPECT_EQ(m->m_dwPartBadBlocks[1][0], 0u);
  EXPECT_EQ(m->m_dwPartBadBlocks[1][1], 1u);
  EXPECT_EQ(kit.Translate(1024)[0], kEmpty);
  std::vector<std::pair<u32, bool>> want;
  OffDown(want, 1023, 964);
  OffDown(want, 63, 60);
  EXPECT_EQ(Selection(kit), want);
}

TEST(XorRemap, StartOffsetByDeviceSize) {
  struct Case {
    u32 blocks;
    u32 offset;
  };
  const Case cases[] = {{1024, 0x18000000u}, {2048, 0x10000000u}, {4096, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks);
    BadBlockMgr::BB_SCHEME_PARAMS g = Device();
    g.dev_blocks = g.img_blocks = c.blocks;
    SchemeKit kit(g);
    SetParts(kit, {{0, 63, 60}});
    BBMgr_BH200_Broadcom* m = static_cast<BBMgr_BH200_Broadcom*>(kit.Build(0x56));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_dwStartOffset, c.offset);
    if (c.blocks == 2048) {
      EXPECT_EQ(m->ViewOf(0), 2016u);
      EXPECT_EQ(m->ViewOf(2047), 31u);
    }
  }
}

TEST(XorRemap, ShortPartitionAndStopsAndErrors) {
  SchemeKit kit(Device());
  SetParts(kit, {{0, 63, 62}, {64, 1023, 900}});
  ASSERT_NE(kit.Build(0x56), nullptr);
  kit.PowerUp({{{}, {}, {992, 993, 994}, {}}});
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
  bool logged = false;
  for (const std::string& l : kit.host.evt_log) logged |= l == "Not enough blocks in partition 0 on DUT2 \n";
  EXPECT_TRUE(logged);

  // The base judgement stops the job: no maps.
  SchemeKit stop(Device());
  SetParts(stop, {{0, 63, 62}});
  ASSERT_NE(stop.Build(0x56), nullptr);
  stop.host.report_false_always = true;
  EXPECT_NE(stop.PowerUp({{{0}, {}, {}, {}}}), 0);
  EXPECT_EQ(stop.Translate(5)[1], kEmpty);

  BadBlockMgr::BB_SCHEME_PARAMS big = Device();
  big.dev_blocks = big.img_blocks = 8192;
  SchemeKit wide(big);
  SetParts(wide, {{0, 63, 62}, {4096, 8191, 100}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { wide.Build(0x56); }, &msg), 553u);
  EXPECT_EQ(msg, "Partition End Address exceeds device size.");
  wide.Destroy();
  EXPECT_EQ(wide.host.LiveAllocations(), 0u);
}
