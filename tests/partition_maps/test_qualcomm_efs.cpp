// Qualcomm EFS layouts: boot/code partition, padding and EFS area per socket; the
// three bad-block judgements; the padding of the skip variant.
#include <gtest/gtest.h>

#include "BBMgr_QualcommEFS.h"
#include "BBMgr_QualcommSkipEFS.h"
#include "Kit7.h"

using namespace s7;

namespace {

// 64 blocks, 12 bad blocks allowed: NumBlocksProgGet = 52.
void SetEfs(SchemeKit& kit, u32 dev_start, u32 img_start, u32 boot) {
  kit.Set("EFS: Device Start block", dev_start);
  kit.Set("EFS: Image Start block", img_start);
  kit.Set("EFS: Boot/Code Partition Size", boot);
}

bool Logged(const SchemeKit& kit, const std::string& line) {
  for (const std::string& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(QualcommEfs, DefaultsAndPaddingSelection) {
  SchemeKit kit(Device());
  BBMgr_QualcommEFS* m = static_cast<BBMgr_QualcommEFS*>(kit.Build(0x9));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_dwImgFSStart, 1023u);
  EXPECT_EQ(m->m_dwDevFSStart, 1023u);
  EXPECT_EQ(m->m_dwBootCodeSize, 900u);
  EXPECT_EQ(m->m_dwPadBlocks, 123u);
  std::vector<std::pair<u32, bool>> want;
  for (u32 b = 900; b < 1023; ++b) want.push_back({b, false});
  EXPECT_EQ(Selection(kit), want);
  EXPECT_EQ(kit.host.block_enable_updates, 0u);
  EXPECT_EQ(m->NumBlocksProgGet(), 1004u);
}

TEST(QualcommEfs, MapsBootPaddingAndFsArea) {
  for (u32 id : {0x9u, 0x38u, 0x2bu}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    SetEfs(kit, 40, 36, 20);
    ASSERT_NE(kit.Build(id), nullptr);
    kit.PowerUp({{{3, 41, 42}, {}, {}, {}}});
    EXPECT_TRUE(kit.host.fail_reports.empty());
    EXPECT_EQ(kit.Translate(2)[0], 2u);
    EXPECT_EQ(kit.Translate(3)[0], 4u);
    EXPECT_EQ(kit.Translate(19)[0], 20u);
    EXPECT_EQ(kit.Translate(36)[0], 40u);
    EXPECT_EQ(kit.Translate(37)[0], 43u);
    EXPECT_EQ(kit.Translate(51)[0], 57u);  // the last block below NumBlocksProgGet (52)
    EXPECT_EQ(kit.Translate(37)[1], 41u);
    if (id == 0x2b) {
      // Padding on the good blocks behind the boot/code partition.
      EXPECT_EQ(kit.Translate(20)[0], 21u);
      EXPECT_EQ(kit.Translate(35)[0], 36u);
      EXPECT_EQ(kit.Translate(35)[1], 35u);
    } else {
      for (u32 k : {20u, 27u, 35u}) EXPECT_EQ(kit.Translate(k)[0], kEmpty) << k;
    }
    KitLayout l = kit.Walk();
    EXPECT_FALSE(l.Walked(25));
    EXPECT_EQ(l.Phys(0, 50), 56u);
  }
}

TEST(QualcommEfs, SkipPaddingStopsAtTheDeviceFsStart) {
  SchemeKit kit(Small());
  SetEfs(kit, 40, 40, 30);
  ASSERT_NE(kit.Build(0x2b), nullptr);
  kit.PowerUp({{{5, 6, 41}, {}, {}, {}}});
  EXPECT_EQ(kit.Translate(37)[0], 39u);
  for (u32 k : {38u, 39u}) EXPECT_EQ(kit.Translate(k)[0], kEmpty) << k;
  // Blocks 38 and 39 leave the erase selection; the bad block above the FS start is still skipped.
  std::vector<u32> erase_off;
  for (const auto& c : kit.host.block_enable_sets)
    if (c.kind == 0 && !c.on) erase_off.push_back(c.block);
  EXPECT_EQ(erase_off, (std::vector<u32>{38, 39}));
  EXPECT_EQ(kit.Translate(40)[0], 40u);
  EXPECT_EQ(kit.Translate(41)[0], 42u);
}

TEST(QualcommEfs, Judgements) {
  struct Case {
    const char* what;
    u32 id;
    std::vector<u32> bad;
    const char* line;  // null: the socket passes
  };
  // Device FS start 30, boot 28: two blocks of padding.
  const Case cases[] = {
      {"FS start bad", 0x9, {30}, "Device FS start block is bad"},
      {"FS start bad, 6280", 0x38, {30}, nullptr},
      {"FS start bad, skip", 0x2b, {30}, nullptr},
      {"two before the start", 0x9, {3, 4}, nullptr},
      {"three before the start", 0x9, {3, 4, 5},
       "There are too many bad blocks before the FS start on the device need:2 blocks of padding on DUT2 \n"},
      {"three before the start, skip", 0x2b, {3, 4, 30},
       "There are too many bad blocks before the FS start on the device need:2 blocks of padding on DUT2 \n"},
      {"three anywhere, 6280", 0x38, {3, 50, 51}, "Reserved block array too small, need:3 blocks on DUT2 \n"},
      {"two anywhere, 6280", 0x38, {3, 50}, nullptr},
      {"three after the start", 0x9, {31, 50, 51}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(Small());
    SetEfs(kit, 30, 30, 28);
    ASSERT_NE(kit.Build(c.id), nullptr);
    SocketBlocks bad;
    bad[2] = c.bad;
    EXPECT_EQ(kit.PowerUp(bad), 0);
    if (!c.line) {
      EXPECT_TRUE(kit.host.fail_reports.empty());
      continue;
    }
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
    EXPECT_EQ(kit.host.fail_reports[0].value, 1u);
    if (std::string(c.line) == "Device FS start block is bad")
      EXPECT_TRUE(Logged(kit, "Device FS Start block is bad on DUT 2."));
    else
      EXPECT_TRUE(Logged(kit, c.line));
  }
  // A refused report stops the job without maps.
  SchemeKit kit(Small());
  SetEfs(kit, 30, 30, 28);
  ASSERT_NE(kit.Build(0x9), nullptr);
  kit.host.report_false_always = true;
  EXPECT_EQ(kit.PowerUp({{{30}, {}, {}, {}}}), 1);
  EXPECT_EQ(kit.Translate(0)[1], kEmpty);
}

TEST(QualcommEfs, FsAreaPastTheDeviceFailsTheSocket) {
  SchemeKit kit(Small());
  SetEfs(kit, 52, 40, 30);
  ASSERT_NE(kit.Build(0x9), nullptr);
  kit.PowerUp({{{}, {55}, {}, {}}});
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
  EXPECT_TRUE(Logged(kit, "Not enough blocks for the FS area on DUT3 \n"));
  EXPECT_EQ(kit.Translate(50)[1], 63u);
  EXPECT_EQ(kit.Translate(51)[0], 63u);
}

TEST(QualcommEfs, SettingErrors) {
  struct Case {
    u32 dev, img, boot;
    std::string message;
  };
  const Case cases[] = {
      {30, 31, 20, "Device FS start is less than the Image FS start."},
      {64, 40, 20, "Device FS start exceeds device size."},
      {30, 30, 31, "Boot/Code partition size exceeds the Device FS start."},
  };
  for (u32 id : {0x9u, 0x38u, 0x2bu}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      SchemeKit kit(Small());
      SetEfs(kit, c.dev, c.img, c.boot);
      std::string msg;
      EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(id); }, &msg), 553u);
      EXPECT_EQ(msg, c.message);
      kit.Destroy();
      EXPECT_EQ(kit.host.LiveAllocations(), 0u);
    }
  }
  // Boot/code size 0: padding from logical block 0.
  SchemeKit kit(Small());
  SetEfs(kit, 10, 10, 0);
  ASSERT_NE(kit.Build(0x9), nullptr);
  kit.PowerUp();
  EXPECT_EQ(kit.Translate(0)[0], kEmpty);
  EXPECT_EQ(kit.Translate(10)[0], 10u);
  kit.Destroy();
  const std::string dbg = kit.debug.Text();
  EXPECT_NE(dbg.find("BBMgr_QualcommEFS: dtor\n"), std::string::npos);
}
