// Samsung PocketMory Filesystem (0x6f): bank layout, block maps, VFL context pages.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "BBMgr_SAMSUNG_Pocketmory.h"
#include "Kit11.h"
#include "PocketMorySettings.h"

using namespace kit11;

namespace {

// 256 blocks of 128 pages, 2048 + 64 bytes.
BadBlockMgr::BB_SCHEME_PARAMS Pm() { return Geometry(256, 128, 1024, 32, 16); }

// Partitions 1..7: start, end, length.
const u32 kLayout[7][3] = {{1, 7, 7},       {8, 15, 4},      {20, 31, 6},   {32, 127, 96},
                           {128, 131, 4},   {132, 163, 32},  {164, 255, 92}};

void SetLayout(SchemeKit& kit, u32 option1 = 0) { SetPocketMory(kit, kLayout, option1); }

std::vector<u8> PageOf(SchemeKit& kit, u32 block, u32 page, int s, u32* mode, u8 fill = 0x5A) {
  const u32 pb = kit.PageBytes();
  std::vector<u8> window((size_t)kit.params.pages_per_block * pb, fill);
  ImagePageInfo req = {};
  req.beg_data_p = window.data();
  req.end_data_p = window.data() + window.size() - 1;
  req.image_offs64 = (u64)block * kit.params.pages_per_block * pb;
  BadBlockMgr::DATA_MODE_E m = BadBlockMgr::DATA_MODE_SINGLE;
  u8* pages[MAX_SOCKET_NUM] = {};
  kit.scheme->PageDataGet(block, page, m, pages, req);
  *mode = m;
  if (!pages[s]) return {};
  return std::vector<u8>(pages[s], pages[s] + pb);
}

const u8* Cxt(SchemeKit& kit, int s, u32 bank = 0) { return kit.As<BBMgr_SAMSUNG_Pocketmory>()->m_pVFLCxt[s][bank]; }

TEST(PocketMory, BanksFromTheOption) {
  const std::vector<std::pair<u32, u32>> cases = {{0, 1}, {1u << 24, 2}, {1u << 28, 2}, {(1u << 24) | (1u << 28), 4}};
  for (auto& c : cases) {
    SchemeKit kit(Pm());
    SetLayout(kit, c.first);
    ASSERT_TRUE(kit.Build(0x6f));
    EXPECT_EQ(kit.As<BBMgr_SAMSUNG_Pocketmory>()->m_dwTotBankNum, c.second);
  }
  SchemeKit kit(Pm());
  SetLayout(kit);
  kit.Set("PocketMory 7 End", 0xFFFFFFFFu);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x6f); }), 0u);
  for (auto& c : kit.host.block_enable_sets) EXPECT_LT(c.block, 256u);
  SchemeKit bad(Pm());
  SetLayout(bad);
  bad.Set("PocketMory 4 End", 257);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { bad.Build(0x6f); }, &msg), 553u);
  EXPECT_EQ(msg, "Partition End Address exceeds device size.");
  SchemeKit missing(Pm());
  SetLayout(missing);
  missing.Unset("PocketMory 3 Option");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { missing.Build(0x6f); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: PocketMory 3 Option");
}

TEST(PocketMory, BlockMapsAndContext) {
  SchemeKit kit(Pm());
  SetLayout(kit);
  ASSERT_TRUE(kit.Build(0x6f));
  // Pads below partitions 4 and 3, and block 0 (selected again afterwards).
  std::vector<u32> off;
  for (auto& c : kit.host.block_enable_sets)
    if (!c.on) off.push_back(c.block);
  EXPECT_EQ(off, (std::vector<u32>{31, 30, 29, 28, 27, 26, 19, 18, 17, 16, 15, 14, 13, 12, 0}));
  EXPECT_TRUE(kit.host.block_enable_sets.back().on);
  EXPECT_EQ(kit.host.block_enable_sets.back().block, 0u);
  ASSERT_EQ(kit.PowerUp({{{8, 9, 23, 40, 200}, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  const std::vector<std::pair<u32, u32>> map = {{8, 10}, {9, 9},  {20, 20}, {21, 21}, {22, 24}, {23, 25}, {24, 26},
                                                {25, 27}, {40, 132}, {41, 41}, {200, 133}, {201, 201}, {128, 128}};
  for (auto& m : map) EXPECT_EQ(kit.Translate(m.first)[0], m.second) << m.first;
  EXPECT_EQ(kit.Translate(40)[1], 40u);
  const u8* c = Cxt(kit, 0);
  EXPECT_EQ(le32_get(c), 0u);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(le16_get(c + 4 + 2 * i), 164 + i);
  EXPECT_EQ(le16_get(c + 4 + 2 * 10), 0xFFFF);
  EXPECT_EQ(le32_get(c + 136), 0xFFFFFFFFu);
  EXPECT_EQ(le16_get(c + 144), 2u);  // 40 and 200
  EXPECT_EQ(le16_get(c + 150), 2u);
  EXPECT_EQ(le16_get(c + 152), 40u);
  EXPECT_EQ(le16_get(c + 154), 200u);
  EXPECT_EQ(c[1752 + 0], 0xFBu);  // group 5
  EXPECT_EQ(c[1752 + 3], 0xBFu);  // group 25
  EXPECT_EQ(c[1752 + 1], 0xFFu);
  // Every candidate good: candidate 0, block index field (0 + 3) mod 4.
  EXPECT_EQ(le32_get(c + 140), 3u);
  // Plane factor 1: blocks 128..131 are candidates 0..3.
  EXPECT_EQ(std::vector<u8>(c + 2008, c + 2012), (std::vector<u8>{0, 0, 0, 0}));
}

TEST(PocketMory, ChecksAndPlaneFactor) {
  SchemeKit kit(Pm());
  SetLayout(kit, 1u << 16);  // plane factor 2
  ASSERT_TRUE(kit.Build(0x6f));
  ASSERT_EQ(kit.PowerUp({{{128, 40}, {8, 9, 10, 11, 12}, {}, {}}}), 0);
  const u8* c = Cxt(kit, 0);
  EXPECT_EQ(le16_get(c + 4), 82u);
  EXPECT_EQ(c[2008], 1u);
  EXPECT_EQ(c[2009], 0u);
  EXPECT_EQ(le32_get(c + 140), 0u);
  // Plane factor 2: candidate 1 is block 130, the block its status byte describes.
  EXPECT_EQ(kit.Translate(128)[0], 130u);
  EXPECT_EQ(le16_get(c + 144), 2u);
  EXPECT_EQ(le16_get(c + 150), 1u);
  EXPECT_TRUE(Logged(kit, "Not enough blocks in TOC on DUT3 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
}

TEST(PocketMory, ManagementPages) {
  SchemeKit kit(Pm());
  SetLayout(kit);
  ASSERT_TRUE(kit.Build(0x6f));
  ASSERT_EQ(kit.PowerUp({{{}, {}, {40}, {}}}), 0);
  u32 mode = 9;
  std::vector<u8> vfl = PageOf(kit, 128, 0, 2, &mode);
  EXPECT_EQ(mode, 1u);
  ASSERT_EQ(vfl.size(), 2112u);
  EXPECT_EQ(std::memcmp(vfl.data(), Cxt(kit, 2), 2012), 0);
  for (u32 i = 2012; i < 2048; ++i) ASSERT_EQ(vfl[i], 0x00);
  const u8* sp = &vfl[2048];
  EXPECT_EQ(std::vector<u8>(sp, sp + 9), (std::vector<u8>{0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
  for (u32 u = 0; u < 4; ++u) {
    u8 code[7];
    BBMgr_SAMSUNG_Pocketmory::enc_reg(512, &vfl[512 * u], code);
    EXPECT_EQ(std::memcmp(sp + 16 + 8 * u, code, 7), 0) << u;
    EXPECT_EQ(sp[23 + 8 * u], 0x00);
  }
  u8 unit[512];
  std::memset(unit, 0xFF, sizeof unit);
  std::memcpy(unit, sp + 4, 44);
  u8 code[7];
  BBMgr_SAMSUNG_Pocketmory::enc_reg(512, unit, code);
  EXPECT_EQ(std::memcmp(sp + 48, code, 7), 0);
  EXPECT_EQ(sp[55], 0x00);
  EXPECT_EQ(std::memcmp(sp + 56, sp + 48, 8), 0);

  std::vector<u8> sys = PageOf(kit, 0, 126, 2, &mode);
  EXPECT_EQ(mode, 1u);
  EXPECT_EQ(std::vector<u8>(sys.begin(), sys.begin() + 4), (std::vector<u8>{0, 0, 0, 0}));
  EXPECT_EQ(sys[4], 0xFF);
  EXPECT_EQ(sys[2048 + 8], 0xFF);
  // Blank image pages are not programmed; others come from the image.
  EXPECT_TRUE(PageOf(kit, 50, 3, 0, &mode, 0xFF).empty());
  EXPECT_EQ(PageOf(kit, 50, 3, 0, &mode)[0], 0x5A);
}

// Partition 4 set to end inside partition 5: bad block 129 is mapped as a data
// block but the replacement list (partition 4 up to S(5) - 1) has no entry for it.
TEST(PocketMory, BadBlockWithoutListEntryFailsTheSocket) {
  SchemeKit kit(Pm());
  SetLayout(kit);
  kit.Set("PocketMory 4 End", 130);
  kit.Set("PocketMory 4 Length", 97);
  ASSERT_TRUE(kit.Build(0x6f));
  kit.fail_disables_socket = false;
  EXPECT_EQ(kit.PowerUp({{{}, {}, {129}, {}}}), 0);
  EXPECT_TRUE(Logged(kit, "Not enough blocks in VFS reserved area on DUT2 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
}

TEST(PocketMory, SystemBlockBad) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Pm();
  SchemeKit kit(p);
  SetLayout(kit, 1u << 24);
  ASSERT_TRUE(kit.Build(0x6f));
  EXPECT_EQ(kit.PowerUp({{{}, {128}, {}, {}}}), 0);
  EXPECT_TRUE(Logged(kit, "System block is bad, 128 bad block in socket 3 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
}

}  // namespace
