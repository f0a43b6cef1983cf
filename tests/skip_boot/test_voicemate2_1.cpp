// Voicemate2 1.27 layout: single, pair and quad regions, one zone per language,
// the fixed tables of blocks 80 and 84.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_Voicemate2_1.h"
#include "Smp.h"

using namespace s6;

namespace {
BadBlockMgr::BB_SCHEME_PARAMS Vm1Geometry(u32 blocks) {
  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::SmallGeometry();
  g.dev_blocks = blocks;
  g.img_blocks = blocks;
  g.pages_per_block = 4;
  g.max_bad_blocks = 20;
  g.page_main_words = 256;
  g.page_spare_words = 16;
  return g;
}
const u32 kA = 2048;
const u32 kBlockBytes = 4 * 544;

u32 Be32(const u8* p) { return (u32)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

std::vector<u8> Page(SchemeKit& kit, u32 block, u32 page, int s) {
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(block, page, mode, pages, req);
  const u8* p = mode == BadBlockMgr::DATA_MODE_SINGLE ? pages[0] : pages[s];
  return std::vector<u8>(p, p + 544);
}
}  // namespace

TEST(Voicemate2_1, RegionsZonesAndFixedTables) {
  SchemeKit kit(Vm1Geometry(2048));
  kit.Set("Voicemate2 - language cnt", 4);
  kit.MakeImage([](u64) -> u8 { return 0xFF; });
  const u32 word = 90 * kA + 12;
  for (int i = 0; i < 4; ++i) kit.host.image[(u64)80 * kBlockBytes + 16 + i] = (u8)(word >> (24 - 8 * i));
  kit.Build(0x41);
  auto* vm = kit.As<BBMgr_Voicemate2_1>();
  EXPECT_EQ(vm->Zone(0), 456u);
  EXPECT_EQ(vm->Zone(3), 1650u);
  ASSERT_EQ(kit.PowerUp({{{}, {65, 81, 450}, {}, {}}}), 0);

  EXPECT_EQ(vm->m_dwRegionStart[0][0], 65u);
  for (u32 k = 1; k <= 7; ++k) EXPECT_EQ(vm->m_dwRegionStart[0][k], 64 + 2 * k);
  EXPECT_EQ(vm->m_dwRegionStart[0][8], 80u);
  EXPECT_EQ(vm->m_dwRegionStart[0][9], 84u);
  for (u32 c : {67u, 83u, 87u}) EXPECT_EQ(kit.Translate(c)[0], c);
  for (u32 c : {88u, 100u, 128u}) EXPECT_EQ(kit.Translate(c)[0], 128u);
  // Socket 1: single at 66, pairs from 67, quad 1 past 81.
  EXPECT_EQ(vm->m_dwRegionStart[1][0], 66u);
  EXPECT_EQ(vm->m_dwRegionStart[1][1], 67u);
  EXPECT_EQ(vm->m_dwRegionStart[1][8], 82u);
  EXPECT_EQ(kit.Translate(450)[1], 451u);
  EXPECT_EQ(kit.Translate(455)[1], 455u);  // held at Z(0) - 1

  const std::vector<u8> m0 = Page(kit, 65, 0, 0);
  const std::pair<u32, u32> fields[] = {{10, 1},   {14, 65},  {18, 65},  {22, 66},  {26, 68},   {78, 80},
                                        {82, 84},  {86, 84},  {90, 88},  {94, 88},  {98, 129},  {102, 129},
                                        {106, 385}, {110, 385}, {114, 449}, {128, 456}, {128 + 72, 1650}};
  for (const auto& f : fields) EXPECT_EQ(Be32(&m0[f.first]), f.second * kA) << f.first;
  EXPECT_EQ(Be32(&m0[128 + 96]), 0xFFFFFFFFu);  // no fifth zone

  // Block 80's words go to quad 1's third block, their codes into block 81.
  for (int s : {0, 1}) {
    const u32 third = s == 0 ? 82 : 84;
    const u32 moved = word + kA * (third - 90);
    EXPECT_EQ(Be32(&Page(kit, 80, 0, s)[16]), moved);
    const u8 bytes[4] = {(u8)(moved >> 24), (u8)(moved >> 16), (u8)(moved >> 8), (u8)moved};
    EXPECT_EQ(Be32(&Page(kit, 81, 0, s)[16]), (u32)BBMgr_Voicemate2_1::tools_calculate_ecc(bytes, 4));
  }
}

TEST(Voicemate2_1, FiveLanguagesAndRefusals) {
  SchemeKit kit(Vm1Geometry(2560));
  kit.Set("Voicemate2 - language cnt", 5);
  kit.MakeImage([](u64) -> u8 { return 0xFF; });
  kit.Build(0x41);
  ASSERT_EQ(kit.PowerUp(), 0);
  const std::vector<u8> m = Page(kit, 0, 0, 2);
  EXPECT_EQ(Be32(&m[244]), 2560u * kA);  // zone 4's end field
  std::vector<u8> h(m.begin() + 128, m.begin() + 256);
  std::memset(h.data() + 124, 0xFF, 4);
  EXPECT_EQ(Be32(&m[252]), (u32)BBMgr_Voicemate2_1::tools_calculate_ecc(h.data(), 128));

  for (u32 cnt : {3u, 6u}) {
    SchemeKit bad(Vm1Geometry(2048));
    bad.Set("Voicemate2 - language cnt", cnt);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { bad.Build(0x41); }, &msg), 553u);
    EXPECT_EQ(msg, "Parameter out of range: Voicemate2 - language cnt ");
  }
  SchemeKit missing(Vm1Geometry(2048));
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { missing.Build(0x41); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: Voicemate2 - language cnt");
  SchemeKit small(Vm1Geometry(2048));
  small.Set("Voicemate2 - language cnt", 5);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { small.Build(0x41); }), 553u);
}

// Region runs that end past their region fail the socket (count, 0x4444).
TEST(Voicemate2_1, RunsPastTheirRegionFailTheSocket) {
  BadBlockMgr::BB_SCHEME_PARAMS g = Vm1Geometry(2048);
  g.max_bad_blocks = 100;
  SchemeKit kit(g);
  kit.Set("Voicemate2 - language cnt", 4);
  kit.MakeImage([](u64) -> u8 { return 0xFF; });
  kit.Build(0x41);
  const u32 z0 = kit.As<BBMgr_Voicemate2_1>()->Zone(0);
  std::vector<u32> runs, zone;
  for (u32 b = 67; b <= 127; b += 2) runs.push_back(b);         // quad 2 cannot end below 128
  for (u32 b = z0 + 1; b <= z0 + 67; b += 2) zone.push_back(b);  // no pair below position 68
  ASSERT_EQ(kit.PowerUp({{{}, runs, zone, {65, 81, 450}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 2u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x2u);
  EXPECT_EQ(kit.host.fail_reports[0].address, (u32)runs.size());
  EXPECT_EQ(kit.host.fail_reports[1].mask, 0x4u);
  EXPECT_EQ(kit.host.fail_reports[1].value, 0x4444u);
}
