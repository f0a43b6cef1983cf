// The base schemes None, Skip and Qualcomm, and the entries that register Skip again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "BBMgr_None.h"
#include "BBMgr_Qualcomm.h"
#include "BBMgr_Skip.h"
#include "LM_Phapi.h"
#include "SchemeKit.h"

namespace {

// The skip placement stated plainly: logical block L goes to the (L + 1)-th block
// that is not listed bad.
u32 NthGoodBlock(const std::set<u32>& bad, u32 logical) {
  u32 good = 0;
  for (u32 p = 0;; ++p) {
    if (bad.count(p)) continue;
    if (good++ == logical) return p;
  }
}

std::set<u32> Listed(const BadBlockMgr* s, int k) {
  std::set<u32> out;
  for (u32 i = 0; i < s->m_bb_listed[k]; ++i) out.insert(s->m_bb_list[k][i].dwBlock);
  return out;
}

}  // namespace

TEST(BBMgrNone, MarkerOffsetSetting) {
  struct Case {
    bool set;
    u32 value, main_words, offset, code;
  } cases[] = {
      {false, 0, 1024, 0, 0}, {true, 0, 2048, 0, 0}, {true, 1, 2048, 48, 0}, {true, 2, 2048, 0, 0}, {true, 1, 1024, 0, 553},
  };
  for (const Case& c : cases) {
    SchemeKit kit(SchemeKit::DeviceGeometry());
    kit.params.page_main_words = c.main_words;
    if (c.set) kit.Set("Bad Block Marker Offset", c.value);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x0); }, &msg), c.code);
    if (c.code) {
      EXPECT_EQ(msg, "Invalid setting for \"BB Marker Offset\"");
      EXPECT_EQ(kit.host.raises.back().file, "BBMgr_None");
      continue;
    }
    EXPECT_EQ(kit.mark_offset, c.offset);
  }
}

// Bad blocks, block 0 and the required good area change nothing: one to one.
TEST(BBMgrNone, IgnoresBadBlocks) {
  SchemeKit kit;
  kit.params.max_bad_blocks = 20;
  kit.Set("Required good block area: Start block", 0);
  kit.Set("Required good block area: Number of blocks", 10);
  kit.Build(0x0);
  SocketBlocks bad;
  for (u32 b = 0; b < 30; ++b) bad[1].push_back(b * 2);
  bad[3] = {0, 5};
  EXPECT_EQ(kit.PowerUp(bad), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  EXPECT_EQ(kit.host.evt_log.back(), "Skt1 bad blocks= < 2> 0, 5,");

  const KitLayout l = kit.Walk();
  ASSERT_EQ(l.count, 64u);
  for (int k = 0; k < 4; ++k)
    for (u32 b = 0; b < l.blocks; ++b) {
      ASSERT_EQ(l.Phys(k, b), b);
      ASSERT_EQ(l.Page(k, b, 3).image_offset, (s64)(b * 4 + 3) * kit.PageBytes());
    }
  kit.debug.Clear();
  kit.Destroy();
  EXPECT_EQ(kit.debug.Text(), "BBMgr_None: dtor\nBadBlockMgr: dtor\n");
}

// An image larger than the device: the device's blocks are programmed, reads keep the
// image's count and stop with 40 where the device ends.
TEST(BBMgrNone, ImageLargerThanTheDevice) {
  SchemeKit kit;
  kit.params.img_blocks = 80;
  kit.Build(0x0);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 64u);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 80u);
  EXPECT_EQ(kit.PowerUp(), 0);
  EXPECT_EQ(kit.Walk(KitOp::Program).blocks, 64u);
  EXPECT_EQ(kit.Walk(KitOp::Verify).blocks, 64u);
  const ImagePageInfo upto = kit.Window(0, 64);
  EXPECT_EQ(kit.Walk(KitOp::Read, &upto).blocks, 64u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Walk(KitOp::Read); }), 40u);
  kit.host.current_op[0] = 13;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Walk(KitOp::Verify); }), 40u);
  EXPECT_EQ(kit.host.raises.back().file, "BBMgr_None");
  u32 t[4];
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->BlockNumTranslate(63, t); }), 0u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->BlockNumTranslate(64, t); }), 40u);
}

TEST(BBMgrSkip, BlockCounts) {
  struct Case {
    u32 img, max, count;
  } cases[] = {{1010, 20, 1004}, {900, 20, 900}, {1024, 0, 1024}, {1010, 1030, 1010}};
  for (const Case& c : cases) {
    SchemeKit kit(SchemeKit::DeviceGeometry());
    kit.params.img_blocks = c.img;
    kit.params.max_bad_blocks = c.max;
    kit.Construct(0x1);
    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), c.count) << c.img << "/" << c.max;
    EXPECT_EQ(kit.scheme->NumBlocksReadGet(), c.count);
  }
}

// The walk of every logical block on four sockets (small device: 64 blocks, 6 allowed,
// 58 logical blocks), reports in the order given.
TEST(BBMgrSkip, Walk) {
  struct Point {
    int socket;
    u32 logical, phys;
  };
  struct Case {
    const char* what;
    SocketBlocks reports;
    std::vector<Point> points;
    std::vector<std::string> judgement;  // event-log lines of BadBlocksReadNotify
    u32 failed_mask;
  } cases[] = {
      {"chains",
       {{{2, 3}, {5, 6, 7}, {}, {10, 11, 12, 13, 14, 15}}},
       {{0, 1, 1}, {0, 2, 4}, {0, 3, 5}, {1, 4, 4}, {1, 5, 8}, {2, 57, 57}, {3, 10, 16}, {3, 57, 63}},
       {},
       0},
      {"unsorted reports", {{{9, 3, 4}, {}, {}, {}}}, {{0, 3, 5}, {0, 6, 8}, {0, 7, 10}}, {}, 0},
      {"block 0", {{{}, {}, {0}, {}}}, {{2, 0, 1}, {2, 57, 58}}, {"Block 0 is bad on Skt2"}, 0x4},
      {"last blocks bad", {{{58, 59, 60, 61, 62, 63}, {}, {}, {}}}, {{0, 57, 57}}, {}, 0},
      {"more than allowed",
       {{{}, {1, 2, 3, 4, 5, 6, 7}, {}, {}}},
       {{1, 0, 0}, {1, 1, 7}, {1, 51, 57}},
       {"To many bad blocks on Skt3, need:8 blocks"},
       0x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit;
    BadBlockMgr* s = kit.Build(0x1);
    s->NewDevicesNotify();
    for (int k = 0; k < 4; ++k)
      for (u32 b : c.reports[k]) s->ReportBadBlock((u16)(1u << k), b);
    kit.host.ClearRecords();
    EXPECT_EQ(s->BadBlocksReadNotify(), 0);
    EXPECT_EQ(kit.host.evt_log, c.judgement);
    u32 failed = 0;
    for (auto& r : kit.host.fail_reports) failed |= r.mask;
    EXPECT_EQ(failed, c.failed_mask);

    const KitLayout l = kit.Walk();
    ASSERT_EQ(l.blocks, 58u);
    for (const Point& p : c.points) EXPECT_EQ(l.Phys(p.socket, p.logical), p.phys) << p.socket << ":" << p.logical;
    for (int k = 0; k < 4; ++k) {
      const std::set<u32> bad = Listed(s, k);
      for (u32 b = 0; b < l.blocks; ++b) {
        ASSERT_EQ(l.Phys(k, b), NthGoodBlock(bad, b)) << "socket " << k << " block " << b;
        ASSERT_EQ(l.Page(k, b, 1).image_offset, (s64)(b * 4 + 1) * kit.PageBytes());
      }
    }
  }
}

// The range check of the skip translation covers inactive sockets too.
TEST(BBMgrSkip, TranslationPastTheDeviceRaisesOnEverySocket) {
  SchemeKit kit;
  BBMgr_Skip* s = nullptr;
  kit.Build(0x1);
  s = kit.As<BBMgr_Skip>();
  ASSERT_NE(s, nullptr);
  for (u32 b = 10; b < 16; ++b) s->ReportBadBlock(0x8, b);
  kit.SetActiveDuts(0x7);
  u32 t[4];
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BlockNumTranslate(57, t); }), 0u);
  EXPECT_EQ(t[3], 63u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BlockNumTranslate(58, t); }), 40u);
  EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Skip");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BlockNumTranslate(58, t, 0); }), 40u);
  // The base form leaves the inactive socket's result out of range silently.
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BlockNumTranslate_Skip(58, t, 0); }), 0u);
  EXPECT_EQ(t[3], 64u);
  // A first block above the bad ones ignores them.
  s->BlockNumTranslate(20, t, 16);
  EXPECT_EQ(t[3], 20u);
}

// Every entry of the skip placement lays the same image out the same way.
TEST(BBMgrSkip, QualcommAndTheAliasesLayOutAsSkip) {
  SocketBlocks bad = {{{2, 3}, {0, 9, 10}, {63}, {5, 6, 7, 8, 20}}};
  KitLayout reference, reference_read;
  std::vector<std::string> reference_log;
  for (u32 id : {0x1u, 0x6u, 0xb5u, 0x116u}) {
    SCOPED_TRACE(id);
    SchemeKit kit;
    kit.Build(id);
    kit.host.evt_log.clear();
    EXPECT_EQ(kit.PowerUp(bad), 0);
    const KitLayout l = kit.Walk();
    const KitLayout r = kit.Walk(KitOp::Read);
    if (id == 0x1) {
      reference = l;
      reference_read = r;
      reference_log = kit.host.evt_log;
      EXPECT_EQ(l.Phys(3, 5), 9u);
      continue;
    }
    EXPECT_TRUE(l == reference);
    EXPECT_TRUE(r == reference_read);
    EXPECT_EQ(kit.host.evt_log, reference_log);
    kit.debug.Clear();
    kit.Destroy();
    EXPECT_EQ(kit.debug.Text(), id == 0x6 ? "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"
                                          : "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
  }
}

// Four sockets of this device through the engine's power-up order.
TEST(BBMgrSkip, PowerUpOnThisDevice) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.params.img_blocks = 1010;
  kit.Build(0x1);
  SocketBlocks bad = {{{1023}, {100, 101, 500}, {}, {}}};
  for (u32 b = 0; b < 21; ++b) bad[2].push_back(200 + 3 * b);
  EXPECT_EQ(kit.PowerUp(bad), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x4u);
  EXPECT_NE(std::find(kit.host.evt_log.begin(), kit.host.evt_log.end(), "To many bad blocks on Skt2, need:22 blocks"),
            kit.host.evt_log.end());
  EXPECT_EQ(kit.ActiveDuts(), 0xBu);  // the failed socket left the job
  const auto t = kit.Translate(1003);
  EXPECT_EQ(t[0], 1003u);
  EXPECT_EQ(t[1], 1006u);
  EXPECT_EQ(t[3], 1003u);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1004u);
}
