// UBI partition table from the image: selection, blank regions, maps, the
// generated and the copied header pages.
#include <gtest/gtest.h>

#include "BBMgr_HUMAXUBI.h"
#include "BBMgr_UBIFSMPF.h"
#include "Kit7.h"

using namespace s7;

namespace {

// 128 blocks of 2 pages of 2048 + 64 bytes, 16-bit; `img` image blocks.
BadBlockMgr::BB_SCHEME_PARAMS Geo(u32 img) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Device();
  p.dev_blocks = 128;
  p.img_blocks = img;
  p.pages_per_block = 2;
  return p;
}

const u32 kBlockBytes = 2 * 2112;

// A 32-bit table field as a 16-bit device's image holds it.
void PutField(u8* p, u32 v) {
  p[0] = (u8)(v >> 8);
  p[1] = (u8)v;
  p[2] = (u8)(v >> 24);
  p[3] = (u8)(v >> 16);
}

// Table of the two UBI entries {0, 10, 0, 20} and {10, 30, 20, 50}; data pages
// patterned, blank regions all 0xFF, sequence bytes 0 in block 1.
void MakeUbiImage(SchemeKit& kit, u8 flag1 = 1) {
  kit.MakeImage();
  std::vector<u8>& img = kit.host.image;
  std::fill(img.begin(), img.begin() + kBlockBytes, 0xFF);
  img[4] = 2, img[5] = img[6] = img[7] = 0;
  const u32 e[2][4] = {{0, 10, 0, 20}, {10, 30, 20, 50}};
  for (u32 i = 0; i < 2; ++i)
    for (u32 f = 0; f < 4; ++f) PutField(&img[512 + 16 * i + 4 * f], e[i][f]);
  img[752] = 1;
  img[753] = flag1;
  for (u32 i = 0; i < 4; ++i) img[kBlockBytes + 24 + i] = 0;
  for (size_t b = 41; b * kBlockBytes < img.size(); ++b)
    std::fill(img.begin() + b * kBlockBytes, img.begin() + (b + 1) * kBlockBytes, 0xFF);
  // Page 1 of the table block: the header page the copying scheme takes.
  for (u32 i = 0; i < 2112; ++i) img[2112 + i] = (u8)(i * 7);
}

std::vector<u8> Unswap(const u8* p, u32 n) {
  std::vector<u8> v(p, p + n);
  for (u32 i = 0; i + 1 < n; i += 2) std::swap(v[i], v[i + 1]);
  return v;
}

}  // namespace

TEST(UbiTable, LayoutSelectionAndMaps) {
  SchemeKit kit(Geo(72));
  MakeUbiImage(kit);
  BBMgr_HUMAXUBI* m = static_cast<BBMgr_HUMAXUBI*>(kit.Build(0xFA));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_layout.m_tot_real_img_blks, 41u);
  EXPECT_EQ(m->m_layout.m_tot_img_blks, 71u);
  EXPECT_EQ(m->m_layout.m_Blank_info[0].start, 41u);
  EXPECT_EQ(m->m_layout.m_Blank_info[1].end, 71u);
  EXPECT_EQ(m->NumBlocksProgGet(), 72u);
  for (u32 b = 0; b < 72; ++b) EXPECT_EQ(kit.host.BlockSelected(1, b), b >= 1 && b <= 70) << b;
  kit.PowerUp({{{5}, {}, {}, {}}});
  for (u32 k = 1; k <= 5; ++k) EXPECT_EQ(kit.Translate(k)[0], k - 1) << k;
  for (u32 k = 6; k <= 10; ++k) EXPECT_EQ(kit.Translate(k)[0], k) << k;
  EXPECT_EQ(kit.Translate(41)[0], 11u);
  EXPECT_EQ(kit.Translate(49)[0], 19u);
  EXPECT_EQ(kit.Translate(50)[0], kEmpty);
  EXPECT_EQ(kit.Translate(50)[1], 19u);
  EXPECT_EQ(kit.Translate(11)[1], 20u);
  EXPECT_EQ(kit.Translate(51)[1], 50u);
  EXPECT_EQ(kit.Translate(70)[1], 69u);
  EXPECT_EQ(kit.Translate(0)[1], kEmpty);

  SchemeKit shorter(Geo(71));
  MakeUbiImage(shorter);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { shorter.Build(0xFA); }, &msg), 32u);
  EXPECT_EQ(msg, "assert failed: dwEnd < m_img_blocks");
}

TEST(UbiTable, GeneratedHeaderPage) {
  SchemeKit kit(Geo(72));
  MakeUbiImage(kit);
  BBMgr_HUMAXUBI* m = static_cast<BBMgr_HUMAXUBI*>(kit.Build(0xFA));
  ASSERT_NE(m, nullptr);
  const std::vector<u8> h = Unswap(m->m_pHeaderPage[0], 2112);
  std::vector<u8> want(64, 0);
  const u8 head[] = {0x23, 0x49, 0x42, 0x55, 0, 0, 0, 1};
  std::copy(head, head + 8, want.begin());
  want[17] = 0x08;
  want[21] = 0x10;
  const u8 crc[] = {0x55, 0x7B, 0xCE, 0xDC};
  std::copy(crc, crc + 4, want.begin() + 60);
  EXPECT_EQ(std::vector<u8>(h.begin(), h.begin() + 64), want);
  for (u32 i = 64; i < 2048; ++i) ASSERT_EQ(h[i], 0xFF) << i;
  const std::vector<u8> c0 = {0x26, 0xE3, 0xB2, 0xD6, 0x06, 0x56, 0x6B};
  const std::vector<u8> cff = {0x5A, 0x5C, 0xA9, 0x0D, 0x3F, 0x49, 0xC0};
  EXPECT_EQ(std::vector<u8>(h.begin() + 2057, h.begin() + 2064), c0);
  for (u32 k = 1; k < 4; ++k) EXPECT_EQ(std::vector<u8>(h.begin() + 2057 + 16 * k, h.begin() + 2064 + 16 * k), cff) << k;
  for (u32 k = 0; k < 4; ++k)
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(h[2048 + 16 * k + i], 0xFF);

  // Blank-region blocks get the header in page 0 and nothing else; a data block whose
  // page 0 is blank likewise.
  kit.PowerUp({{{5}, {}, {}, {}}});
  kit.host.image[3 * kBlockBytes + 100] = 0x12;  // block 3 page 0 not blank
  std::fill(kit.host.image.begin() + 4 * kBlockBytes, kit.host.image.begin() + 4 * kBlockBytes + 2112, 0xFF);
  KitLayout l = kit.Walk();
  const std::vector<u8> raw(m->m_pHeaderPage[0], m->m_pHeaderPage[0] + 2112);
  EXPECT_EQ(kit.Bytes(l.Page(1, 41, 0)), raw);
  EXPECT_FALSE(l.Page(1, 41, 1).present);
  EXPECT_FALSE(l.Page(0, 50, 0).present);  // not placed on socket index 0
  EXPECT_EQ(kit.Bytes(l.Page(1, 50, 0)), raw);
  EXPECT_EQ(kit.Bytes(l.Page(2, 4, 0)), raw);
  EXPECT_FALSE(l.Page(2, 4, 1).present);
  EXPECT_TRUE(l.Page(2, 3, 0).FromImage());
  EXPECT_TRUE(l.Page(2, 3, 1).FromImage());
  const std::vector<u8> raw1(m->m_pHeaderPage[1], m->m_pHeaderPage[1] + 2112);
  EXPECT_EQ(kit.Bytes(l.Page(3, 60, 0)), raw1);
}

TEST(UbiTable, CopiedHeaderAndPlainEntries) {
  SchemeKit kit(Geo(72));
  MakeUbiImage(kit, 0);  // entry 1 plain
  BBMgr_HUMAXUBI* m = static_cast<BBMgr_HUMAXUBI*>(kit.Build(0x104));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::vector<u8>(m->m_pHeaderPage[0], m->m_pHeaderPage[0] + 2112),
            std::vector<u8>(kit.host.image.begin() + 2112, kit.host.image.begin() + 4224));
  EXPECT_EQ(m->m_pHeaderPage[1], nullptr);
  EXPECT_EQ(m->m_layout.m_tot_img_blks, 51u);
  // The plain entry's data keeps the job's own selection.
  for (const auto& c : kit.host.block_enable_sets) EXPECT_FALSE(c.block >= 11 && c.block <= 40) << c.block;
  kit.PowerUp();
  EXPECT_EQ(kit.Translate(11)[0], 20u);
  EXPECT_EQ(kit.Translate(51)[0], kEmpty);
  kit.Destroy();
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  EXPECT_TRUE(kit.debug.Contains("BBMgr_H4XX_UBIFS: dtor\n"));
}

TEST(UbiTable, TableErrors) {
  SchemeKit kit(Geo(72));
  MakeUbiImage(kit);
  kit.host.image[4] = 0;
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xFA); }, &msg), 553u);
  EXPECT_EQ(msg, "Image Error: Number of Partitions set to 0.");
  SchemeKit many(Geo(72));
  MakeUbiImage(many);
  many.host.image[4] = 16;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { many.Build(0xFA); }, &msg), 552u);
  SchemeKit page(Small());
  page.MakeImage();
  EXPECT_EQ(SchemeKit::RaiseCode([&] { page.Build(0xFA); }, &msg), 553u);
  EXPECT_EQ(msg, "Page Size is not supported");
}

TEST(UbiTable, UbifsMpfHeadersAndShortImage) {
  // 65 image blocks: the second region (51 to 70) is cut at 65 and spills into block 0.
  SchemeKit kit(Geo(65));
  MakeUbiImage(kit);
  BBMgr_HUMAXUBI* m = static_cast<BBMgr_HUMAXUBI*>(kit.Build(0x11A));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(static_cast<BBMgr_UBIFSMPF*>(m)->m_bSpillBlock0, 1u);
  EXPECT_EQ(m->m_layout.m_tot_img_blks, 71u);
  EXPECT_EQ(m->m_layout.m_Blank_info[1].end, 65u);
  EXPECT_TRUE(kit.host.BlockSelected(1, 0));
  kit.PowerUp({{{}, {7}, {}, {}}});
  EXPECT_EQ(kit.Translate(0)[0], 127u);
  EXPECT_EQ(kit.Translate(0)[1], kEmpty);
  EXPECT_EQ(kit.Translate(64)[0], 63u);
  // Data pages stay the image's, blank or not; region blocks and block 0 get the header.
  std::fill(kit.host.image.begin() + 4 * kBlockBytes, kit.host.image.begin() + 4 * kBlockBytes + 2112, 0xFF);
  KitLayout l = kit.Walk();
  const std::vector<u8> hdr0(m->m_pHeaderPage[0], m->m_pHeaderPage[0] + 2112);
  const std::vector<u8> hdr1(m->m_pHeaderPage[1], m->m_pHeaderPage[1] + 2112);
  EXPECT_EQ(hdr1, std::vector<u8>(kit.host.image.begin() + 2 * 2112, kit.host.image.begin() + 3 * 2112));
  EXPECT_TRUE(l.Page(0, 4, 0).FromImage());
  EXPECT_EQ(kit.Bytes(l.Page(2, 41, 0)), hdr0);
  EXPECT_FALSE(l.Page(2, 41, 1).present);
  EXPECT_EQ(kit.Bytes(l.Page(0, 0, 0)), hdr1);
  EXPECT_FALSE(l.Page(1, 0, 0).present);
  EXPECT_FALSE(l.Page(0, 0, 1).present);
  kit.Destroy();
  EXPECT_TRUE(kit.debug.Contains("BBMgr_UBIFSMPF: dtor\n"));
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
}
