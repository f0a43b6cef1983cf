// Lexmark RBA style: header and record pages of block 0, their code slots, the
// read-back of a record and the error-bit allowances.
#include <cstring>

#include "BBMgrLexmarkRBA.h"
#include "Hamming.h"
#include "Kit10b.h"

using namespace s10b;

namespace {

const Settings kBase = {{"Lex: Manufactory ID", 0x2C}, {"Lex: Device ID", 0xDA}, {"Lex: Number of Reserved blocks", 16}};

// The slot worked out from the code routine: 00, C x 3, V x 3 low byte first.
std::vector<u8> Slot(const u8* sector) {
  u8 rev[512];
  for (int k = 0; k < 512; ++k) rev[k] = sector[(k & ~3) + 3 - (k & 3)];
  u32 v = 0;
  u8 c = 0;
  GenerateECCandCRC_512(rev, &v, &c);
  std::vector<u8> r = {0, c, c, c};
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 4; ++b) r.push_back((u8)(v >> (8 * b)));
  return r;
}

}  // namespace

TEST(LexmarkRba, HeaderPage) {
  struct Case {
    u32 mode;
    std::vector<u8> id, offset, page_bytes;
  } cases[] = {
      {2, Hex({0x2C, 0xDA, 0, 0}), Hex({0x00, 0xFC, 0x01, 0x00}), Hex({0x00, 0x08, 0, 0})},
      {1, Hex({0, 0, 0x2C, 0xDA}), Hex({0x01, 0x00, 0x00, 0xFC}), Hex({0, 0, 0x00, 0x08})},
      {3, Hex({0, 0, 0xDA, 0x2C}), Hex({0x00, 0x01, 0xFC, 0x00}), Hex({0, 0, 0x08, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SchemeKit kit(Large(8, 64, 64));
    Apply(kit, kBase);
    kit.Set("Lex: Data Swap Mode", c.mode);
    kit.Build(0xde);
    EXPECT_EQ(kit.PowerUp({{{}, {5}, {}, {}}}), 0);
    KitLayout l = kit.Walk();
    EXPECT_EQ(l.count, 48u);
    const std::vector<u8>& p = l.Page(0, 0, 0).own;
    std::vector<u8> img = ImagePage(kit, 0, 0);
    ASSERT_EQ(p.size(), 2112u);
    EXPECT_EQ(Slice(p, 68, 4), c.id);
    EXPECT_EQ(Slice(p, 108, 4), c.offset);
    EXPECT_EQ(Slice(p, 132, 4), c.page_bytes);
    // Everything outside the six values and the slot is the image's.
    std::vector<u8> want = img;
    for (u32 at : {68u, 72u, 76u, 104u, 108u, 132u}) std::memcpy(want.data() + at, p.data() + at, 4);
    std::vector<u8> slot = Slot(want.data());
    std::memcpy(want.data() + 2048, slot.data(), 16);
    EXPECT_EQ(p, want);
    if (c.mode == 2) {
      EXPECT_EQ(Slice(p, 72, 4), Hex({0x00, 0x00, 0x02, 0}));  // 2048 words x 64 pages
      EXPECT_EQ(Slice(p, 104, 4), Hex({20, 0, 0, 0}));  // m_blk_bad_max
    }
    EXPECT_TRUE(l.Page(0, 0, 1).FromImage());
    EXPECT_TRUE(kit.Walk(KitOp::Read).Page(0, 0, 0).FromImage());
  }
}

TEST(LexmarkRba, RecordPageAndTranslation) {
  SchemeKit kit(Large(8, 64, 64));
  Apply(kit, kBase);
  kit.Build(0xde);
  EXPECT_EQ(kit.PowerUp({{{5, 63}, {}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  // 5 takes 63, which is itself bad: the chain ends at 62.
  EXPECT_EQ(l.Phys(0, 5), 62u);
  EXPECT_EQ(l.Phys(1, 5), 5u);
  const std::vector<u8>& p = l.Page(0, 0, 63).own;
  std::vector<u8> img = ImagePage(kit, 0, 63);
  std::vector<u8> want = img;
  // The two entries, then the other 14 of the 16 slots blank.
  const std::vector<u8> entries = Hex({0x3F, 0x00, 0x05, 0x00, 0x3E, 0x00, 0x3F, 0x00});
  std::memset(want.data() + 1024, 0xFF, 64);
  std::memcpy(want.data() + 1024, entries.data(), 8);
  std::vector<u8> slot = Slot(want.data() + 1024);
  std::memcpy(want.data() + 2048 + 32, slot.data(), 16);
  EXPECT_EQ(p, want);
  // A socket without bad blocks: 16 blank slots.
  std::vector<u8> q = l.Page(2, 0, 63).own;
  std::memset(img.data() + 1024, 0xFF, 64);
  std::memcpy(img.data() + 2048 + 32, Slot(img.data() + 1024).data(), 16);
  EXPECT_EQ(q, img);
  std::vector<u32> off = Deselected(kit);
  EXPECT_EQ(off.size(), 16u);
  EXPECT_EQ(off.front(), 48u);
}

TEST(LexmarkRba, TooManyBadBlocksFailsOneSocket) {
  SchemeKit kit(Large(8, 64, 64));
  Apply(kit, kBase);
  kit.Set("Lex: Number of Reserved blocks", 2);
  kit.Build(0xde);
  EXPECT_EQ(kit.PowerUp({{{4, 5}, {}, {}, {4, 5, 6}}}), 0);
  EXPECT_TRUE(Logged(kit, "Found too many bad blocks: 3, on DUT1, max allowed is 2 \n"));
  EXPECT_EQ(FailMask(kit), 0x8u);
  EXPECT_EQ(kit.Translate(4)[0], 63u);
}

TEST(LexmarkRba, ReadBack) {
  SchemeKit kit(Large(16, 64, 64));
  Apply(kit, kBase);
  BadBlockMgr* s = kit.Build(0xde);
  kit.SetActiveDuts(0x3);
  EXPECT_EQ(s->BB_QueryStyle(), BBMARK_TABLE);
  EXPECT_EQ(s->BB_TableGetNumPages(), 1);
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  int block = -1, page = -1;
  EXPECT_EQ(s->BB_TableQueryPage(0, block, page), 1);
  EXPECT_EQ(block, 0);
  EXPECT_EQ(page, 63);
  EXPECT_EQ(s->BB_TableQueryPage(1, block, page), 0);
  std::vector<u8> scan(64, 0);
  EXPECT_FALSE(s->BB_GetBadBlockInfo(scan.data()));
  // Socket 0 holds entries {x, 7}, {x, 40}, {x, 255} (past the device), then a
  // blank one that ends the record before {x, 9}; socket 1 is blank. Page bytes
  // 2k, 2k + 1 are the high and low byte of bus word k; mode 2 keeps the bad
  // block low byte first in entry bytes 2-3.
  std::vector<std::vector<u16>> bufs(4, std::vector<u16>(1056, 0xFFFF));
  bufs[0][512 + 0] = 0x1111;
  bufs[0][512 + 1] = 0x0700;
  bufs[0][512 + 2] = 0x2222;
  bufs[0][512 + 3] = 0x2800;
  bufs[0][512 + 5] = 0xFF00;
  bufs[0][512 + 9] = 0x0900;
  u16* p[4] = {bufs[0].data(), bufs[1].data(), bufs[2].data(), bufs[3].data()};
  EXPECT_EQ(s->BB_TableAnalyzeResult(0, p), 1);
  // Socket 1 has no record: the mark pages 0 and 1 of every block follow.
  EXPECT_FALSE(s->BB_GetBadBlockInfo(scan.data()));
  ASSERT_EQ(s->BB_TableGetNumPages(), 1 + 2 * 64);
  for (int i = 1; i < s->BB_TableGetNumPages(); ++i) {
    ASSERT_EQ(s->BB_TableQueryPage(i, block, page), 1);
    ASSERT_EQ(block, (i - 1) / 2);
    ASSERT_EQ(page, (i - 1) % 2);
    // Socket 1 marked in spare word 0 of block 9 page 1; socket 0's pages are not looked at.
    std::vector<std::vector<u16>> marks(4, std::vector<u16>(1056, 0xFFFF));
    marks[0][1024] = 0x0000;
    if (block == 9 && page == 1) marks[1][1024] = 0x00FF;
    u16* m[4] = {marks[0].data(), marks[1].data(), marks[2].data(), marks[3].data()};
    EXPECT_EQ(s->BB_TableAnalyzeResult(i, m), 1);
  }
  EXPECT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
  for (u32 b = 0; b < 64; ++b) EXPECT_EQ(scan[b], (b == 7 || b == 40) ? 1 : b == 9 ? 2 : 0) << b;
}

TEST(LexmarkRba, ErrorBitAllowances) {
  SchemeKit kit(Large(8, 64, 64));
  Apply(kit, kBase);
  Apply(kit, {{"Max Error Bits Per Block", 9}, {"No Error Bits Area: Start Block", 10}, {"No Error Bits Area: Num Blocks", 5}});
  BadBlockMgr* s = kit.Build(0xde);
  EXPECT_EQ(s->ErrorBitsAllowedPerSector(9), 0xFFFFFFFFu);
  EXPECT_EQ(s->ErrorBitsAllowedPerSector(10), 0u);
  EXPECT_EQ(s->ErrorBitsAllowedPerSector(14), 0u);
  EXPECT_EQ(s->ErrorBitsAllowedPerSector(15), 0xFFFFFFFFu);
  EXPECT_EQ(s->TotallyErrorBitsAllowedInBlock(3), 9u);
  EXPECT_TRUE(Logged(kit, "Only #9 error-bits allowed at maximum per block\n"));
  EXPECT_TRUE(Logged(kit, "#5 Block(s) from #10 DO NOT allow error-bits\n"));
}

TEST(LexmarkRba, SettingChecks) {
  struct Case {
    Settings settings;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    const char* message;
  } cases[] = {
      {{{"Lex: Device ID", 1}, {"Lex: Number of Reserved blocks", 4}}, Large(8, 64), "Missed Special Feature 'Lex: Manufactory ID'"},
      {{{"Lex: Manufactory ID", 1}, {"Lex: Number of Reserved blocks", 4}}, Large(8, 64), "Missed Special Feature 'Lex: Device ID'"},
      {{{"Lex: Manufactory ID", 1}, {"Lex: Device ID", 1}}, Large(8, 64), "Missed Special Feature 'Lex: Number of Reserved blocks'"},
      {{{"Lex: Manufactory ID", 1}, {"Lex: Device ID", 1}, {"Lex: Number of Reserved blocks", 65}}, Large(8, 64),
       "the value of 'Lex: Number of Reserved blocks' is over range!"},
      // 89 entries would run past a 528-byte record buffer.
      {{{"Lex: Manufactory ID", 1}, {"Lex: Device ID", 1}, {"Lex: Number of Reserved blocks", 89}}, Small512(8, 128),
       "No Enough space for the BB table\n"},
  };
  for (const Case& c : cases) {
    SchemeKit kit(c.geo);
    Apply(kit, c.settings);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xde); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
  }
  SchemeKit ok(Small512(8, 128));
  Apply(ok, {{"Lex: Manufactory ID", 1}, {"Lex: Device ID", 1}, {"Lex: Number of Reserved blocks", 88}});
  EXPECT_EQ(SchemeKit::RaiseCode([&] { ok.Build(0xde); }), 0u);
}

// Two bad blocks that replace each other end the translation with error 40
// instead of looping.
TEST(LexmarkRba, ReplacementCycle) {
  SchemeKit kit(Large(8, 64, 4));
  Apply(kit, kBase);
  kit.Set("Lex: Next Block of Reserved Area", 40);
  kit.Build(0xde);
  EXPECT_EQ(kit.PowerUp({{{38, 39}, {}, {}, {}}}), 0);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(38); }), 40u);
  EXPECT_EQ(kit.Translate(37)[0], 37u);
}

// 512-byte pages: the entries open page 30, and both slots sit at spare bytes 0-15.
TEST(LexmarkRba, SmallPageRecord) {
  SchemeKit kit(Small512(8, 64, 32));
  Apply(kit, kBase);
  kit.Build(0xde);
  EXPECT_EQ(kit.PowerUp({{{5}, {}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  std::vector<u8> rec = ImagePage(kit, 0, 30);
  const std::vector<u8> entry = Hex({0x3F, 0x00, 0x05, 0x00});
  std::memset(rec.data(), 0xFF, 64);  // 16 slots
  std::memcpy(rec.data(), entry.data(), 4);
  std::memcpy(rec.data() + 512, Slot(rec.data()).data(), 16);
  EXPECT_EQ(l.Page(0, 0, 30).own, rec);
  const std::vector<u8>& head = l.Page(0, 0, 0).own;
  EXPECT_EQ(Slice(head, 108, 4), Hex({0x00, 0x3C, 0x00, 0x00}));
  EXPECT_EQ(Slice(head, 132, 4), Hex({0x00, 0x02, 0x00, 0x00}));
  EXPECT_EQ(Slice(head, 512, 16), Slot(head.data()));
  EXPECT_TRUE(l.Page(0, 0, 31).FromImage());
  int block = -1, page = -1;
  kit.scheme->BB_TableQueryPage(0, block, page);
  EXPECT_EQ(page, 30);
}
