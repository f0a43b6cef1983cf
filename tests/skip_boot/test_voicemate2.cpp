// Voicemate2: region placement, the management block bytes and the moved table
// words in the socket copies.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_Voicemate2.h"
#include "Smp.h"

using namespace s6;

namespace {
// 2048 blocks of 4 pages of 512 + 32 bytes; a block's address unit is 2048.
BadBlockMgr::BB_SCHEME_PARAMS VmGeometry() {
  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::SmallGeometry();
  g.dev_blocks = 2048;
  g.img_blocks = 2048;
  g.pages_per_block = 4;
  g.max_bad_blocks = 20;
  g.page_main_words = 256;
  g.page_spare_words = 16;
  return g;
}
const u32 kA = 2048;
const u32 kBlockBytes = 4 * 544;
const u32 kZ0 = 2048 - 1524;

u32 Be32(const u8* p) { return (u32)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
void PutBe(std::vector<u8>& v, u64 at, u32 x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (u8)(x >> (24 - 8 * i));
}

// Table words: zone 0 block 0 names block Z0 + 4 (+100 bytes) at offset 8;
// block 79 names block 84 (+5) at offset 0; every other word is FF.
void MakeVmImage(SchemeKit& kit) {
  kit.MakeImage([](u64) -> u8 { return 0xFF; });
  PutBe(kit.host.image, (u64)kZ0 * kBlockBytes + 8, (kZ0 + 4) * kA + 100);
  PutBe(kit.host.image, (u64)79 * kBlockBytes, 84 * kA + 5);
}

std::vector<u8> Page(SchemeKit& kit, u32 block, u32 page, int s) {
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(block, page, mode, pages, req);
  const u8* p = mode == BadBlockMgr::DATA_MODE_SINGLE ? pages[0] : pages[s];
  return std::vector<u8>(p, p + 544);
}
}  // namespace

TEST(Voicemate2, RegionsAndManagementBlock) {
  SchemeKit kit(VmGeometry());
  MakeVmImage(kit);
  kit.Build(0x33);
  EXPECT_TRUE(kit.host.BlockSelected(1, 65));
  ASSERT_EQ(kit.PowerUp({{{}, {66}, {kZ0 + 1}, {}}}), 0);
  auto* vm = kit.As<BBMgr_Voicemate2>();

  // Socket 0 without bad blocks.
  for (u32 k = 0; k < 7; ++k) EXPECT_EQ(vm->m_dwRegionStart[0][k], 65 + 2 * k);
  EXPECT_EQ(vm->m_dwRegionStart[0][7], 79u);
  for (u32 z = 0; z < 3; ++z) {
    EXPECT_EQ(vm->m_dwZonePair[0][2 * z], kZ0 + 398 * z);
    EXPECT_EQ(vm->m_dwZonePair[0][2 * z + 1], kZ0 + 398 * z + 2);
  }
  EXPECT_EQ(kit.Translate(66)[0], 66u);
  EXPECT_EQ(kit.Translate(79)[0], 79u);
  for (u32 c : {82u, 100u, 192u}) EXPECT_EQ(kit.Translate(c)[0], 192u);
  // Socket 1: bad 66 moves pair 0 to 67.
  EXPECT_EQ(kit.Translate(65)[1], 67u);
  EXPECT_EQ(kit.Translate(66)[1], 68u);
  // Held region ends on socket 2: its zone pair moved by two.
  EXPECT_EQ(kit.Translate(kZ0)[2], kZ0 + 2);
  EXPECT_EQ(kit.Translate(kZ0 + 4)[2], kZ0 + 6);
  EXPECT_EQ(kit.Translate(kZ0 + 67)[2], kZ0 + 67);

  const std::vector<u8> m0 = Page(kit, 0, 0, 0), m1 = Page(kit, 65, 0, 1);
  EXPECT_EQ(std::string(m0.begin(), m0.begin() + 10), "Voicemate2");
  const std::pair<u32, u32> fields0[] = {{10, 1},   {14, 65},  {18, 65},  {22, 67},  {74, 79},   {78, 82},
                                         {82, 82},  {86, 193}, {90, 193}, {94, 449}, {98, 449},  {102, 513},
                                         {106, 1718}, {110, 2048}, {128, kZ0}, {132, kZ0 + 2}, {136, kZ0 + 68},
                                         {140, kZ0 + 68}, {144, kZ0 + 69}, {148, kZ0 + 398}};
  for (const auto& f : fields0) EXPECT_EQ(Be32(&m0[f.first]), f.second * kA) << f.first;
  EXPECT_EQ(Be32(&m1[18]), 67u * kA);
  EXPECT_EQ(Be32(&m1[22]), 69u * kA);
  EXPECT_EQ(Be32(&m1[256]), 66u * kA);
  EXPECT_EQ(Be32(&m1[260]), 0xFFFFFFFFu);
  for (u32 i = 114; i < 124; ++i) EXPECT_EQ(m0[i], 0xFF) << i;
  for (u32 half : {0u, 128u}) {
    std::vector<u8> h(m0.begin() + half, m0.begin() + half + 128);
    std::memset(h.data() + 124, 0xFF, 4);
    EXPECT_EQ(Be32(&m0[half + 124]), (u32)BBMgr_Voicemate2::tools_calculate_ecc(h.data(), 128)) << half;
  }
}

// Table words move with their blocks on each socket; the code word goes to the
// companion copy; sockets whose block stays keep the image's bytes.
TEST(Voicemate2, MovedTableWords) {
  SchemeKit kit(VmGeometry());
  MakeVmImage(kit);
  kit.Build(0x33);
  ASSERT_EQ(kit.PowerUp({{{}, {}, {kZ0 + 1}, {}}}), 0);
  const u32 word = (kZ0 + 4) * kA + 100;
  const std::vector<u8> s0 = Page(kit, kZ0, 0, 0), s2 = Page(kit, kZ0, 0, 2);
  EXPECT_EQ(Be32(&s0[8]), word);
  EXPECT_EQ(Be32(&s2[8]), word + 2 * kA);
  u8 bytes[4] = {(u8)((word + 2 * kA) >> 24), (u8)((word + 2 * kA) >> 16), (u8)((word + 2 * kA) >> 8),
                 (u8)(word + 2 * kA)};
  EXPECT_EQ(Be32(&Page(kit, kZ0 + 2, 0, 2)[8]), (u32)BBMgr_Voicemate2::tools_calculate_ecc(bytes, 4));
  EXPECT_EQ(Be32(&Page(kit, kZ0 + 2, 0, 0)[8]), 0xFFFFFFFFu);
  // Block 79's words all go to the triple's third block (81 here).
  for (int s = 0; s < 4; ++s) EXPECT_EQ(Be32(&Page(kit, 79, 0, s)[0]), 81u * kA + 5);
  // The other pages of those blocks are the socket copies, the rest the image's.
  EXPECT_EQ(Page(kit, 80, 3, 1), std::vector<u8>(544, 0xFF));
  EXPECT_EQ(Page(kit, 10, 0, 0), std::vector<u8>(544, 0xFF));

  SchemeKit small;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { small.Build(0x33); }), 553u);
}

// Region runs that end past their region, or a list longer than the management
// page holds, fail the socket (count, 0x4444): the target would look for them
// where they are not.
TEST(Voicemate2, RunsPastTheirRegionFailTheSocket) {
  BadBlockMgr::BB_SCHEME_PARAMS g = VmGeometry();
  g.max_bad_blocks = 100;
  SchemeKit kit(g);
  MakeVmImage(kit);
  kit.Build(0x33);
  std::vector<u32> runs, zone, many;
  for (u32 b = 66; b <= 192; b += 2) runs.push_back(b);        // no two good blocks below 193
  for (u32 b = kZ0 + 1; b <= kZ0 + 67; b += 2) zone.push_back(b);  // no pair below position 68
  for (u32 b = 1000; b < 1073; ++b) many.push_back(b);         // 73 entries, 72 fit
  ASSERT_EQ(kit.PowerUp({{runs, {66, 300}, zone, many}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 3u);
  const u32 masks[3] = {0x1, 0x4, 0x8}, counts[3] = {(u32)runs.size(), (u32)zone.size(), 73};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(kit.host.fail_reports[i].mask, masks[i]);
    EXPECT_EQ(kit.host.fail_reports[i].address, counts[i]);
    EXPECT_EQ(kit.host.fail_reports[i].value, 0x4444u);
  }
}
