// Extra block in the device's last block: re-mark pages, the list page, FF pages;
// the Reed-Solomon variant keeps only the block count.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_MTK6516.h"
#include "Smp.h"

using namespace s6;

namespace {
std::vector<u8> PageOf(SchemeKit& kit, u32 block, u32 page, int s, BadBlockMgr::DATA_MODE_E* mode_out = nullptr) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(block, page, mode, pages, req);
  if (mode_out) *mode_out = mode;
  const u8* p = mode == BadBlockMgr::DATA_MODE_SINGLE ? pages[0] : pages[s];
  return p ? std::vector<u8>(p, p + kit.PageBytes()) : std::vector<u8>();
}
}  // namespace

// The image ends before the extra block: its pages are served all the same.
TEST(MTK6516, ExtraBlockPages) {
  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::DeviceGeometry();
  g.img_blocks = 8;
  SchemeKit kit(g);
  kit.host.SetBlockDefault(1, false);
  kit.Set("BB: mark position", 0x0FFFFFFF);
  kit.MakeImage();
  kit.Build(0xee);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 9u);
  EXPECT_EQ(Selected(kit), (std::vector<u32>{8}));
  EXPECT_TRUE(kit.scheme->NeedBBMStyleErase());
  ASSERT_EQ(kit.PowerUp({{{7, 300}, {}, {}, {}}}), 0);
  EXPECT_EQ(kit.Translate(8), (std::array<u32, 4>{1023, 1023, 1023, 1023}));
  EXPECT_EQ(kit.Translate(7)[0], 8u);

  std::vector<u8> mark(2112, 0xFF);
  std::memcpy(mark.data(), "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!", 41);
  mark[2096] = 0x00;
  for (u32 p = 0; p < 64; ++p) {
    BadBlockMgr::DATA_MODE_E mode;
    const std::vector<u8> got = PageOf(kit, 8, p, 0, &mode);
    if (p == 63) {
      EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
      std::vector<u8> want(2112, 0x00);
      const u8 list[8] = {0, 0, 0, 7, 0, 0, 0x01, 0x2C};
      std::memcpy(want.data(), list, 8);
      EXPECT_EQ(got, want);
      EXPECT_EQ(PageOf(kit, 8, p, 1), std::vector<u8>(2112, 0x00));
      continue;
    }
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE) << p;
    const bool is_mark = p == 0 || p == 1 || p == 60 || p == 62;
    EXPECT_EQ(got, is_mark ? mark : std::vector<u8>(2112, 0xFF)) << p;
  }
  // Image blocks keep the image's pages.
  kit.MakeImage();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(3, 63, mode, pages, req);
  EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 3, 63));

  // Fewer bad blocks on the next devices leave no old entry behind.
  kit.PowerUp({{{9}, {}, {}, {}}});
  std::vector<u8> want(2112, 0x00);
  want[3] = 9;
  EXPECT_EQ(PageOf(kit, 8, 63, 0), want);
}

// The whole device as the image; a socket whose last image block would land on
// the extra block's place is failed.
TEST(MTK6516, CountsAndCollision) {
  SchemeKit big(SchemeKit::DeviceGeometry());
  big.Build(0xee);
  EXPECT_EQ(big.scheme->NumBlocksProgGet(), 1005u);
  EXPECT_EQ(big.As<BBMgr_MTK6516>()->m_dwMarkPos, 24u);

  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::SmallGeometry();
  g.page_main_words = 32;
  SchemeKit kit(g);
  kit.Set("BB: mark position", 0);
  kit.Build(0xee);
  EXPECT_EQ(kit.As<BBMgr_MTK6516>()->m_wExtraBlock, 58u);
  ASSERT_EQ(kit.PowerUp({{{}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5}, {}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x2u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 6u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 0x4444u);
  EXPECT_EQ(kit.Translate(57)[2], 62u);

  // A mark byte past the page end is refused.
  SchemeKit far(g);
  far.Set("BB: mark position", 4);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { far.Build(0xee); }), 553u);
}

TEST(SkipWithReedSolomonECC, ImagePagesOnly) {
  SchemeKit kit;
  kit.host.SetBlockDefault(1, false);
  kit.Build(0xf2);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 59u);
  EXPECT_FALSE(kit.scheme->NeedBBMStyleErase());
  EXPECT_TRUE(Selected(kit).empty());
  ASSERT_EQ(kit.PowerUp({{{3}, {}, {}, {}}}), 0);
  EXPECT_EQ(kit.Translate(58)[0], 59u);
  kit.MakeImage();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(58, 3, mode, pages, req);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 58, 3));
  // A socket whose last block would pass the device fails at the judgement
  // (count, 0x4444); its translation raises nothing and keeps the block's own
  // number, never one past the device.
  kit.host.fail_reports.clear();
  ASSERT_EQ(kit.PowerUp({{{3}, {}, {}, {50, 51, 52, 53, 54, 55}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x8u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 6u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 0x4444u);
  const size_t raised = kit.host.raises.size();
  EXPECT_EQ(kit.Translate(58)[3], 58u);
  EXPECT_EQ(kit.host.raises.size(), raised);
  // Past the blocks of the job the translation raises at its own line.
  u32 line = 0;
  try {
    kit.Translate(63);
  } catch (...) {
  }
  for (const auto& r : kit.host.raises) line = r.line;
  EXPECT_EQ(line, 354u);
}
