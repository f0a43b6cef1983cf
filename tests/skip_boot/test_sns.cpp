// SN regions: which pages get fresh code slots, the slot bytes, blank pages.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_Skip_SNS.h"
#include "Smp.h"

using namespace s6;

namespace {
void SetRegions(SchemeKit& kit, const std::vector<std::pair<u32, u32>>& regions) {
  for (u32 i = 0; i < 8; ++i) {
    const std::string n = "SNS Partition " + std::to_string(i + 1) + " ";
    const auto r = i < regions.size() ? regions[i] : std::make_pair(0xFFFFFFFFu, 0u);
    kit.Set(n + "Start", r.first);
    kit.Set(n + "Size", r.second);
  }
}

BadBlockMgr::BB_SCHEME_PARAMS Geometry() {
  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::DeviceGeometry();
  g.img_blocks = 2;
  return g;
}

// Which pages of blocks 0 and 1 come back rebuilt.
std::vector<std::pair<u32, u32>> Rebuilt(SchemeKit& kit) {
  std::vector<std::pair<u32, u32>> v;
  ImagePageInfo req = kit.WholeWindow();
  for (u32 b = 0; b < 2; ++b)
    for (u32 p = 0; p < 64; ++p) {
      BadBlockMgr::DATA_MODE_E mode;
      u8* pages[4] = {};
      kit.scheme->PageDataGet(b, p, mode, pages, req);
      if (pages[0] != req.beg_data_p + ImageAt(kit, b, p)) v.push_back({b, p});
    }
  return v;
}
}  // namespace

TEST(Skip_SNS, RegionPages) {
  struct Case {
    std::vector<std::pair<u32, u32>> regions;
    std::vector<std::pair<u32, u32>> pages;
  } cases[] = {
      {{{0x10000, 0x100}}, {{1, 0}}},
      {{{0x10000, 0x400}}, {{1, 0}, {1, 1}}},
      {{{0xFC00, 0x400}}, {{0, 63}, {1, 0}}},
      {{{0x10000, 0x401}}, {}},
      {{{0xFFFFFFFFu, 0x10}, {0x10800, 0x10}}, {{1, 2}}},
  };
  for (const Case& c : cases) {
    SchemeKit kit(Geometry());
    SetRegions(kit, c.regions);
    kit.MakeImage();
    kit.Build(0x10d);
    EXPECT_EQ(Rebuilt(kit), c.pages) << c.regions[0].first << "/" << c.regions[0].second;
  }
}

// A rebuilt page keeps its data; each slot carries FF in bytes 0 to 8 and 30, 31
// and fresh parity in 9 to 29; an all-FF page stays the image's.
TEST(Skip_SNS, SlotBytesAndBlankPages) {
  SchemeKit kit(Geometry());
  SetRegions(kit, {{0x10000, 0x400}, {0x10000, 0x100}});
  kit.MakeImage([](u64 at) -> u8 {
    const u64 page = at / 2112;
    if (page == 65) return 0xFF;  // block 1 page 1 blank
    return (u8)(at * 7 + 3);
  });
  kit.Build(0x10d);
  ImagePageInfo req = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  kit.scheme->PageDataGet(1, 1, mode, pages, req);
  EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 1, 1));
  kit.scheme->PageDataGet(1, 0, mode, pages, req);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
  const u8* img = req.beg_data_p + ImageAt(kit, 1, 0);
  ASSERT_NE(pages[0], img);
  const std::vector<u8> got(pages[0], pages[0] + 2112);
  auto* sns = kit.As<BBMgr_Skip_SNS>();
  for (u32 u = 0; u < 2; ++u) {
    EXPECT_EQ(std::memcmp(got.data() + 1056 * u, img + 1056 * u, 1024), 0);
    u8 slot[32];
    std::memset(slot, 0xFF, 32);
    sns->iGenBch(img + 1056 * u, slot);
    EXPECT_EQ(std::vector<u8>(got.begin() + 1056 * u + 1024, got.begin() + 1056 * u + 1056),
              std::vector<u8>(slot, slot + 32));
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(got[1056 * u + 1024 + i], 0xFF);
    EXPECT_EQ(got[1056 * u + 1054], 0xFF);
    EXPECT_EQ(got[1056 * u + 1055], 0xFF);
  }
  // The image stays as it was.
  EXPECT_EQ(img[1024], (u8)((ImageAt(kit, 1, 0) + 1024) * 7 + 3));
}

TEST(Skip_SNS, MissingSetting) {
  SchemeKit kit(Geometry());
  SetRegions(kit, {});
  kit.Unset("SNS Partition 5 Size");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x10d); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: SNS Partition 5 Size");
}
