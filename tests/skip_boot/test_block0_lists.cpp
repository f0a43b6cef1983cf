// Block-0 structures: the logical map of the Skip BBT scheme and the signed
// bad-block lists of the Techsonic layouts, checked as the bytes handed over.
#include <gtest/gtest.h>

#include "BBMgr_MODE4.h"
#include "BBMgr_Skip_BBT.h"
#include "Smp.h"

using namespace s6;

namespace {
std::vector<u8> Bytes(const std::vector<u8>& v, size_t from, size_t to) {
  return std::vector<u8>(v.begin() + from, v.begin() + to);
}
}  // namespace

// Small device: 16 entries per page, 58 entries over pages 0 to 3; the socket's
// last entries read FFFF, one per listed bad block; everything else FF.
TEST(SkipBBT, MapPagesInBlockZero) {
  SchemeKit kit;
  kit.host.SetBlockSelected(1, 0, false);
  kit.Build(0xf7);
  EXPECT_TRUE(kit.host.BlockSelected(1, 0));
  EXPECT_EQ(Selected(kit).size(), 64u);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 58u);
  ASSERT_EQ(kit.PowerUp({{{5, 20, 30}, {}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  ASSERT_EQ(l.mode[0], BadBlockMgr::DATA_MODE_PER_SOCKET);
  EXPECT_EQ(l.Phys(0, 5), 6u);

  for (int s : {0, 1}) {
    std::vector<u8> want;
    const u32 h = s == 0 ? 3 : 0;
    for (u32 page = 0; page < 4; ++page) {
      std::vector<u8> p(40, 0xFF);
      for (u32 n = 0; n < 16 && page * 16 + n < 58; ++n) {
        const u32 i = page * 16 + n;
        u32 v = 0xFFFF;
        if (i < 58 - h) v = s == 0 ? i + (i >= 5) + (i >= 19) + (i >= 28) : i;
        p[2 * n] = (u8)(v >> 8);
        p[2 * n + 1] = (u8)v;
      }
      want.insert(want.end(), p.begin(), p.end());
    }
    std::vector<u8> got;
    for (u32 page = 0; page < 4; ++page) {
      const std::vector<u8> b = kit.Bytes(l.Page(s, 0, page));
      got.insert(got.end(), b.begin(), b.end());
    }
    EXPECT_EQ(got, want) << "socket " << s;
  }
  const std::vector<u8> p0 = kit.Bytes(l.Page(0, 0, 0));
  EXPECT_EQ(Bytes(p0, 8, 14), (std::vector<u8>{0x00, 0x04, 0x00, 0x06, 0x00, 0x07}));
  EXPECT_EQ(l.Page(0, 1, 2).image_offset, ImageAt(kit, 1, 2));
}

// The device's geometry: 1004 entries on page 0, pages above it FF; the top of
// the device leaves the selection at "Special partition end block".
TEST(SkipBBT, DevicePageZeroAndSpecialEnd) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.Set("Special partition end block", 1000);
  kit.Build(0xf7);
  EXPECT_EQ(Selected(kit), Range(0, 999));
  ASSERT_EQ(kit.PowerUp({{{7, 8, 9}, {}, {}, {}}}), 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(0, 0, mode, pages, req);
  EXPECT_EQ(Bytes(std::vector<u8>(pages[0], pages[0] + 2112), 1998, 2010),
            (std::vector<u8>{0x03, 0xEA, 0x03, 0xEB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(pages[1][2007], 0xEB);  // entry 1003 on a socket without bad blocks
  for (u32 i = 2008; i < 2112; ++i) ASSERT_EQ(pages[1][i], 0xFF) << i;
  kit.scheme->PageDataGet(0, 1, mode, pages, req);
  for (u32 i = 0; i < 2112; ++i) ASSERT_EQ(pages[2][i], 0xFF) << i;
}

// Signed lists: block numbering, the list block in physical block 0 and the
// list page's bytes on both layouts.
TEST(TechsonicMode, ListPagesAndNumbering) {
  struct Case {
    u32 id;
    std::vector<u8> head;  // bytes 0 to 23
  } cases[] = {
      {0x35, {'N', 'A', 'N', 'D', '1', '2', '8', 'M', 'M', 'O', 'D', 'E', '4', 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x03,
              0x00, 0xBC, 0x02, 0xFF}},
      {0x48, {'N', 'A', 'N', 'D', '0', '0', '2', 'G', 'M', 'O', 'D', 'E', '5', 0x00, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00,
              0x03, 0x00, 0xBC, 0x02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::DeviceGeometry();
    g.img_blocks = 1000;
    SchemeKit kit(g);
    kit.host.SetBlockDefault(1, false);
    kit.host.SetBlockDefault(0, false);
    kit.Build(c.id);
    EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 1000u);
    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1001u);
    EXPECT_EQ(kit.host.BlockSelected(1, 1000), c.id == 0x48);
    EXPECT_EQ(kit.host.BlockSelected(0, 1000), c.id == 0x48);
    ASSERT_EQ(kit.PowerUp({{{3, 700}, {}, {}, {}}}), 0);
    EXPECT_EQ(kit.Translate(1000), (std::array<u32, 4>{0, 0, 0, 0}));
    EXPECT_EQ(kit.Translate(0), (std::array<u32, 4>{1, 1, 1, 1}));
    EXPECT_EQ(kit.Translate(2)[0], 4u);

    BadBlockMgr::DATA_MODE_E mode;
    u8* pages[4] = {};
    ImagePageInfo req = kit.WholeWindow();
    kit.MakeImage();
    req = kit.WholeWindow();
    kit.scheme->PageDataGet(1000, 63, mode, pages, req);
    ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    const std::vector<u8> p0(pages[0], pages[0] + 2112), p1(pages[1], pages[1] + 2112);
    EXPECT_EQ(Bytes(p0, 0, 24), c.head);
    for (u32 i = 24; i < 2112; ++i) ASSERT_EQ(p0[i], 0xFF) << i;
    // No bad blocks: count 1, FF from the list's start.
    const u32 list_at = c.id == 0x35 ? 19 : 20;
    EXPECT_EQ(p1[16], 0x01);
    for (u32 i = list_at; i < 2112; ++i) ASSERT_EQ(p1[i], 0xFF) << i;
    kit.scheme->PageDataGet(999, 0, mode, pages, req);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
    EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 999, 0));
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGet(1002, 0, mode, pages, req); }), 40u);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGet(1000, 64, mode, pages, req); }), 40u);
  }
}

// An offset keeps block 0 and further good blocks free and drops the list block.
TEST(TechsonicMode, DeviceBlocksOffset) {
  for (u32 id : {0x35u, 0x48u}) {
    SchemeKit kit;
    kit.Set("device blocks offset", 2);
    kit.Build(id);
    EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 56u);
    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 56u);
    ASSERT_EQ(kit.PowerUp({{{2}, {}, {}, {}}}), 0);
    EXPECT_EQ(kit.Translate(0), (std::array<u32, 4>{4, 3, 3, 3}));
    EXPECT_EQ(kit.Translate(55)[0], 59u);
    KitLayout l = kit.Walk();
    EXPECT_EQ(l.mode[55 * 4], BadBlockMgr::DATA_MODE_SINGLE);
    EXPECT_EQ(l.Page(0, 55, 0).image_offset, ImageAt(kit, 55, 0));
  }
}
