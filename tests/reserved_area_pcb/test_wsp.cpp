// "WSP NAND Training": bottom-up replacement from the reserve, bit-mask and
// bad-block tables over the image pages of the two highest good blocks.
#include <gtest/gtest.h>

#include "BBMgr_MTK_WSP.h"
#include "Gbbm.h"

namespace {

const u32 kId = 0x94;

struct WspSmall : ::testing::Test {
  // N = 64, 8 pages of 512 + 16 bytes, "Bad Block Table Size" 6, "Bit Mask Table Size" 8.
  SchemeKit kit{Geo(64, 8, 512, 16, 8)};
  void Start(SocketBlocks bad) {
    kit.Set("Bad Block Table Size", 6);
    kit.Set("Bit Mask Table Size", 8);
    kit.MakeImage();
    kit.Build(kId);
    ASSERT_EQ(kit.PowerUp(bad), 0);
  }
  Bytes Patched(u32 block, u32 page, u32 at, const Bytes& bytes) {
    Bytes b = ImagePage(kit, block, page);
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  }
};

TEST_F(WspSmall, WorkedExample) {
  Start({{{5, 20, 63}, {}, {}, {}}});
  auto* w = kit.As<BBMgr_MTK_WSP>();
  EXPECT_EQ(w->m_usRBABlkAmount, 8u);
  EXPECT_EQ(w->m_usRBAStartNo, 56u);
  EXPECT_EQ(kit.scheme->m_blk_bad_max, 6u);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 64u);
  EXPECT_EQ(w->m_NextReplBlk[0], 58u);
  EXPECT_EQ(w->m_NextReplBlk[1], 56u);
  EXPECT_EQ(kit.Translate(5)[0], 56u);
  EXPECT_EQ(kit.Translate(20)[0], 57u);
  EXPECT_EQ(kit.Translate(63)[0], 62u);
  EXPECT_EQ(kit.Translate(62)[0], 61u);
  EXPECT_EQ(kit.Translate(63)[1], 63u);
  EXPECT_EQ(kit.Translate(62)[1], 62u);
  EXPECT_EQ(kit.Translate(6)[0], 6u);

  for (u32 block : {62u, 63u}) {
    SocketPages p0 = PagesOf(kit, block, 0);
    EXPECT_EQ(p0.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(p0.page[0], Patched(block, 0, 12, {0x3A, 0x00}));
    EXPECT_EQ(p0.page[1], Patched(block, 0, 12, {0x38, 0x00}));
    EXPECT_EQ(PagesOf(kit, block, 3).page[0], Patched(block, 3, 0, {0xDF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(PagesOf(kit, block, 3).page[2], Patched(block, 3, 0, Fill(8, 0xFF)));
    EXPECT_EQ(PagesOf(kit, block, 4).page[0], Patched(block, 4, 0, {0x05, 0x00, 0x14, 0x00, 0xFF, 0xFF}));
    for (u32 page : {1u, 2u, 5u, 7u}) {
      SocketPages p = PagesOf(kit, block, page);
      EXPECT_EQ(p.mode, BadBlockMgr::DATA_MODE_SINGLE);
      EXPECT_EQ(p.page[0], ImagePage(kit, block, page));
    }
  }
  EXPECT_TRUE(kit.debug.Contains("Make BitMaskTable : blk = 63, page = 3\n"));
  EXPECT_TRUE(kit.debug.Contains("Make BadBlkTable : blk = 62, page = 4\n"));
  // The reserve below the table blocks is not programmed; the table blocks are.
  for (u32 b = 56; b < 62; ++b) EXPECT_FALSE(kit.host.BlockSelected(1, b)) << b;
  EXPECT_TRUE(kit.host.BlockSelected(1, 62));
  EXPECT_TRUE(kit.host.BlockSelected(1, 63));
}

TEST_F(WspSmall, BadReserveBlocksKeepThemselvesAndAreListedNowhere) {
  Start({{{3, 56, 57}, {}, {}, {}}});
  EXPECT_EQ(kit.Translate(3)[0], 58u);
  EXPECT_EQ(kit.As<BBMgr_MTK_WSP>()->m_NextReplBlk[0], 59u);
  EXPECT_EQ(Slice(PagesOf(kit, 63, 3).page[0], 0, 2), (Bytes{0xF7, 0xFF}));
  EXPECT_EQ(Slice(PagesOf(kit, 63, 4).page[0], 0, 6), (Bytes{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Wsp, SixteenBitBusWritesIntoTheExchangedPage) {
  SchemeKit kit{Geo(64, 8, 256, 8, 16)};
  kit.Set("Bad Block Table Size", 6);
  kit.Set("Bit Mask Table Size", 8);
  kit.MakeImage();
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{5, 20}, {}, {}, {}}}), 0);
  Bytes want = ImagePage(kit, 63, 0);
  want[12] = 0x00, want[13] = 0x3A;
  EXPECT_EQ(PagesOf(kit, 63, 0).page[0], want);
  want = ImagePage(kit, 63, 4);
  const Bytes bbt = {0x00, 0x05, 0x00, 0x14, 0xFF, 0xFF};
  std::copy(bbt.begin(), bbt.end(), want.begin());
  EXPECT_EQ(PagesOf(kit, 63, 4).page[0], want);
}

// Parity of the chunk's bits whose index k has (k & mask) != 0, resp. == 0.
u32 Parity(const u8* chunk, u32 mask, bool set) {
  u32 p = 0;
  for (u32 k = 0; k < 2048; ++k)
    if (((k & mask) != 0) == set) p ^= (chunk[k / 8] >> (k % 8)) & 1u;
  return p;
}

TEST(Wsp, LargePagesSplitTheTableAndCarryChunkCodes) {
  // 2048 + 64 bytes per page, 8-bit bus, a 1500-byte bad-block table (1502 reserve blocks).
  SchemeKit kit{Geo(2048, 6, 2048, 64, 8)};
  kit.Set("Bad Block Table Size", 1500);
  kit.Set("Bit Mask Table Size", 128);
  kit.MakeImage();
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{7}, {}, {}, {}}}), 0);
  const Bytes p4 = PagesOf(kit, 2047, 4).page[0], p5 = PagesOf(kit, 2047, 5).page[0];
  Bytes t4 = Fill(1024, 0xFF);
  t4[0] = 7, t4[1] = 0;
  EXPECT_EQ(Slice(p4, 0, 1024), t4);
  EXPECT_EQ(Slice(p4, 1024, 1024), Slice(ImagePage(kit, 2047, 4), 1024, 1024));
  EXPECT_EQ(Slice(p5, 0, 476), Fill(476, 0xFF));
  EXPECT_EQ(Slice(p5, 476, 1572), Slice(ImagePage(kit, 2047, 5), 476, 1572));
  // Spare: four code bytes per chunk, the other spare bytes the image's.
  for (const Bytes& page : {p4, p5, PagesOf(kit, 2047, 0).page[0]}) {
    Bytes want = Slice(page, 2048, 64);
    for (u32 c = 0; c < 8; ++c) {
      u32 e1 = 0, e2 = 0;
      for (u32 j = 0; j <= 10; ++j) {
        e1 |= Parity(page.data() + 256 * c, 1u << j, true) << j;
        e2 |= Parity(page.data() + 256 * c, 1u << j, false) << j;
      }
      const u32 at = 8 + 16 * (c / 2) + 4 * (c % 2);
      want[at] = (u8)e1, want[at + 1] = (u8)(e1 >> 8), want[at + 2] = (u8)e2, want[at + 3] = (u8)(e2 >> 8);
    }
    EXPECT_EQ(Slice(page, 2048, 64), want);
  }
  const Bytes img = ImagePage(kit, 2047, 4);
  EXPECT_EQ(Slice(p4, 2048, 8), Slice(img, 2048, 8));
  EXPECT_EQ(Slice(p4, 2048 + 16, 8), Slice(img, 2048 + 16, 8));
}

TEST(Wsp, SettingsAndRanges) {
  for (const char* missing : {"Bad Block Table Size", "Bit Mask Table Size"}) {
    SchemeKit kit{Geo(64, 8, 512, 16, 8)};
    kit.Set("Bad Block Table Size", 6);
    kit.Set("Bit Mask Table Size", 8);
    kit.Unset(missing);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(kId); }, &msg), 553u);
    EXPECT_EQ(msg, std::string("Missing parameter: ") + missing);
  }
  struct Case {
    u32 img, bbt;
    const char* message;
  } cases[] = {
      {65, 6, "Image blks exceed device blks"},
      {64, 62, "RBA area exceeds device size."},
      {5, 6, "Image blks below RBA size"},
  };
  for (const Case& c : cases) {
    SchemeKit kit{Geo(64, 8, 512, 16, 8)};
    kit.params.img_blocks = c.img;
    kit.Set("Bad Block Table Size", c.bbt);
    kit.Set("Bit Mask Table Size", 8);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(kId); }, &msg), 553u) << c.message;
    EXPECT_EQ(msg, c.message);
  }
  SchemeKit kit{Geo(64, 8, 512, 16, 8)};
  kit.Set("Bad Block Table Size", 6);
  kit.Set("Bit Mask Table Size", 8);
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp(), 0);
  u32 out[4];
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->BlockNumTranslate(64, out); }), 40u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, 64, 0); }), 40u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, 63, 8); }), 40u);
  // Seven bad blocks: the base check fails the socket.
  kit.fail_disables_socket = false;
  ASSERT_EQ(kit.PowerUp({{{1, 2, 3, 4, 5, 6, 7}, {}, {}, {}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
}

}  // namespace
