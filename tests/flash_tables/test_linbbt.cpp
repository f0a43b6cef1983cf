// The partition scheme that writes a "Bbt0" page into page 0 of every programmed
// block of its last partition.
#include <gtest/gtest.h>

#include "BBMgr_NFC_GMPF_LinBBT.h"
#include "Schemes8Kit.h"

namespace {

// Each entry reads start, end, data length: 800 data blocks in 0..899 and 10 in 900..1023, leaving
// the rest of each range as room for skipping bad blocks.
const std::vector<Part> kLayout = {{0, 899, 800}, {900, 1023, 10}};

struct Lin {
  Lin(const BadBlockMgr::BB_SCHEME_PARAMS& g = TableGeo(), const std::vector<Part>& parts = kLayout) : kit(g) {
    SetParts(kit, parts);
    // Everything starts out selected, so a block found unselected after Build was taken out by the
    // scheme.
    kit.host.SetBlockDefault(1, true);
    kit.Build(0xa0);
  }
  SchemeKit kit;
};

TEST(LinBbt, TablePageInPageZeroOfTheLastPartitionsBlocks) {
  Lin m;
  for (u32 b = 0; b < 1024; ++b) EXPECT_EQ(m.kit.host.BlockSelected(1, b), b < 800 || (b >= 900 && b < 910)) << b;
  EXPECT_EQ(m.kit.scheme->BB_QueryStyle(), BBMARK_DEFAULT);
  EXPECT_TRUE(m.kit.scheme->FillBadBlocksWithZeros());
  m.kit.PowerUp({{{}, {901}, {}, {}}});
  std::vector<u8> want(2112, 0xFF);
  // "Bbt0" is 42 62 74 30; with byte pairs swapped it reads 62 42 30 74, and the 01 FF behind it
  // becomes FF 01.
  const u8 head[6] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01};
  std::copy(head, head + 6, want.begin() + 512);
  std::vector<u8> code = NfcCode(want, 0);
  std::copy(code.begin(), code.end(), want.begin() + 519);
  for (u32 b : {900u, 909u}) {
    PageOut out = GetPage(m.kit, b, 0);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(Bytes(out.p[0], 2112), want);
    // Each block has two bits: 901 / 4 = 225 and 901 % 4 = 1, so bits 2 and 3 are cleared and 0xFF
    // becomes 0xF3.
    EXPECT_EQ(out.p[1][225], 0xF3);  // block 901, not swapped
  }
  EXPECT_EQ(GetPage(m.kit, 900, 1).p[0], ImagePage(m.kit, 900, 1));
  EXPECT_EQ(GetPage(m.kit, 899, 0).p[0], ImagePage(m.kit, 899, 0));
  EXPECT_EQ(m.kit.Translate(901)[1], 902u);
}

TEST(LinBbt, EntriesOnAn8BitDeviceAndTheMarkTable) {
  Lin m(Geo8());
  const u16* t = m.kit.scheme->GetSpecialBBmark();
  // Each word read on its own (even codes).
  EXPECT_EQ(t[0], 4);
  EXPECT_EQ(t[53], 4);
  EXPECT_EQ(t[54], 15);
  EXPECT_EQ(t[5], 0);
  m.kit.PowerUp({{{5, 6}, {10}, {}, {}}});
  std::vector<u8> p = Bytes(GetPage(m.kit, 905, 0).p[0], 2112);
  // Blocks 5 and 6 share byte 1 and clear bits 2..5, which leaves 0xC3.
  EXPECT_EQ(p[1], 0xC3);
  EXPECT_EQ(std::vector<u8>(p.begin() + 512, p.begin() + 519), (std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF}));
  EXPECT_EQ(std::vector<u8>(p.begin() + 519, p.begin() + 528), NfcCode(p, 0));
  EXPECT_EQ(GetPage(m.kit, 905, 0).p[1][2], 0xCF);
}

TEST(LinBbt, OnlyPartitionOneAndErrors) {
  {
    // With a single partition no table is laid out, so block 0 gives the same page to all sockets.
    Lin m(TableGeo(), {{0, 99, 90}});
    m.kit.PowerUp();
    PageOut out = GetPage(m.kit, 0, 0);
    EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_SINGLE);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.kit.Translate(500); }), 40u);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { GetPage(m.kit, 0, 2); }), 40u);
  }
  // The device ends at block 1023, and 1000..1023 holds 24 blocks, too few for a length of 30.
  struct Case {
    std::vector<Part> parts;
    const char* message;
  } cases[] = {
      {{{0, 1025, 10}}, "Partition End Address exceeds device size."},
      {{{1030, 1020, 1}}, "Partition Start Address is invalid value."},
      {{{1000, 1023, 30}}, "Partition Length is invalid value."},
  };
  for (const Case& c : cases) {
    // Lin would already build in its constructor, outside RaiseCode, so the kit is set up by hand
    // here.
    SchemeKit k(TableGeo());
    SetParts(k, c.parts);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { k.Build(0xa0); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
  }
}

}  // namespace
