// SG two-copy bad-block table: placement of the copies, the header and bitmap
// bytes, the spare codes and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_SG_BBT.h"
#include "Smp.h"

using namespace s6;

// Bad blocks 5 and 1022 on socket 0, the last block on socket 2, none on socket 1.
TEST(SG_BBT, CopiesHeadersBitmapsAndCodes) {
  SchemeKit kit(SgGeometry(1024, 20));
  kit.host.SetBlockDefault(1, false);
  kit.Set("Hardware ECC", 0);
  kit.MakeImage();
  kit.Build(0xe3);
  EXPECT_EQ(kit.mark_offset, 48u);
  EXPECT_EQ(Selected(kit), (std::vector<u32>{1022, 1023}));
  EXPECT_EQ(kit.host.evt_log.back(), "ECC config for BBT 0 \n");
  ASSERT_EQ(kit.PowerUp({{{5, 1022}, {}, {1023}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());

  EXPECT_EQ(kit.Translate(1023), (std::array<u32, 4>{1023, 1023, 1022, 1023}));
  EXPECT_EQ(kit.Translate(1022), (std::array<u32, 4>{1021, 1022, 1021, 1022}));
  EXPECT_EQ(kit.Translate(5)[0], 6u);
  EXPECT_EQ(kit.Translate(1003)[0], 1004u);
  EXPECT_EQ(kit.Translate(1004)[1], 0xFFFFFFFFu);

  const std::vector<u8> h1 = SgPage(kit, 1023, 0, 0), b1 = SgPage(kit, 1023, 1, 0);
  const std::vector<u8> h2 = SgPage(kit, 1022, 0, 0), b2 = SgPage(kit, 1022, 1, 0);
  ASSERT_EQ(h1.size(), 2112u);
  const std::vector<u8> head = {0x42, 0x42, 0x54, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0x02, 0, 0, 0};
  EXPECT_EQ(std::vector<u8>(h1.begin(), h1.begin() + 20), head);
  for (u32 i = 20; i < 31; ++i) EXPECT_EQ(h1[i], 0x00) << i;
  for (u32 i = 31; i < 2048; ++i) ASSERT_EQ(h1[i], 0xFF) << i;
  for (u32 i = 0; i < 2048; ++i) {
    const u8 want = i == 1 ? 0xF3 : i == 255 ? 0xCF : 0xFF;
    ASSERT_EQ(b1[i], want) << i;
  }
  EXPECT_EQ(std::memcmp(b1.data(), b2.data(), 2112), 0);
  for (u32 i = 0; i < 2048; ++i) ASSERT_EQ(h2[i], i == 8 ? 0x01 : h1[i]) << i;

  // Eight codes, low byte first, over the finished main areas; FF after them.
  for (const std::vector<u8>* p : {&h1, &b1, &h2}) {
    for (u32 c = 0; c < 8; ++c) {
      u32 out = 0;
      BBMgr_SG_BBT::NAND_m_Ecc1Calculate(reinterpret_cast<const u32*>(p->data() + 256 * c), &out, 256);
      u8 code[4];
      std::memcpy(code, &out, 4);
      EXPECT_EQ((*p)[2048 + 2 * c], code[1]);
      EXPECT_EQ((*p)[2048 + 2 * c + 1], code[0]);
    }
    for (u32 i = 2064; i < 2112; ++i) ASSERT_EQ((*p)[i], 0xFF) << i;
  }
  EXPECT_NE(std::memcmp(h1.data() + 2048, h2.data() + 2048, 16), 0);

  // Socket 1: count 0, bitmap all FF.
  const std::vector<u8> h1s1 = SgPage(kit, 1023, 0, 1), b1s1 = SgPage(kit, 1023, 1, 1);
  EXPECT_EQ(h1s1[16], 0x00);
  for (u32 i = 0; i < 2048; ++i) ASSERT_EQ(b1s1[i], 0xFF) << i;
  // Page 2 of the top block is the plain image; the blocks below the table are withheld.
  kit.MakeImage();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(1023, 2, mode, pages, req);
  EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 1023, 2));
  kit.scheme->PageDataGet(1010, 0, mode, pages, req);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(pages[s], nullptr);
}

// "Hardware ECC" nonzero leaves the spare areas FF; a second set of devices
// starts from clean images.
TEST(SG_BBT, HardwareEccAndNewDevices) {
  SchemeKit kit(SgGeometry(64, 6));
  kit.Set("Hardware ECC", 1);
  kit.Build(0xe3);
  ASSERT_EQ(kit.PowerUp({{{9}, {}, {}, {}}}), 0);
  for (u32 b : {63u, 62u})
    for (u32 p : {0u, 1u}) {
      const std::vector<u8> page = SgPage(kit, b, p, 0);
      for (u32 i = 2048; i < 2112; ++i) ASSERT_EQ(page[i], 0xFF) << b << "/" << p << "/" << i;
    }
  EXPECT_EQ(SgPage(kit, 63, 1, 0)[2], 0xF3);
  ASSERT_EQ(kit.PowerUp({{{}, {}, {}, {}}}), 0);
  EXPECT_EQ(SgPage(kit, 63, 1, 0)[2], 0xFF);
  EXPECT_EQ(SgPage(kit, 63, 0, 0)[16], 0x00);
}

// Too many bad blocks to keep two good blocks above the image: the socket is
// failed with its count and 0x4444.
TEST(SG_BBT, TableBlocksThatCannotBePlaced) {
  SchemeKit kit(SgGeometry(64, 6));
  kit.Set("Hardware ECC", 0);
  kit.Build(0xe3);
  ASSERT_EQ(kit.PowerUp({{{}, {}, {}, {1, 2, 3, 4, 5}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x8u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 5u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 0x4444u);
}

TEST(SG_BBT, Refusals) {
  std::string msg;
  SchemeKit wrong(SchemeKit::DeviceGeometry());
  EXPECT_EQ(SchemeKit::RaiseCode([&] { wrong.Construct(0xe3); }, &msg), 553u);
  EXPECT_EQ(msg, "Not supported NAND GEOMETRY ");

  SchemeKit missing(SgGeometry(64, 6));
  EXPECT_EQ(SchemeKit::RaiseCode([&] { missing.Build(0xe3); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: Hardware ECC");

  SchemeKit small(SgGeometry(64, 6));
  small.Set("Hardware ECC", 0);
  small.host.SetWorkSpaceSize(33791);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { small.Build(0xe3); }, &msg), 545u);
  EXPECT_EQ(msg, "ECC config for BBT 0 \nWork Space not large enough, check Database !!!");

  // A bitmap of more blocks than one main area holds.
  SchemeKit big(SgGeometry(8193, 6));
  EXPECT_EQ(SchemeKit::RaiseCode([&] { big.Construct(0xe3); }), 553u);

  // 2048-word pages on a 16-bit bus: the codes would cover half the main area.
  BadBlockMgr::BB_SCHEME_PARAMS wide = SgGeometry(64, 6);
  wide.bus_width = 16;
  for (u32 id : {0xe3u, 0xf4u, 0x110u}) {
    SchemeKit w16(wide);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { w16.Construct(id); }, &msg), 553u) << id;
    EXPECT_EQ(msg, "Not supported NAND GEOMETRY ");
  }
}

// The image ends below the spare pool (D - max blocks); the pool blocks leave
// the selection, the table blocks stay in it.
TEST(SG_BBT, ImageSizeAndSparePool) {
  const u64 page_bytes = 2112, block_bytes = 4 * page_bytes;
  SchemeKit kit(SgGeometry(64, 6));
  kit.Set("Hardware ECC", 0);
  kit.host.params[18] = std::to_string(58 * block_bytes);
  kit.Build(0xe3);
  EXPECT_EQ(Selected(kit), Cat(Range(0, 57), {62, 63}));

  // A whole-device image is the scheme's to judge by the pages it places: the
  // table blocks' pages 2 and up are plain image pages, the spare pool (blocks
  // 58 to 61) and the two table pages of each table block have no place.
  SchemeKit whole(SgGeometry(64, 6));
  whole.Set("Hardware ECC", 0);
  whole.host.params[18] = std::to_string(64 * block_bytes);
  whole.Build(0xe3);
  BadBlockMgr& m = *whole.scheme;
  EXPECT_EQ(m.NumBlocksProgGet(), 64u);
  struct Case {
    u64 at;
    int span;
  };
  const Case cases[] = {
      {57 * block_bytes + 3 * page_bytes + 2111, -1}, {58 * block_bytes, 0}, {62 * block_bytes - 1, 0},
      {62 * block_bytes, 0}, {62 * block_bytes + 2 * page_bytes - 1, 0}, {62 * block_bytes + 2 * page_bytes, -1},
      {63 * block_bytes + page_bytes, 0}, {63 * block_bytes + 2 * page_bytes, -1}, {64 * block_bytes - 1, -1}};
  for (const Case& c : cases) EXPECT_EQ(m.ImageSpanAt(c.at), c.span) << c.at;
  whole.MakeImage();
  ASSERT_EQ(whole.PowerUp({{{}, {}, {}, {}}}), 0);
  for (u32 t : {62u, 63u}) {
    const auto at = whole.host.image.begin() + (long)((t * 4 + 2) * page_bytes);
    const std::vector<u8> want(at, at + (long)page_bytes);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(SgPage(whole, t, 2, s), want) << t << "/" << s;
  }
}

// The two table blocks are programmed ahead of the host's window, copy 1 first,
// on each socket's own top good blocks.
TEST(SG_BBT, TableBlocksProgrammedAhead) {
  for (u32 id : {0xe3u, 0xf4u, 0x110u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(SgGeometry(64, 6));
    kit.Set("Hardware ECC", 0);
    if (id != 0xe3) SetQmp(kit, {{0, 9, 10}});
    kit.Build(id);
    ASSERT_EQ(kit.PowerUp({{{63}, {}, {61, 62}, {}}}), 0);
    ASSERT_EQ(kit.scheme->GetNumBlocksPreProg(), 2);
    u32 phys[4] = {};
    EXPECT_EQ(kit.scheme->GetPreProgBlock(0, phys), 63u);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{62, 63, 63, 63}));
    EXPECT_EQ(kit.scheme->GetPreProgBlock(1, phys), 62u);
    EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{61, 62, 60, 62}));
  }
}
