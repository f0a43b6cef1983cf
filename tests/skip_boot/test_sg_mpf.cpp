// SG table with QMP partitions: selection, per-partition maps with the table on
// top, the BCH-coded V2 pages and the V2 read-back of a programmed table.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_Skip_SG_BBT_MPF_V2.h"
#include "Smp.h"

using namespace s6;

TEST(SG_BBT_MPF, PartitionsAndTable) {
  SchemeKit kit(SgGeometry(1024, 20));
  SetQmp(kit, {{0, 199, 100}, {200, 209, 8}});
  kit.Set("Hardware ECC", 0);
  kit.MakeImage();
  kit.Build(0xf4);
  EXPECT_EQ(Selected(kit), Cat(Cat(Range(0, 99), Range(200, 207)), {1022, 1023}));
  ASSERT_EQ(kit.PowerUp({{{5, 1023}, {}, {201, 202, 203}, {}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x4u);
  EXPECT_EQ(kit.host.evt_log.back(), "Not enough blocks in partition 1 on DUT2 \n");
  EXPECT_EQ(kit.Translate(5)[0], 6u);
  EXPECT_EQ(kit.Translate(200)[0], 200u);
  EXPECT_EQ(kit.Translate(1023), (std::array<u32, 4>{1022, 1023, 1023, 1023}));
  EXPECT_EQ(kit.Translate(1022), (std::array<u32, 4>{1021, 1022, 1022, 1022}));
  const std::vector<u8> h = SgPage(kit, 1023, 0, 0), b = SgPage(kit, 1023, 1, 0);
  EXPECT_EQ(h[16], 2);
  EXPECT_EQ(b[1], 0xF3);
  EXPECT_EQ(b[255], 0x3F);
  // Hamming codes in spare bytes 0 to 15, FF after them.
  EXPECT_NE(std::vector<u8>(h.begin() + 2048, h.begin() + 2064), std::vector<u8>(16, 0xFF));
  EXPECT_EQ(std::vector<u8>(h.begin() + 2064, h.end()), std::vector<u8>(48, 0xFF));
  EXPECT_EQ(SgPage(kit, 50, 2, 0).size(), 2112u);
}

TEST(SG_BBT_MPF, StartAndLengthRefusals) {
  struct Case {
    Slot slot;
    const char* message;
  } cases[] = {
      {{1000, 1023, 30}, "Partition Length is invalid value."},
      {{1025, 0xFFFFFFFFu, 1}, "Partition Start Address is invalid value."},
      {{0, 1025, 1}, "Partition End Address exceeds device size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SchemeKit kit(SgGeometry(1024, 20));
    SetQmp(kit, {c.slot});
    kit.Set("Hardware ECC", 0);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xf4); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
  }
  SchemeKit kit(SgGeometry(1024, 20));
  SetQmp(kit, {{0, 99, 10}});
  kit.Unset("QMP Partition 3 Attribute");
  kit.Set("Hardware ECC", 0);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xf4); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: QMP Partition 3 Attribute");
}

// V2 pages: two 1056-byte units of data and BCH parity; pages 2 and 3 repeat 0 and 1.
TEST(SG_BBT_MPF_V2, CodedTablePages) {
  BadBlockMgr::BB_SCHEME_PARAMS g = SgGeometry(1024, 20);
  g.pages_per_block = 8;
  SchemeKit kit(g);
  SetQmp(kit, {{0, 199, 100}});
  kit.MakeImage();
  kit.Build(0x110);
  EXPECT_EQ(kit.scheme->BB_QueryStyle(), BBMARK_TABLE);
  EXPECT_EQ(Selected(kit), Cat(Range(0, 99), {1022, 1023}));
  ASSERT_EQ(kit.PowerUp({{{5}, {}, {}, {}}}), 0);
  auto* v2 = kit.As<BBMgr_Skip_SG_BBT_MPF_V2>();

  std::vector<u8> main(2048, 0xFF);
  const u8 head[20] = {0x42, 0x42, 0x54, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0x01, 0, 0, 0};
  std::memcpy(main.data(), head, 20);
  std::memset(main.data() + 20, 0, 44);
  std::vector<u8> want(2112);
  u8 parity[32];
  std::memcpy(want.data(), main.data(), 1024);
  v2->Ecc_bch_1kIn_Out32Byte(main.data(), parity);
  std::memcpy(want.data() + 1024, parity, 32);
  std::memcpy(want.data() + 1056, main.data() + 1024, 1024);
  v2->Ecc_bch_1kIn_Out32Byte(main.data() + 1024, parity);
  std::memcpy(want.data() + 2080, parity, 32);
  EXPECT_EQ(SgPage(kit, 1023, 0, 0), want);
  EXPECT_EQ(SgPage(kit, 1023, 2, 0), want);
  EXPECT_EQ(SgPage(kit, 1023, 3, 0), SgPage(kit, 1023, 1, 0));
  EXPECT_EQ(SgPage(kit, 1023, 1, 0)[1], 0xF3);
  // Copy 2 differs in byte 8.
  std::vector<u8> h2 = SgPage(kit, 1022, 0, 0);
  EXPECT_EQ(h2[8], 0x01);
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(1023, 4, mode, pages, req);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 1023, 4));
}

// Read-back as the engine's table scan does it: socket index 0 carries copy 1,
// socket index 1 no table at all.
TEST(SG_BBT_MPF_V2, ReadBackMixedDevices) {
  SchemeKit kit(SgGeometry(1024, 20));
  SetQmp(kit, {{0, 199, 100}});
  kit.Build(0x110);
  kit.SetActiveDuts(0x3);
  BadBlockMgr* s = kit.scheme;
  std::vector<u16> header(2112, 0xFF), bitmap(2112, 0xFF), blank(2112, 0xFF);
  header[0] = 0x42, header[1] = 0x42, header[2] = 0x54, header[3] = 0x00;
  bitmap[1] = 0xF3;           // block 5: 00
  bitmap[2] = 0xFF & ~0x0C;   // block 9: 00
  bitmap[2] &= ~0x10;         // block 10: 10 reads good
  bitmap[255] = 0x0F;         // blocks 1022, 1023: 00
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  ASSERT_EQ(s->BB_TableGetNumPages(), 4);
  for (int i = 0; i < 4; ++i) {
    int block = -1, page = -1;
    ASSERT_EQ(s->BB_TableQueryPage(i, block, page), 1);
    EXPECT_EQ(block, i < 2 ? 1023 : 1022);
    EXPECT_EQ(page, i % 2);
    u16* bufs[4] = {i % 2 ? bitmap.data() : header.data(), blank.data(), blank.data(), blank.data()};
    ASSERT_EQ(s->BB_TableAnalyzeResult(i, bufs), 1);
  }
  int block, page;
  EXPECT_EQ(s->BB_TableQueryPage(4, block, page), 0);
  std::vector<u8> scan(1024, 0);
  ASSERT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
  EXPECT_EQ(kit.As<BBMgr_Skip_SG_BBT_MPF_V2>()->m_iBBTQuery, 1);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x2u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 0x4242u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 1u);
  EXPECT_EQ(kit.host.evt_log.back(), "Fresh and Reprogram devices are mixed 1");
  for (u32 b = 0; b < 1024; ++b) EXPECT_EQ(scan[b], b == 5 || b == 9 || b >= 1022 ? 1 : 0) << b;

  // Fresh devices everywhere: the engine's own scan follows.
  s->BB_InitialHandleBBMark();
  for (int i = 0; i < 4; ++i) {
    u16* bufs[4] = {blank.data(), blank.data(), blank.data(), blank.data()};
    s->BB_TableAnalyzeResult(i, bufs);
  }
  EXPECT_FALSE(s->BB_GetBadBlockInfo(scan.data()));
}
