// The i.MX25 and i.MX35 NFC table schemes: table block placement, the two page
// forms on flash and what a read-back table's own entry does.
#include <gtest/gtest.h>

#include "BBMgr_GMPF_NFC_IMX25_BBT.h"
#include "BBMgr_GMPF_NFC_IMX35_BBT.h"
#include "Schemes8Kit.h"

namespace {

// Keeps only the reports with value 0x4444, the one used for table blocks that could not be
// placed.
std::vector<SimHost::FailReport> TableFails(const SchemeKit& kit) {
  std::vector<SimHost::FailReport> r;
  for (const auto& f : kit.host.fail_reports)
    if (f.value == 0x4444u) r.push_back(f);
  return r;
}

// Holds the id and leaves Build to the test, because settings, options and active sockets have to
// be in place before it.
struct Imx {
  Imx(u32 id, const std::vector<Part>& parts, const BadBlockMgr::BB_SCHEME_PARAMS& g = TableGeo()) : id(id), kit(g) {
    SetParts(kit, parts);
    kit.fail_disables_socket = false;
  }
  BadBlockMgr* Build() { return kit.Build(id); }
  u32 id;
  SchemeKit kit;
};

// The table partition spans eight blocks, but the four table blocks are taken from its top end,
// 1020..1023; 1016..1019 are room to move down into.
const std::vector<Part> kImx25 = {{0, 999, 900}, {1016, 1023, 4}};

TEST(Imx25, TableBlocksSkipDownwardOnTheirSocket) {
  Imx m(0xfc, kImx25);
  m.kit.host.SetBlockDefault(1, true);
  m.Build();
  for (u32 b : {0u, 899u, 1020u, 1023u}) EXPECT_TRUE(m.kit.host.BlockSelected(1, b)) << b;
  for (u32 b : {900u, 1016u, 1019u}) EXPECT_FALSE(m.kit.host.BlockSelected(1, b)) << b;
  // Both table pages' blocks are programmed ahead of the image window.
  EXPECT_EQ(m.kit.scheme->GetNumBlocksPreProg(), 2);
  m.kit.PowerUp({{{1022, 1023}, {}, {}, {}}});
  u32 pre[4];
  EXPECT_EQ(m.kit.scheme->GetPreProgBlock(0, pre), 1023u);
  // The return value is the block as the image numbers it, the array its place on each socket.
  // With 1022 and 1023 bad on socket 0, all four table blocks move down by two there, while socket
  // 1 keeps them in place.
  EXPECT_EQ(pre[0], 1021u);
  EXPECT_EQ(m.kit.scheme->GetPreProgBlock(1, pre), 1022u);
  EXPECT_EQ(pre[0], 1020u);
  EXPECT_EQ(pre[1], 1022u);
  for (u32 l = 1020; l <= 1023; ++l) {
    EXPECT_EQ(m.kit.Translate(l)[0], l - 2) << l;
    EXPECT_EQ(m.kit.Translate(l)[1], l) << l;
  }
  EXPECT_TRUE(m.kit.host.fail_reports.empty());
  EXPECT_TRUE(m.kit.debug.Contains("Mapped socket: 4  BB/PP-table 1023 blocks to: 1021 \n")) << m.kit.debug.Text();
}

TEST(Imx25, TableBlocksThatCannotBePlacedFailTheSocket) {
  {  // drift of six below D - 1
    Imx m(0xfc, kImx25);
    m.Build();
    // Six bad blocks push the table of block 1023 down to 1017. The placement is still recorded,
    // but the socket fails, with the number of bad blocks as the address.
    m.kit.PowerUp({{{}, {}, {}, {1018, 1019, 1020, 1021, 1022, 1023}}});
    ASSERT_GE(TableFails(m.kit).size(), 1u);
    for (const auto& r : TableFails(m.kit)) {
      EXPECT_EQ(r.mask, 8u);
      EXPECT_EQ(r.address, 6u);
      EXPECT_EQ(r.value, 0x4444u);
    }
    EXPECT_EQ(m.kit.Translate(1023)[3], 1017u);
    EXPECT_TRUE(HasLine(m.kit, "Too many bad (6) blocks in part 1 on DUT1"));
  }
  {  // a table partition of two blocks: both placed, then the socket fails once
    Imx m(0xfc, {{0, 999, 900}, {1022, 1023, 2}});
    m.Build();
    m.kit.PowerUp();
    // No block is bad here, so the four reports are one per socket: the partition itself is too
    // small for four table blocks.
    EXPECT_EQ(m.kit.host.fail_reports.size(), 4u);
    EXPECT_EQ(m.kit.Translate(1022)[0], 1022u);
  }
  {  // a bad block pushes the fourth table block out of the partition
    Imx m(0xfc, {{0, 999, 900}, {1020, 1023, 4}});
    m.Build();
    m.kit.PowerUp({{{1023}, {}, {}, {}}});
    ASSERT_EQ(TableFails(m.kit).size(), 1u);
    EXPECT_EQ(m.kit.Translate(1020)[0], 1020u);  // not onto 1019 of the data partition
  }
  {
    // A last partition that ends at 1020 does not reach the device's top blocks, and Build refuses
    // it.
    Imx m(0xfc, {{0, 999, 900}, {1000, 1020, 4}});
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.Build(); }), 553u);
  }
  {
    // 0..99 holds 100 blocks, so a length of 101 is one too many.
    Imx m(0xfc, {{0, 99, 101}, {1000, 1023, 4}});
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { m.Build(); }, &msg), 553u);
    EXPECT_EQ(msg, "Partition length exceeds part size.");
  }
}

TEST(Imx25, MarkTableFromTheByteOffset) {
  // `codes` lists table index and code; other entries must be 0 except the last, which is 15. The
  // index counts bus words: byte offset 10 on a 16-bit bus is word 5, byte offset 2 on an 8-bit
  // bus is word 2.
  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    bool set;
    u32 offset;
    std::vector<std::pair<u32, u16>> codes;
  } cases[] = {
      // Each word reads a mark on its own (even codes).
      {TableGeo(), true, 10, {{0, 2}, {5, 2}}},
      {TableGeo(1024, 8, 512, 16), false, 0, {{5, 4}}},
      {Geo8(), true, 2, {{0, 4}, {2, 4}}},
  };
  for (const Case& c : cases) {
    Imx m(0xfc, kImx25, c.geo);
    if (c.set) m.kit.Set("Bad Block Marker Offset", c.offset);
    m.kit.Set("Special BB Mark Valid", 0);
    m.Build();
    const u16* t = m.kit.scheme->GetSpecialBBmark();
    std::vector<u16> want(64, 0);
    want[63] = 15;
    for (auto& kv : c.codes) want[kv.first] = kv.second;
    EXPECT_EQ(std::vector<u16>(t, t + 64), want);
  }
}

TEST(Imx25, CanonicalPagesOnEverySocket) {
  Imx m(0xfc, kImx25);
  // 0xB is binary 1011: sockets 0, 1 and 3 take part, and socket 2 must still get a full page of
  // 0xFF.
  m.kit.SetActiveDuts(0xB);
  m.Build();
  m.kit.PowerUp({{{5}, {}, {}, {}}});
  PageOut out = GetPage(m.kit, 1023, 0);
  EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  std::vector<u8> want(2112, 0xFF);
  // The expected page is written directly in its swapped form: 0x42 0x62 appears as 0x62 0x42, and
  // 0x01 lands behind an 0xFF.
  const u8 head[7] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xC8};
  std::copy(head, head + 7, want.begin() + 512);
  // The code is taken once the header is in place and goes right behind it, at 519, without a swap
  // of its own.
  std::vector<u8> code = NfcCode(want, 0);
  std::copy(code.begin(), code.end(), want.begin() + 519);
  EXPECT_EQ(Bytes(out.p[1], 2112), want);  // no sector 1 code on 1024 blocks
  EXPECT_EQ(Bytes(out.p[2], 2112), std::vector<u8>(2112, 0xFF));  // inactive socket
  std::vector<u8> p0 = Bytes(out.p[0], 2112);
  // Block 5 clears bits 2 and 3 of map byte 1, which sits at byte 0 after the swap.
  EXPECT_EQ(p0[0], 0xF3);  // block 5, pair-swapped
  EXPECT_EQ(p0[1], 0xFF);
  for (u32 page : {1u}) {
    PageOut rest = GetPage(m.kit, 1022, page);
    EXPECT_EQ(rest.mode, BadBlockMgr::DATA_MODE_SINGLE);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Bytes(rest.p[s], 2112), std::vector<u8>(2112, 0xFF));
  }
  PageOut mirror = GetPage(m.kit, 1022, 0);
  EXPECT_EQ(Bytes(mirror.p[3], 4), (std::vector<u8>{0xFF, 0xFF, 0xFF, 0xFF}));
  // The mirror's signature begins with 0x31 0x74, so the swap brings 0x74 to the front.
  EXPECT_EQ(mirror.p[3][512], 0x74);
  EXPECT_EQ(GetPage(m.kit, 1021, 0).p[0], ImagePage(m.kit, 1021, 0));
}

// The engine's read-back of four pages; returns the bad-block bytes.
std::vector<u8> ReadBack(SchemeKit& kit, int index, const std::vector<u8>& page, u16 sockets, bool* found) {
  BadBlockMgr* s = kit.scheme;
  s->BB_InitialHandleBBMark();
  std::vector<u16> erased = AsWords(std::vector<u8>(kit.PageBytes(), 0xFF), kit.params.bus_width);
  std::vector<u16> table = AsWords(page, kit.params.bus_width);
  for (int i = 0; i < s->BB_TableGetNumPages(); ++i) {
    u16* bufs[4];
    // Only sockets in the mask see the table, and only at the given index; elsewhere they read
    // erased flash. Both buffers live outside the loop because `bufs` merely points into them.
    for (int k = 0; k < 4; ++k) bufs[k] = i == index && (sockets & (1u << k)) ? table.data() : erased.data();
    // A false result means that the scheme needs no more pages, not that it found nothing; `found`
    // tells whether a table was read.
    if (!s->BB_TableAnalyzeResult(i, bufs)) break;
  }
  std::vector<u8> scan(kit.params.dev_blocks, 0);
  *found = s->BB_GetBadBlockInfo(scan.data());
  return scan;
}

TEST(Imx25, ReadBackSelectsTheOwnBlockAgain) {
  // One job writes the table and a second, independent one reads it back, so the bad block list
  // can only travel through the page.
  Imx w(0xfc, kImx25);
  w.Build();
  w.kit.PowerUp({{{300, 1021}, {}, {}, {}}});
  std::vector<u8> page = Bytes(GetPage(w.kit, 1023, 0).p[0], 2112);
  Imx r(0xfc, kImx25);
  r.Build();
  r.kit.host.ClearRecords();
  bool found = false;
  std::vector<u8> scan = ReadBack(r.kit, 1, page, 0xF, &found);
  ASSERT_TRUE(found);
  EXPECT_EQ(scan[300], 0xF);
  // The table is offered at index 1, which stands for block 1021. Its own entry is therefore
  // dropped from the bad blocks and the block is switched on again.
  EXPECT_EQ(scan[1021], 0);
  ASSERT_EQ(r.kit.host.block_enable_sets.size(), 8u);
  EXPECT_EQ(r.kit.host.block_enable_sets[0].block, 1021u);
  EXPECT_EQ(r.kit.host.block_enable_sets[0].kind, 0u);
  EXPECT_TRUE(r.kit.host.block_enable_sets[1].on);
}

// The i.MX35 page of a 16-bit device: codes of four sectors over the unswapped
// page, then the whole page pair-swapped.
std::vector<u8> Imx35Page(const std::vector<u32>& bad, bool swap) {
  std::vector<u8> p(2112, 0xFF);
  const u8 head[5] = {0x42, 0x62, 0x74, 0x30, 0x01};
  std::copy(head, head + 5, p.begin() + 512);
  const u8 mask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  // Map bytes run through 512-byte sectors with 16 spare bytes between them: block 2048 would be
  // byte 512 + 16 = 528. Below 2048 blocks, as in these tests, the extra term is 0.
  for (u32 b : bad) p[b / 4 + 16 * (b / 2048)] &= mask[b % 4];
  for (u32 k = 0; k < 4; ++k) {
    u8 code[9];
    // Map and header must be complete by now, since the codes are computed over them. Nine bytes
    // from 519 fill the sector's spare area up to 527.
    ecc::BBMgr_GMPF_NFC_IMX35_BBT::ComputeNFC_ECC_IMX35(p.data(), code, (int)(528 * k));
    std::copy(code, code + 9, p.begin() + 528 * k + 519);
  }
  // The swap comes last and so moves the code bytes as well, unlike the i.MX25 page, whose code
  // stays in order.
  if (swap)
    for (size_t i = 0; i < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  return p;
}

TEST(Imx35, PageFormWithAndWithoutTheSwap) {
  for (bool option8 : {false, true}) {
    Imx m(0xdc, {{0, 99, 90}, {100, 1023, 4}});
    // Option 8 turns the swap off and must be set before Build.
    if (option8) m.kit.host.options.insert(8);
    m.Build();
    m.kit.PowerUp({{{4, 9}, {}, {}, {}}});
    std::vector<u8> p = Bytes(GetPage(m.kit, 1023, 0).p[0], 2112);
    EXPECT_EQ(p, Imx35Page({4, 9}, !option8)) << option8;
    if (!option8) {
      EXPECT_EQ(std::vector<u8>(p.begin() + 512, p.begin() + 518), (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01}));
      // Byte 518 is unused and holds 0xFF; the swap exchanges it with the first code byte at 519.
      EXPECT_EQ(p[519], 0xFF);
    }
  }
  Imx m(0xdc, {{0, 99, 90}, {100, 1023, 4}});
  m.Build();
  m.kit.PowerUp();
  // Checked before and after a page is fetched: this scheme logs its own table check line and not
  // the general one.
  EXPECT_FALSE(HasLinePrefix(m.kit, "PageDataGet Blk:"));
  GetPage(m.kit, 1022, 0);
  EXPECT_FALSE(HasLinePrefix(m.kit, "PageDataGet Blk:"));
  EXPECT_TRUE(HasLinePrefix(m.kit, "ecc-tbl0Check blk:1022  "));
  // The build line carries this name, which differs from the header's, so it has to be matched
  // literally.
  EXPECT_TRUE(HasLinePrefix(m.kit, "BBMgr_GMPF_NFC_BBT_ECC was built on "));
}

TEST(Imx35, OwnEntryDeselectsAtLevelOneAndSelectsFromLevelTwo) {
  for (u32 level : {0u, 1u, 2u}) {
    Imx w(0xdc, {{0, 99, 90}, {100, 1023, 4}});
    w.kit.host.options.insert(8);
    w.Build();
    w.kit.PowerUp({{{200, 1020}, {}, {}, {}}});
    // Option 8 leaves the page unswapped; the engine then reads the bytes swapped.
    std::vector<u8> page = Bytes(GetPage(w.kit, 1023, 0).p[0], 2112);
    // After this swap the bytes equal the page that a job without option 8 would write, and that
    // is the form the reader below, built without the option, expects.
    for (size_t i = 0; i < page.size(); i += 2) std::swap(page[i], page[i + 1]);

    Imx r(0xdc, {{0, 99, 90}, {100, 1023, 4}});
    r.kit.Set("Debug Messages in Eventlog", level);
    r.Build();
    r.kit.host.ClearRecords();
    bool found = false;
    std::vector<u8> scan = ReadBack(r.kit, 0, page, 0xF, &found);
    ASSERT_TRUE(found);
    EXPECT_EQ(scan[200], 0xF);
    EXPECT_EQ(scan[1020], 0);
    // Level 0 behaves like level 1 here: the eight calls are made and switch the block off. The
    // i.MX Hamming scheme makes no call at level 0.
    ASSERT_EQ(r.kit.host.block_enable_sets.size(), 8u) << level;
    for (const auto& c : r.kit.host.block_enable_sets) {
      // The cleared entry is 1020, but the block switched is 1023, so the two numbers must not be
      // merged in this check.
      EXPECT_EQ(c.block, 1023u);
      EXPECT_EQ(c.on, level >= 2) << level;
    }
    EXPECT_TRUE(HasLine(r.kit, std::string("BBmark found: s:4 b:1020 i:0 ofst:0, ") +
                                   (level >= 2 ? "Enabling" : "Disabling") + " Erase & Program for BBTABLE block."));
  }
}

TEST(Imx35, MappedBlockLines) {
  Imx m(0xdc, {{0, 99, 90}, {100, 1023, 4}});
  m.Build();
  m.kit.PowerUp({{{}, {10, 500}, {}, {}}});
  // Socket 1 prints as 4 - 1 = 3. Block 10 lies within the 90 data blocks of the first slot and
  // moves on by one; 500 lies behind 100..103, the data of the second slot, so nothing is moved
  // for it.
  EXPECT_TRUE(HasLine(m.kit, "SKT:3, Blocks mapped 10 --> 11"));
  EXPECT_TRUE(HasLine(m.kit, "SKT:3, Blocks mapped 500 --> Not used"));
}

}  // namespace
