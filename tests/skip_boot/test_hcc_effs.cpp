// HCC EFFS table page in the last page of block 0: bytes, CRC and check code
// against reference computations of the layout.
#include <gtest/gtest.h>

#include "Smp.h"

using namespace s6;

namespace {
u32 RefCrc(const u8* d, u32 n) {
  u32 r = 1;
  for (u32 i = 0; i < n; ++i)
    for (u32 b = 0; b < 8; ++b) r = ((r ^ (d[i] >> b)) & 1u) ? (r >> 1) ^ 0x84088000u : r >> 1;
  return r;
}
u32 RefCheck(const u8* d, u32 n) {
  u32 r = 0;
  for (u32 i = 0; i < n; ++i)
    for (u32 b = 0; b < 8; ++b)
      if ((d[i] >> b) & 1u) r ^= (8 * i + b + 1) * 0xFFFFu;
  return r;
}
u32 Le32(const std::vector<u8>& v, u32 at) {
  return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | (u32)v[at + 3] << 24;
}
}  // namespace

TEST(Skip_HCC_EFFS, TablePagePerSocket) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.params.img_blocks = 8;
  kit.Build(0xa6);
  // Socket 3 has too many bad blocks for the base judgement: its page is still rebuilt.
  SocketBlocks bad = {{{17, 300}, {}, {}, Range(1, 21)}};
  kit.PowerUp(bad);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  KitLayout l = kit.Walk();
  ASSERT_EQ(l.mode[63], BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const std::vector<u8> p = kit.Bytes(l.Page(s, 0, 63));
    ASSERT_EQ(p.size(), 2112u);
    EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 4), (std::vector<u8>{0x42, 0x23, 0x1A, 0xBB}));
    EXPECT_EQ(std::vector<u8>(p.begin() + 2056, p.begin() + 2060), (std::vector<u8>{0x53, 0x74, 0x98, 0x78}));
    const u32 n = s == 0 ? 2 : s == 3 ? 20 : 0;
    EXPECT_EQ(p[8] | p[9] << 8, (int)n);
    for (u32 i = 10 + 2 * n; i < 2052; ++i) ASSERT_EQ(p[i], 0xFF) << i;
    for (u32 i = 2060; i < 2112; ++i) ASSERT_EQ(p[i], 0xFF) << i;
    EXPECT_EQ(Le32(p, 4), RefCrc(p.data() + 8, 2040));
    EXPECT_EQ(Le32(p, 2052), RefCheck(p.data(), 2048));
  }
  const std::vector<u8> p0 = kit.Bytes(l.Page(0, 0, 63));
  EXPECT_EQ(std::vector<u8>(p0.begin() + 8, p0.begin() + 14), (std::vector<u8>{0x02, 0x00, 0x11, 0x00, 0x2C, 0x01}));
  EXPECT_EQ(l.Page(0, 0, 62).image_offset, ImageAt(kit, 0, 62));
  EXPECT_EQ(l.Page(1, 3, 63).image_offset, ImageAt(kit, 3, 63));
  EXPECT_EQ(l.Phys(0, 7), 7u);

  // A second set of devices with fewer bad blocks leaves no old entry.
  kit.PowerUp({{{5}, {}, {}, {}}});
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(0, 63, mode, pages, req);
  EXPECT_EQ(pages[0][8], 1);
  EXPECT_EQ(pages[0][12], 0xFF);
}

TEST(Skip_HCC_EFFS, PageTooSmall) {
  SchemeKit kit;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xa6); }), 553u);
}
