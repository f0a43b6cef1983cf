// Motorola NAND: the five tagged table blocks, BBT bits, BBM entries and codes.
#include <cstring>

#include "Hamming.h"
#include "Kit10b.h"

using namespace s10b;

namespace {

struct MotJob {
  SchemeKit kit;
  KitLayout l;
  explicit MotJob(u8 bus) : kit(Large(bus, 1024, 2)) {}
  // Walks the image after the power-up and hands back the power-up result for the test to check.
  int Run(const SocketBlocks& bad) {
    kit.Build(0xae);
    const int r = kit.PowerUp(bad);
    l = kit.Walk();
    return r;
  }
  // The reference points into the stored walk, so it holds only until the next Run replaces l. The
  // check ensures that the page was supplied by the scheme and not taken from the image.
  const std::vector<u8>& Own(int s, u32 b, u32 p) {
    const KitPage& k = l.Page(s, b, p);
    EXPECT_TRUE(k.present && !k.FromImage());
    return k.own;
  }
};

// The spare area a table page carries for its main bytes on socket page `p`.
std::vector<u8> TableSpare(const std::vector<u8>& page, u8 bus, bool first, const char* marker) {
  std::vector<u8> spare(64, 0xFF);
  if (bus == 8) {
    // On x8 the four 3-byte codes lie one after the other in spare bytes 40 to 51.
    for (u32 j = 0; j < 4; ++j) ecc::BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(page.data() + 512 * j, spare.data() + 40 + 3 * j, 1);
  } else {
    // On x16 each 1024-byte half gives two codes, whose six bytes are interleaved by the order in
    // o. The halves land at spare bytes 40 and 46.
    for (u32 p = 0; p < 2; ++p) {
      u8 a[3], b[3];
      ecc::BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(page.data() + 1024 * p, a, 2);
      ecc::BBMgr_Motorola_NAND::ECC_Hamming_3BYTE(page.data() + 1024 * p + 512, b, 2);
      const u8 o[6] = {a[1], a[0], b[0], a[2], b[2], b[1]};
      std::memcpy(spare.data() + 40 + 6 * p, o, 6);
    }
  }
  // Only the first page of a table block carries the zero at spare byte 1 and the 4-byte marker.
  // For other pages marker is not read and may be null.
  if (first) {
    spare[1] = 0;
    std::memcpy(spare.data() + 60, marker, 4);
  }
  return spare;
}

}  // namespace

TEST(MotorolaNand, TablesWithoutBadBlocks) {
  MotJob j(16);
  EXPECT_EQ(j.Run({}), 0);
  EXPECT_EQ(j.l.count, 1004u);
  // The image ends with five table blocks, logical 999 to 1003, which are placed from the top of
  // the device downwards.
  const u32 want[5] = {1023, 1022, 1021, 1020, 1019};
  const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
  for (u32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(j.l.Phys(0, 999 + i), want[i]);
    const std::vector<u8>& p0 = j.Own(0, 999 + i, 0);
    EXPECT_EQ(Slice(p0, 0, 2048), std::vector<u8>(2048, 0xFF));
    EXPECT_EQ(Slice(p0, 2048, 64), TableSpare(p0, 16, true, markers[i]));
    const std::vector<u8>& p1 = j.Own(0, 999 + i, 1);
    if (i < 3) {
      // One BBT page: the rest of the block is blank.
      EXPECT_EQ(p1, std::vector<u8>(2112, 0xFF));
    } else {
      // The second BBM page: entries, code, no marker.
      EXPECT_EQ(Slice(p1, 2048, 64), TableSpare(p1, 16, false, nullptr));
    }
  }
  // Reserve: erased, not programmed.
  u32 erase_on = 0, prog_off = 0;
  // Counts the calls for blocks 1004 to 1023 only: all 20 must be enabled for kind 0, the erase,
  // and disabled for kind 1, the programming.
  for (const auto& c : j.kit.host.block_enable_sets) {
    if (c.block < 1004) continue;
    if (c.kind == 0 && c.on) ++erase_on;
    if (c.kind == 1 && !c.on) ++prog_off;
  }
  EXPECT_EQ(erase_on, 20u);
  EXPECT_EQ(prog_off, 20u);
}

// Replacements are taken upwards from 999 while the tables are placed downwards from 1023, each
// side skipping bad blocks. A bad 1022 shifts the tables after the first down by one; a bad 999
// moves the replacement of block 7 to 1000 and leaves the tables alone.
TEST(MotorolaNand, BadBlocks) {
  struct Case {
    u8 bus;
    std::vector<u32> bad;
    u32 repl7;
    std::vector<u32> tables;
    // The BBT has two bits per block, cleared when it is bad. Block 7 owns bits 14 and 15 of word
    // 0, so its high byte becomes 0x3F: byte 0 on x16, byte 1 on x8.
    u32 bbt_at;  // BBT byte holding block 7
    u8 bbt7;
  } cases[] = {
      {16, {7, 1022}, 999, {1023, 1021, 1020, 1019, 1018}, 0, 0x3F},
      {16, {7, 999}, 1000, {1023, 1022, 1021, 1020, 1019}, 0, 0x3F},
      {8, {7, 1022}, 999, {1023, 1021, 1020, 1019, 1018}, 1, 0x3F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.bus << " " << c.bad[1]);
    MotJob j(c.bus);
    EXPECT_EQ(j.Run({{c.bad, {}, {}, {}}}), 0);
    EXPECT_EQ(j.l.Phys(0, 7), c.repl7);
    EXPECT_EQ(j.l.Phys(1, 7), 7u);
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(j.l.Phys(0, 999 + i), c.tables[i]) << i;
    const std::vector<u8>& bbt = j.Own(0, 1000, 0);
    EXPECT_EQ(bbt[c.bbt_at], c.bbt7);
    if (c.bad[1] == 1022) {
      // x16: word 127 high byte bits 4, 5; x8: byte 255 bits 4, 5.
      EXPECT_EQ(bbt[c.bus == 16 ? 254 : 255], 0xCF);
    }
    const std::vector<u8>& bbm = j.Own(0, 1002, 0);
    // The BBM has one word per block with the replacement counted from 999, so 999 gives 0 and
    // 1000 gives 1. Block 7 has its word at bytes 14 and 15, and a good block such as 0 reads
    // 0xFFFF.
    const u32 entry = c.repl7 - 999;
    EXPECT_EQ(Slice(bbm, 14, 2), c.bus == 16 ? Hex({(int)(entry >> 8), (int)(entry & 0xFF)})
                                             : Hex({(int)(entry & 0xFF), (int)(entry >> 8)}));
    EXPECT_EQ(Slice(bbm, 0, 2), Hex({0xFF, 0xFF}));
    EXPECT_EQ(Slice(bbm, 2048, 64), TableSpare(bbm, c.bus, true, "bB0m"));
    // The second BBM copy: the same entries under its own marker.
    const std::vector<u8>& bbm1 = j.Own(0, 1003, 0);
    EXPECT_EQ(Slice(bbm1, 0, 2048), Slice(bbm, 0, 2048));
    EXPECT_EQ(Slice(bbm1, 2108, 4), Hex({'m', '1', 'B', 'b'}));
  }
}

// With 'Special BB Mark Valid' set, the marks go to word 0 and to the word at the given offset.
// Without it the offset has no effect and word 0 alone gets a different code. The table is ready
// after Build, before any power-up.
TEST(MotorolaNand, SpecialMarkTable) {
  struct Case {
    u8 bus;
    Settings settings;
    std::vector<std::pair<u32, u16>> words;  // besides word 63 = 15
  } cases[] = {
      // Each word reads a mark on its own (even codes).
      {16, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 1}}, {{0, 4}, {2, 4}}},
      {16, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 2}}, {{0, 6}, {2, 6}}},
      {16, {{"Bad Block Marker Offset", 2}, {"Bad Block Mark Masks", 2}}, {{0, 2}}},
      {8, {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 7}}, {{0, 4}, {7, 4}}},
  };
  for (const Case& c : cases) {
    SchemeKit kit(Large(c.bus, 64, 2));
    Apply(kit, c.settings);
    BadBlockMgr* s = kit.Build(0xae);
    EXPECT_TRUE(s->HasSpecialBBmark());
    const u16* t = s->GetSpecialBBmark();
    for (u32 i = 0; i < 64; ++i) {
      u16 want = i == 63 ? 15 : 0;
      for (auto& w : c.words)
        if (w.first == i) want = w.second;
      EXPECT_EQ(t[i], want) << i;
    }
  }
}
