// BBM ICERA 4bit ECC (0xf0): the ICERA layout with 52-bit unit parities.
#include <gtest/gtest.h>

#include "BBMgr_ICERA_4bitECC.h"
#include "Kit11.h"

using namespace kit11;

namespace {

// A page as the engine's read hands it over: one bus word per entry, high byte first.
std::vector<u16> AsWords(const std::vector<u8>& page) {
  std::vector<u16> w(page.size() / 2);
  for (size_t i = 0; i < w.size(); ++i) w[i] = (u16)((page[2 * i] << 8) | page[2 * i + 1]);
  return w;
}

// 256 blocks of 4 pages, 2048 + 64 bytes, allowance 6: four units per page.
BadBlockMgr::BB_SCHEME_PARAMS Icera2k() { return Geometry(256, 4, 1024, 32, 16, 6); }

std::vector<u8> WithParity(SchemeKit& kit, std::vector<u8> engine) {
  ecc::BBMgr_ICERA_4bitECC::PageGeometry geo;
  geo.page_sz_bytes = 2112;
  geo.mainarea_sz_bytes = 2048;
  geo.dev_word_size = 2;
  geo.host.api = &kit.host;
  ecc::BBMgr_ICERA_4bitECC::Calculate4bitECC(geo, engine.data());
  return engine;
}

TEST(Icera4bit, HeaderPageFields) {
  struct Case {
    std::vector<u32> bad;
    std::vector<u32> boot;  // bytes 24..39, then 56..59
  };
  const std::vector<Case> cases = {{{}, {4, 5, 6, 7, 7}}, {{5}, {4, 6, 7, 8, 8}}};
  for (const Case& c : cases) {
    SchemeKit kit(Icera2k());
    ASSERT_TRUE(kit.Build(0xf0));
    ASSERT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    KitLayout l = kit.Walk();
    std::vector<u8> natural = Logical(std::vector<u8>(kit.host.image.begin() + 2 * 4 * 2112,
                                                      kit.host.image.begin() + 2 * 4 * 2112 + 2112),
                                      16);
    le32_put(&natural[16], 256);
    natural[20] = 2;
    natural[21] = natural[22] = natural[23] = 0;
    for (u32 k = 0; k < 4; ++k) le32_put(&natural[24 + 4 * k], c.boot[k]);
    le32_put(&natural[56], c.boot[4]);
    le32_put(&natural[0], (u32)BBMgr_ICERA_4bitECC::CalculateChecksumI4(&natural[4], 56));
    EXPECT_EQ(kit.Bytes(l.Page(0, 2, 0)), WithParity(kit, Logical(natural, 16)));
    // Parities stand in the spare area at 8, 24, 40 and 56 (upper words below 2^20).
    std::vector<u8> got = Logical(kit.Bytes(l.Page(0, 2, 0)), 16);
    for (u32 c4 = 0; c4 < 4; ++c4) EXPECT_LT(le32_get(&got[2048 + 12 + 16 * c4]), 1u << 20);
  }
}

TEST(Icera4bit, BitmapReadBack) {
  SchemeKit kit(Icera2k());
  ASSERT_TRUE(kit.Build(0xf0));
  ASSERT_EQ(kit.PowerUp({{{9, 10}, {}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  std::vector<std::vector<u8>> pages(4);
  for (int s = 0; s < 4; ++s) pages[s] = kit.Bytes(l.Page(s, 0, 1));
  std::vector<u8> natural = Logical(pages[0], 16);
  EXPECT_EQ(natural[1], 0x06);
  EXPECT_EQ(natural[0], 0x00);
  kit.scheme->BB_InitialHandleBBMark();
  u16* bufs[4];
  for (int i = 0; i < 4; ++i) {
    std::vector<std::vector<u16>> copy;
    for (auto& p : pages) copy.push_back(AsWords(p));
    for (int s = 0; s < 4; ++s) bufs[s] = copy[s].data();
    ASSERT_EQ(kit.scheme->BB_TableAnalyzeResult(i, bufs), 1);
  }
  std::vector<u8> scan(256);
  ASSERT_TRUE(kit.scheme->BB_GetBadBlockInfo(scan.data()));
  EXPECT_EQ(scan[9], 1);
  EXPECT_EQ(scan[10], 1);
  EXPECT_EQ(scan[11], 0);
  const u32 mem = kit.host.LiveAllocations();
  // One bit of a stored parity differs: that socket's copy is passed over, and
  // the work buffer is given back.
  std::vector<std::vector<u8>> bad = pages;
  bad[2][2048 + 40] ^= 0x01;
  std::vector<std::vector<u16>> bad_words;
  for (auto& p : bad) bad_words.push_back(AsWords(p));
  for (int s = 0; s < 4; ++s) bufs[s] = bad_words[s].data();
  EXPECT_EQ(kit.scheme->BB_TableAnalyzeResult(1, bufs), 1);
  EXPECT_EQ(static_cast<BBIceraBase*>(kit.scheme)->m_dwCopiesBad[2], 1u);
  EXPECT_EQ(static_cast<BBIceraBase*>(kit.scheme)->m_dwCopiesBad[1], 0u);
  EXPECT_TRUE(Logged(kit, "BB_TableAnalyzeResult ECC mismatch!\n"));
  EXPECT_EQ(kit.host.LiveAllocations(), mem);
}

}  // namespace
