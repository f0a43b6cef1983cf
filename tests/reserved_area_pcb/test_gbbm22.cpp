// "GBBM v2.2 for SMD Image Format" and "AMAX GBBM v2.2": six special blocks, PCB,
// map, "XSRPARTI" and EPIA pages, per page geometry.
#include <gtest/gtest.h>

#include <algorithm>

#include "BBMgr_GBBM22_AMAX.h"
#include "BBMgr_GBBM22_SMDImageFormat.h"
#include "Gbbm.h"

namespace {

// Checks two related schemes that place six special blocks after the image blocks: two reserved
// ones, two UPCBs and two LPCBs. Settings or NoPartitions fills a SchemeKit, Build and PowerUp
// prepare the scheme, and the pages are compared with bytes assembled by the helpers. The page
// geometry decides where PCB, map, partition table and EPIA data go and which ECC the spare
// carries. The last test separates the schemes: kAmax rebuilds its buffers at block 0, page 0,
// while kSmd keeps them.
const u32 kSmd = 0x5f, kAmax = 0x70;

// The two partitions adjoin, 2 + 98 = 100 and 100 + 140 = 240, and so cover the blocks from U up
// to the RBA. EPIAInf2 is longer than its field on purpose, to show that it is cut.
void Settings(SchemeKit& kit) {
  Areas(kit, 240, 16, 2, 100);
  kit.Set("NumOfPartEntry", 2);
  kit.Set("Partition 1 ID", 0x11), kit.Set("Partition 1 Attribute", 1);
  kit.Set("Partition 1 Start", 2), kit.Set("Partition 1 Length", 98);
  kit.Set("Partition 2 ID", 0x22), kit.Set("Partition 2 Attribute", 2);
  kit.Set("Partition 2 Start", 100), kit.Set("Partition 2 Length", 140);
  kit.Set("EPIAID", 0x12345678);
  kit.Set("EPIASize", 0x200);
  kit.host.sf_strings["EPIAInf1"] = "first";
  kit.host.sf_strings["EPIAInf2"] = std::string(300, 'z');
}

// RBA 700..1023, unlocked area from 350, no partition entries, no EPIA.
void NoPartitions(SchemeKit& kit) {
  Areas(kit, 700, 324, 0, 350);
  kit.Set("NumOfPartEntry", 0);
  kit.Set("EPIAID", 0), kit.Set("EPIASize", 0);
}

Bytes Pcb(const char* sig, u32 block, u32 n) {
  Bytes b(n, 0xFF);
  std::copy(sig, sig + 8, b.begin());
  b[8] = 1, b[9] = 0, b[10] = (u8)block, b[11] = (u8)(block >> 8);
  std::fill(b.begin() + 12, b.begin() + 20, 0);
  return b;
}

// After the signature come ten 32-bit words, low byte first: a fixed word stored as 00 10 01 00,
// the entry count, and ID, attribute, start and length for each partition. They end at byte 48.
Bytes Parti(u32 n) {
  Bytes b(n, 0xFF);
  const char* sig = "XSRPARTI";
  std::copy(sig, sig + 8, b.begin());
  const u32 words[] = {0x00011000, 2, 0x11, 1, 2, 98, 0x22, 2, 100, 140};
  for (u32 i = 0; i < 10; ++i)
    for (u32 k = 0; k < 4; ++k) b[8 + 4 * i + k] = (u8)(words[i] >> (8 * k));
  return b;
}

// ID and size take 8 bytes, then each text has a field of 252 bytes, starting at 8 and at 260. The
// short text is followed by 0xFF; of the 300 'z' characters 252 are kept.
Bytes Epia(u32 n) {
  Bytes b(n, 0xFF);
  const u8 head[] = {0x78, 0x56, 0x34, 0x12, 0x00, 0x02, 0x00, 0x00, 'f', 'i', 'r', 's', 't'};
  std::copy(head, head + sizeof head, b.begin());
  std::fill(b.begin() + 260, b.begin() + 512, 'z');
  return b;
}

// A negative number leaves the three number bytes out, which puts the marker at byte 0.
Bytes SmallSpare(const Bytes& main, int number) {
  EccGen3(main.data(), false);
  Bytes s;
  if (number >= 0) s = {(u8)number, (u8)(number >> 8), (u8)(number >> 16)};
  Bytes seq = {0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0x00, 0x00};
  s.insert(s.end(), seq.begin(), seq.end());
  s.resize(16, 0xFF);
  return s;
}

TEST(Gbbm22, SmallPagesOnAnEightBitBus) {
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  Settings(kit);
  kit.MakeImage();
  kit.Build(kSmd);
  // Six special blocks come out of the 16 in the RBA, leaving 10 for bad blocks. The programmed
  // count is 238 + 6 = 244.
  EXPECT_EQ(kit.scheme->m_blk_bad_max, 10u);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 244u);
  ASSERT_EQ(kit.PowerUp({{{40, 150, 240}, {}, {}, {}}}), 0);
  std::vector<u32> s0, s1;
  for (u32 b = 238; b < 244; ++b) s0.push_back(kit.Translate(b)[0]), s1.push_back(kit.Translate(b)[1]);
  // Bad block 240 shifts the four lower special blocks up by one. The two LPCBs count down from
  // the end, 255 then 254.
  EXPECT_EQ(s0, (std::vector<u32>{241, 242, 243, 244, 255, 254}));
  EXPECT_EQ(s1, (std::vector<u32>{240, 241, 242, 243, 255, 254}));
  // Replacements start beyond the special blocks on both sides: 253 going down for block 40 and
  // 245 going up for block 150.
  EXPECT_EQ(kit.Translate(38)[0], 253u);
  EXPECT_EQ(kit.Translate(148)[0], 245u);
  EXPECT_EQ(kit.Translate(0)[0], 2u);
  u32 out[4];
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->BlockNumTranslate(244, out); }), 40u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, 244, 0); }), 40u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, 240, 8); }), 40u);

  // Here each PCB names its partner: UPCB#1 at 243 names 244, and the LPCB at 255 names 254.
  const Bytes upcb = Pcb("ULOCKPCH", 244, 512), lpcb = Pcb("LOCKPCHD", 254, 512);
  Bytes umap(512, 0xFF), lmap(512, 0xFF);
  // Replacements are stored as RBA indexes: 245 - 240 = 5 and 253 - 240 = 13.
  const Bytes uh = {0xFE, 0xFC, 1, 0, 150, 0, 5, 0}, lh = {0xFE, 0xFC, 1, 0, 40, 0, 13, 0};
  std::copy(uh.begin(), uh.end(), umap.begin());
  std::copy(lh.begin(), lh.end(), lmap.begin());
  const Bytes blank(528, 0xFF);
  for (u32 p = 0; p < 8; ++p) {
    SocketPages rsv = PagesOf(kit, 238, p);
    EXPECT_EQ(rsv.mode, BadBlockMgr::DATA_MODE_SINGLE);
    EXPECT_EQ(rsv.page[0], blank);
    EXPECT_EQ(PagesOf(kit, 240, p).page[0],
              p < 2 ? Cat({upcb, SmallSpare(upcb, 240 * 8)}) : p < 4 ? blank : Cat({umap, SmallSpare(umap, 240 * 8 + 2)}))
        << p;
    EXPECT_EQ(PagesOf(kit, 241, p).page[0], blank);
    EXPECT_EQ(PagesOf(kit, 243, p).page[0], blank);
    // Partition pages 2 and 3 have a spare of plain 0xFF, while the PCB and map pages around them
    // carry a marker and ECC. The locked map has no page number.
    EXPECT_EQ(PagesOf(kit, 242, p).page[0],
              p < 2 ? Cat({lpcb, SmallSpare(lpcb, 255 * 8)}) : p < 4 ? Cat({Parti(512), Fill(16, 0xFF)})
                                                                     : Cat({lmap, SmallSpare(lmap, -1)}))
        << p;
  }
  // Special blocks selected by their logical numbers.
  for (u32 b = 238; b < 244; ++b) EXPECT_TRUE(kit.host.BlockSelected(1, b) && kit.host.BlockSelected(0, b));
}

// Sector pair from a 512-byte source with the spare pattern and the inverted code.
Bytes Piece(const Bytes& sector, const Bytes& pattern16) {
  Bytes p = pattern16;
  // The code is computed over the sector as passed in, so a caller with exchanged data gets the
  // code of the exchanged bytes. It fills bytes 8 to 10 of the piece.
  EccGen3(sector.data(), true);
  p[8] = ecc_gen[0], p[9] = ecc_gen[1], p[10] = ecc_gen[2];
  return p;
}

TEST(Gbbm22, LargePagesOf2048WordsCarryEpiaAndTheSecondUlockpch) {
  SchemeKit kit{Geo(256, 4, 2048, 64, 8)};
  Settings(kit);
  kit.Build(kSmd);
  ASSERT_EQ(kit.PowerUp({{{150}, {}, {}, {}}}), 0);
  const Bytes pat = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Two different 512-byte sources are stored twice each, and every copy has its own spare piece.
  auto page_of = [&](const Bytes& a, const Bytes& b) {
    return Cat({a, a, b, b, Piece(a, pat), Piece(a, pat), Piece(b, pat), Piece(b, pat)});
  };
  // The two UPCBs name each other: the one at 242 holds 243 and the one at 243 holds 242. Both
  // carry the EPIA data in sectors 2 and 3.
  const Bytes u1 = Slice(Pcb("ULOCKPCH", 243, 512), 0, 512), u2 = Slice(Pcb("ULOCKPCH", 242, 512), 0, 512);
  const Bytes epia = Epia(512);
  EXPECT_EQ(PagesOf(kit, 240, 0).page[0], page_of(u1, epia));
  EXPECT_EQ(PagesOf(kit, 241, 0).page[0], page_of(u2, epia));
  Bytes map0(512, 0xFF);
  const Bytes mh = {0xFE, 0xFC, 1, 0, 150, 0, 4, 0};
  std::copy(mh.begin(), mh.end(), map0.begin());
  Bytes map1(512, 0xFF);
  // The second map sector has its own header and takes entries past the first 127; with one bad
  // block it stays empty.
  map1[0] = 0xFE, map1[1] = 0xFC, map1[2] = 1, map1[3] = 0;
  EXPECT_EQ(PagesOf(kit, 240, 1).page[0], page_of(map0, map1));
  EXPECT_EQ(PagesOf(kit, 241, 1).page[0], page_of(map0, map1));
  EXPECT_EQ(PagesOf(kit, 240, 2).page[0], Fill(2112, 0xFF));
  const Bytes l = Slice(Pcb("LOCKPCHD", 254, 512), 0, 512), parti = Slice(Parti(512), 0, 512);
  EXPECT_EQ(PagesOf(kit, 242, 0).page[0], page_of(l, parti));
  EXPECT_EQ(PagesOf(kit, 243, 0).page[0], Fill(2112, 0xFF));
}

TEST(Gbbm22, LargePagesOf1024WordsOnASixteenBitBus) {
  SchemeKit kit{Geo(256, 4, 1024, 32, 16)};
  Settings(kit);
  kit.Build(kSmd);
  ASSERT_EQ(kit.PowerUp(), 0);
  const Bytes page = PagesOf(kit, 240, 0).page[0];
  const Bytes u = Swapped(Slice(Pcb("ULOCKPCH", 243, 512), 0, 512));
  EXPECT_EQ(Slice(u, 0, 8), (Bytes{'L', 'U', 'C', 'O', 'P', 'K', 'H', 'C'}));
  // The exchange moves the marker from byte 5 to byte 4. The ECC is added after the exchange and
  // is not swapped itself.
  const Bytes pat = Swapped({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(pat[4], 0xFE);
  EXPECT_EQ(page, Cat({u, u, Fill(1024, 0xFF), Piece(u, pat), Piece(u, pat), Fill(32, 0xFF)}));
  // No EPIA and no second "ULOCKPCH" on these pages.
  EXPECT_EQ(PagesOf(kit, 241, 0).page[0], Fill(2112, 0xFF));
}

TEST(Gbbm22, SmallPagesOnASixteenBitBusHoldTwoCopies) {
  SchemeKit kit{Geo(256, 8, 512, 16, 16)};
  Settings(kit);
  kit.host.options.insert(8);
  kit.Build(kSmd);
  ASSERT_EQ(kit.PowerUp(), 0);
  Bytes spare(32, 0xFF);
  // A marker for each 512-byte copy, at bytes 5 and 16 + 5 = 21. This layout stores no ECC.
  spare[5] = 0xFE, spare[21] = 0xFE;
  const Bytes l = Slice(Pcb("LOCKPCHD", 254, 512), 0, 512), parti = Slice(Parti(512), 0, 512);
  EXPECT_EQ(PagesOf(kit, 242, 0).page[0], Cat({l, l, spare}));
  EXPECT_EQ(PagesOf(kit, 242, 1).page[0], Cat({parti, parti, spare}));
  EXPECT_EQ(PagesOf(kit, 240, 1).page[0], Fill(1056, 0xFF));
  EXPECT_EQ(PagesOf(kit, 242, 4).mode, BadBlockMgr::DATA_MODE_SINGLE);
}

// Pages of 512 main bytes hold one map sector: 127 entries in each map.
TEST(Gbbm22, OneSectorMapsFailASocketPastTheirRoom) {
  // Each map has its own limit of 127 here, so 254 bad blocks in total pass. The message prints
  // the total, 127 + 128 = 255, although the locked map alone is over. Mask 2 is the bit of socket
  // 1, which the message calls DUT2.
  for (u32 id : {kSmd, kAmax}) {
    SchemeKit kit{Geo(1024, 4, 512, 16, 8)};
    kit.fail_disables_socket = false;
    NoPartitions(kit);
    kit.Build(id);
    // 127 locked (below 350) and 127 unlocked pass; a 128th locked one fails.
    std::vector<u32> bad;
    for (u32 b = 1; b <= 127; ++b) bad.push_back(b);
    for (u32 b = 400; b < 527; ++b) bad.push_back(b);
    ASSERT_EQ(kit.PowerUp({{{}, bad, {}, {}}}), 0);
    EXPECT_TRUE(kit.host.fail_reports.empty()) << id;
    bad.push_back(200);
    std::sort(bad.begin(), bad.end());
    ASSERT_EQ(kit.PowerUp({{{}, bad, {}, {}}}), 0);
    ASSERT_EQ(kit.host.fail_reports.size(), 1u) << id;
    EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
    EXPECT_TRUE(HasLine(kit, "Map table is too small for 255 blocks on DUT2 \n"));
  }
}

TEST(Gbbm22, MapLimitAndSettings) {
  SchemeKit kit{Geo(1024, 4, 2048, 64, 8)};
  kit.fail_disables_socket = false;
  NoPartitions(kit);
  kit.Build(kSmd);
  // With a count of zero, no setting whose name starts with "Partition" may be asked for.
  for (const std::string& q : kit.host.sf_queries) EXPECT_EQ(q.rfind("Partition", 0), std::string::npos) << q;
  std::vector<u32> bad;
  // These blocks are all below L = 350, so they fill the two sectors of the locked map: 2 * 127 =
  // 254.
  for (u32 b = 1; b <= 254; ++b) bad.push_back(b);
  ASSERT_EQ(kit.PowerUp({{bad, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  bad.push_back(255);
  ASSERT_EQ(kit.PowerUp({{bad, {}, {}, {}}}), 0);
  EXPECT_TRUE(HasLine(kit, "Map table is too small for 255 blocks on DUT1 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  // Zero entries: the partition page holds its header and count only.
  SchemeKit small{Geo(1024, 4, 512, 16, 8)};
  NoPartitions(small);
  small.Build(kSmd);
  ASSERT_EQ(small.PowerUp(), 0);
  // 700 image blocks come first, so 704 is the fifth special block, the first LPCB; its page 2
  // holds the partition table.
  const Bytes p = Slice(PagesOf(small, 1024 - 324 + 4, 2).page[1], 0, 20);
  EXPECT_EQ(p, (Bytes{'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I', 0, 0x10, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  for (const char* missing : {"NumOfPartEntry", "Partition 2 Length", "EPIAID", "EPIASize"}) {
    SchemeKit k{Geo(256, 8, 512, 16, 8)};
    Settings(k);
    k.Unset(missing);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { k.Build(kSmd); }, &msg), 553u);
    EXPECT_EQ(msg, std::string("Missing parameter: ") + missing);
  }
  SchemeKit k{Geo(256, 8, 512, 16, 8)};
  Settings(k);
  // A 16-byte header and 32 entries of 16 bytes need 528 bytes, more than a 512-byte sector; 31
  // entries fill it exactly.
  k.Set("NumOfPartEntry", 32);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { k.Build(kSmd); }), 553u);
}

TEST(Gbbm22Amax, RebuildsAtTheFirstPageOfEveryPass) {
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  Settings(kit);
  kit.MakeImage();
  kit.Build(kAmax);
  EXPECT_TRUE(kit.debug.Contains("BBMgr_GBBM22_AMAX::ctor\n"));
  ASSERT_EQ(kit.PowerUp({{{40}, {}, {}, {}}}), 0);
  auto* a = kit.As<BBMgr_GBBM22_AMAX>();
  const Bytes before = PagesOf(kit, 240, 0).page[0];
  const KitLayout first = kit.Walk();
  // The damage makes a rebuild visible. Page 1 of block 0 and page 0 of block 5 must leave it in
  // place; block 0, page 0 must repair it.
  a->m_pULockPCHBuf[0][0] = 0;
  EXPECT_EQ(PagesOf(kit, 0, 1).page[0], ImagePage(kit, 0, 1));
  EXPECT_EQ(PagesOf(kit, 5, 0).page[0], ImagePage(kit, 5, 0));
  EXPECT_NE(PagesOf(kit, 240, 0).page[0], before);
  EXPECT_EQ(PagesOf(kit, 0, 0).page[0], ImagePage(kit, 0, 0));
  EXPECT_EQ(PagesOf(kit, 240, 0).page[0], before);
  EXPECT_EQ(kit.Walk(), first);
  // The plain scheme does not rebuild.
  SchemeKit k{Geo(256, 8, 512, 16, 8)};
  Settings(k);
  k.MakeImage();
  k.Build(kSmd);
  ASSERT_EQ(k.PowerUp(), 0);
  k.As<BBMgr_GBBM22_SMDImageFormat>()->m_pULockPCHBuf[0][0] = 0;
  PagesOf(k, 0, 0);
  // On the 8-bit bus nothing is exchanged, so the zeroed buffer byte shows up directly as the
  // first byte of the page.
  EXPECT_EQ(PagesOf(k, 240, 0).page[0][0], 0);
}

}  // namespace
