// Pantech Bad Block Management (0x76): fixed partitions and the OKNFS system block.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "BBMgr_PantechH9_Skip.h"
#include "Kit11.h"

using namespace kit11;

namespace {

void Sizes(SchemeKit& kit, u32 boot, u32 d1, u32 d2) {
  kit.Set("Pantech_Skip: Boot and DMSS Size (in blocks)", boot);
  kit.Set("Pantech_Skip: Data 1 Size (in blocks)", d1);
  kit.Set("Pantech_Skip: Data 2 Size (in blocks)", d2);
}

// Page of block 0 through a window over that block only (the device image is large).
std::vector<u8> Block0Page(SchemeKit& kit, u32 page, int s, u32* mode) {
  const u32 pb = kit.PageBytes();
  std::vector<u8> window(kit.params.pages_per_block * pb, 0x5A);
  ImagePageInfo req = {};
  req.beg_data_p = window.data();
  req.end_data_p = window.data() + window.size() - 1;
  req.image_offs64 = 0;
  BadBlockMgr::DATA_MODE_E m = BadBlockMgr::DATA_MODE_SINGLE;
  u8* pages[MAX_SOCKET_NUM] = {};
  kit.scheme->PageDataGet(0, page, m, pages, req);
  *mode = m;
  return std::vector<u8>(pages[s], pages[s] + pb);
}

const u8* Param(SchemeKit& kit, int s) { return kit.As<BBMgr_PantechH9_Skip>()->m_pSysParam[s]; }

TEST(Pantech, SizeLimits) {
  const std::vector<std::pair<std::vector<u32>, const char*>> cases = {
      {{384, 640, 1023}, nullptr},
      {{385, 0, 0}, "Too many bytes in Boot and DMSS Code"},
      {{0, 641, 0}, "Data 1 Size too large"},
      {{0, 0, 1024}, "Data 2 Size too large"},
  };
  for (auto& c : cases) {
    SchemeKit kit(SchemeKit::DeviceGeometry());
    Sizes(kit, c.first[0], c.first[1], c.first[2]);
    std::string msg;
    const u32 code = SchemeKit::RaiseCode([&] { kit.Build(0x76); }, &msg);
    if (!c.second) {
      EXPECT_EQ(code, 0u);
    } else {
      EXPECT_EQ(code, 553u);
      EXPECT_EQ(msg, c.second);
    }
  }
}

TEST(Pantech, PartitionMapsAndRecords) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  Sizes(kit, 100, 200, 0);
  ASSERT_TRUE(kit.Build(0x76));
  std::vector<u32> off;
  for (auto& c : kit.host.block_enable_sets)
    if (!c.on) off.push_back(c.block);
  ASSERT_EQ(off.size(), (384u - 100) + (1024u - 584));
  EXPECT_EQ(off.front(), 100u);
  EXPECT_EQ(off.back(), 1023u);
  ASSERT_EQ(kit.PowerUp({{{5, 7, 384}, {}, {}, {}}}), 0);
  const std::vector<std::pair<u32, u32>> map = {{0, 0}, {4, 4}, {5, 6}, {6, 8}, {97, 99}, {98, 100}, {99, 101},
                                                {384, 385}, {583, 584}};
  for (auto& m : map) EXPECT_EQ(kit.Translate(m.first)[0], m.second) << m.first;
  EXPECT_EQ(kit.Translate(5)[1], 5u);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(100); }, &msg), 553u);
  EXPECT_EQ(msg, "A bad block (unused) padding sector is being translated.");

  const u8* p = Param(kit, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 0x0A00), 8), "OKNFS1S0");
  EXPECT_EQ(le32_get(p + 0x0A08), 2u);
  EXPECT_EQ(le32_get(p + 0x0A0C), 80u);
  EXPECT_EQ(le32_get(p + 0x0A10), 112u);
  EXPECT_EQ(le32_get(p + 0x1208), 1u);
  EXPECT_EQ(le32_get(p + 0x120C), 384u * 16);
  EXPECT_EQ(le32_get(p + 0x1A08), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 0x0A00 + 0x7F8), 8), "OKNFS1S0");
  EXPECT_EQ(le32_get(Param(kit, 1) + 0x0A08), 0u);
}

TEST(Pantech, ParameterAreaAndSystemBlock) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  Sizes(kit, 10, 0, 0);
  ASSERT_TRUE(kit.Build(0x76));
  ASSERT_EQ(kit.PowerUp({{{}, {3}, {}, {}}}), 0);
  const u8* p = Param(kit, 1);
  EXPECT_EQ(std::memcmp(p, "OKNFS_SYS_FAT_100S", 19), 0);
  EXPECT_EQ(std::memcmp(p + 0x3E00, "OKNFS_SYS_FAT_100S", 19), 0);
  const std::map<u32, u32> fixed = {{0x200, 3},      {0x204, 13},      {0x208, 11},     {0x210, 0x10001},
                                    {0x214, 16},     {0x218, 0x17F0},  {0x2B4, 0x10001}, {0x2B8, 0x1800},
                                    {0x2BC, 0x2800}, {0x358, 0x10001}, {0x35C, 0x4000}, {0x360, 0x4000}};
  for (auto& f : fixed) EXPECT_EQ(le32_get(p + f.first), f.second) << std::hex << f.first;
  EXPECT_EQ(p[0x20C], 0xFF);
  EXPECT_EQ(p[19], 0xFF);
  for (u32 page : {0u, 1u, 2u, 7u}) {
    u32 mode = 9;
    std::vector<u8> got = Block0Page(kit, page, 1, &mode);
    EXPECT_EQ(mode, 1u);
    std::vector<u8> want(2112);
    for (u32 u = 0; u < 4; ++u) {
      u8 block[520];
      std::memcpy(block, p + 2048 * page + 512 * u, 512);
      std::memset(block + 512, 0xFF, 8);
      if (u == 0 && page < 2) std::memcpy(block + 512, p + 2048 * page + 2000, 4);
      BBMgr_PantechH9_Skip::shm_gen_ecc520(block, &want[528 * u]);
    }
    EXPECT_EQ(got, want) << page;
  }
  // Page 0 starts with "OKNF" in reversed groups of four.
  u32 mode;
  std::vector<u8> first = Block0Page(kit, 0, 0, &mode);
  EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "FNKO");
  std::vector<u8> image = Block0Page(kit, 8, 0, &mode);
  EXPECT_EQ(mode, 0u);
  EXPECT_EQ(image[0], 0x5A);
}

TEST(Pantech, BootAreaOverflow) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  Sizes(kit, 384, 0, 0);
  ASSERT_TRUE(kit.Build(0x76));
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp({{{}, {}, {200}, {}}}); }, &msg), 553u);
  EXPECT_EQ(msg, "Device Block in block map exceeds device FS start.");
}

TEST(Pantech, GeometryRejected) {
  SchemeKit kit(Geometry(1024, 64, 256, 8, 16));
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x76); }, &msg), 553u);
  EXPECT_EQ(msg, "Device geometry not supported by the OKNFS layout.");
}

}  // namespace
