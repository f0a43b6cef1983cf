// "Samsung GBBM2": RBA replacement, PCB and map pages in the three special blocks.
#include <gtest/gtest.h>

#include "BBMgr_GBBM2.h"
#include "Gbbm.h"

namespace {

// Checks the Gbbm2 scheme end to end through a SchemeKit: settings go in, Build creates the
// scheme, PowerUp takes one bad-block list per socket, and block numbers and page bytes are then
// compared with expected values. The helpers build those expected bytes independently, and the
// tests join data and spare into full pages. Logical blocks run over the image blocks first and
// then UPCB#1, UPCB#2 and LPCB. Bad blocks below L draw replacements downward from the end of the
// RBA, the others upward after the two UPCBs. Further tests cover limits, refused settings, byte
// exchange on 16-bit buses and the page sizes.
const u32 kId = 0x21;

// N = 256, R = 240, C = 16, U = 2, L = 100; 8 pages of 512 + 16 bytes.
struct Gbbm2Small : ::testing::Test {
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  void SetUp() override {
    Areas(kit, 240, 16, 2, 100);
    // Both OS settings must exist even though they are zero here; Build raises 553 when either is
    // absent.
    kit.Set("OS: Start block", 0);
    kit.Set("OS: Number of blocks", 0);
    kit.MakeImage();
  }
  BBMgr_GBBM2* G() { return kit.As<BBMgr_GBBM2>(); }
};

// Expected PCB page: 8 signature bytes, 01 00, the block number low byte first, 8 zero bytes, then
// 0xFF up to main. Block 242 is stored as F2 00.
Bytes Pcb(const char* sig, u32 block, u32 main) {
  Bytes b(main, 0xFF);
  std::copy(sig, sig + 8, b.begin());
  b[8] = 1;
  b[9] = 0;
  b[10] = (u8)block;
  b[11] = (u8)(block >> 8);
  std::fill(b.begin() + 12, b.begin() + 20, 0);
  return b;
}

// Expected map page: a 4-byte header, then 4 bytes per entry holding the bad block and its
// replacement as an index into the RBA, both low byte first. Entry {150, 3} becomes 96 00 03 00
// and means block 150 moved to 240 + 3 = 243. The caller must keep 4 + 4 * entries within main.
Bytes Map(u8 version, std::vector<std::pair<u32, u32>> entries, u32 main) {
  Bytes b(main, 0xFF);
  b[0] = 0xFE, b[1] = 0xFC, b[2] = version, b[3] = 0;
  u32 at = 4;
  for (auto& e : entries) {
    b[at] = (u8)e.first, b[at + 1] = (u8)(e.first >> 8), b[at + 2] = (u8)e.second, b[at + 3] = (u8)(e.second >> 8);
    at += 4;
  }
  return b;
}

// The 16 spare bytes of an 8-bit small page: page number (or none), marker, ECC.
Bytes SmallSpare(const Bytes& main, bool has_number, u32 number) {
  // EccGen3 leaves its result in the shared ecc_gen, so the bytes must be copied before the next
  // call.
  EccGen3(main.data(), false);
  Bytes s;
  // The number takes three bytes, low byte first: 240 * 8 = 1920 gives 80 07 00. Without a number
  // nothing is reserved for it, so the marker moves from byte 3 to byte 0.
  if (has_number) s = {(u8)number, (u8)(number >> 8), (u8)(number >> 16)};
  Bytes seq = {0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0x00, 0x00};
  s.insert(s.end(), seq.begin(), seq.end());
  s.resize(16, 0xFF);
  return s;
}

TEST_F(Gbbm2Small, WorkedExampleReplacementsPagesAndPlacement) {
  kit.Build(kId);
  // Three RBA blocks go to the special blocks, so 16 - 3 = 13 remain for bad ones.
  EXPECT_EQ(kit.scheme->m_blk_bad_max, 13u);
  // R - U = 238 image blocks plus the three special blocks; reading covers the 238 image blocks
  // alone.
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 241u);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 238u);
  ASSERT_EQ(kit.PowerUp({{{40, 150, 240}, {}, {}, {}}}), 0);

  // Logical 38 is physical 38 + U = 40, which is bad and below L = 100. Block 255 holds the LPCB,
  // so the first replacement from the top is 254.
  auto t = kit.Translate(38);
  EXPECT_EQ(t[0], 254u);
  EXPECT_EQ(t[1], 40u);
  // Logical 148 is bad block 150 in the unlocked area. Block 240 is bad too, so the UPCBs sit at
  // 241 and 242 and the first free block from the bottom is 243.
  EXPECT_EQ(kit.Translate(148)[0], 243u);
  EXPECT_EQ(kit.Translate(0)[0], 2u);
  EXPECT_EQ(kit.Translate(238)[0], 241u);
  EXPECT_EQ(kit.Translate(239)[0], 242u);
  EXPECT_EQ(kit.Translate(240)[0], 255u);
  // Socket 1 has no bad blocks and keeps the nominal places 240, 241 and 255, so each socket has
  // its own translation.
  EXPECT_EQ(kit.Translate(238)[1], 240u);
  EXPECT_EQ(kit.Translate(239)[1], 241u);
  EXPECT_EQ(kit.Translate(240)[1], 255u);

  // The PCB in UPCB#1 names the block of UPCB#2, here 242, while the LPCB names its own block 255.
  const Bytes upcb = Pcb("ULOCKPCH", 242, 512), lpcb = Pcb("LOCKPCHD", 255, 512);
  const Bytes umap = Map(1, {{150, 3}}, 512), lmap = Map(1, {{40, 14}}, 512);
  EXPECT_EQ(upcb[10], 0xF2);
  // The spare number comes from the nominal block 240, although this socket's UPCB#1 lies at 241.
  // Using the translated block here would break the comparison.
  const Bytes upcb_page = Cat({upcb, SmallSpare(upcb, true, 240 * 8)});
  const Bytes lpcb_page = Cat({lpcb, SmallSpare(lpcb, true, 255 * 8)});
  // The map starts at page 4 of the block but carries number 240 * 8 + 2 = 1922, the same on pages
  // 4 to 7.
  const Bytes umap_page = Cat({umap, SmallSpare(umap, true, 240 * 8 + 2)});
  const Bytes lmap_page = Cat({lmap, SmallSpare(lmap, false, 0)});
  EXPECT_EQ(lmap_page[512], 0xFE);
  const Bytes blank(528, 0xFF);

  // Pages 0 and 1 hold the PCB and pages 4 to 7 the map. Pages 2 and 3 differ by block: blank in
  // UPCB#1, taken from the image in the LPCB. UPCB#2 stays blank throughout.
  for (u32 p = 0; p < 8; ++p) {
    SocketPages u1 = PagesOf(kit, 238, p), u2 = PagesOf(kit, 239, p), l = PagesOf(kit, 240, p);
    EXPECT_EQ(u1.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(u1.page[0], p < 2 ? upcb_page : p < 4 ? blank : umap_page) << "UPCB#1 page " << p;
    EXPECT_EQ(u2.page[0], blank) << "UPCB#2 page " << p;
    EXPECT_EQ(l.page[0], p < 2 ? lpcb_page : p < 4 ? ImagePage(kit, 240, p) : lmap_page) << "LPCB page " << p;
  }
  // A socket without bad blocks: nominal special blocks, empty maps.
  SocketPages u1 = PagesOf(kit, 238, 0);
  const Bytes upcb1 = Pcb("ULOCKPCH", 241, 512);
  EXPECT_EQ(u1.page[1], Cat({upcb1, SmallSpare(upcb1, true, 240 * 8)}));
  const Bytes empty = Map(1, {}, 512);
  EXPECT_EQ(PagesOf(kit, 238, 4).page[2], Cat({empty, SmallSpare(empty, true, 240 * 8 + 2)}));
  // Image blocks come from the image; the special blocks are always selected.
  EXPECT_EQ(PagesOf(kit, 5, 1).page[0], ImagePage(kit, 5, 1));
  for (u32 b = 238; b <= 240; ++b) {
    EXPECT_TRUE(kit.host.BlockSelected(1, b));
    EXPECT_TRUE(kit.host.BlockSelected(0, b));
  }
  EXPECT_TRUE(HasLine(kit, "m_usRBAStartNo=240, m_usRBABlkAmount=16"));
  EXPECT_TRUE(HasLine(kit, "m_usUBAStartNo=2"));
  EXPECT_TRUE(HasLine(kit, "m_UnlockedAreaStartBlk=100"));
}

TEST_F(Gbbm2Small, EdgeBlocksOfTheRbaAndTheAreaBoundary) {
  kit.Build(kId);
  // Socket 0: N-1 bad; socket 1: R and R+1 bad; socket 2: L and L-1 and a block below U.
  ASSERT_EQ(kit.PowerUp({{{255}, {240, 241}, {1, 99, 100}, {}}}), 0);
  // With 255 bad the LPCB moves down to 254. Its PCB names 254, but the spare number stays at 255
  // * 8.
  EXPECT_EQ(kit.Translate(240)[0], 254u);
  EXPECT_EQ(kit.Translate(238)[1], 242u);
  EXPECT_EQ(kit.Translate(239)[1], 243u);
  const Bytes lpcb = Pcb("LOCKPCHD", 254, 512);
  EXPECT_EQ(PagesOf(kit, 240, 0).page[0], Cat({lpcb, SmallSpare(lpcb, true, 255 * 8)}));
  // RBA blocks are listed in no map.
  EXPECT_EQ(Slice(PagesOf(kit, 238, 4).page[1], 0, 8), Slice(Map(1, {}, 512), 0, 8));
  // Block 1 and 99 draw from the top, 100 from the bottom.
  EXPECT_EQ(kit.Translate(97)[2], 253u);
  // Logical 98 is physical 100, exactly L, so it already counts as unlocked: it takes 242, the
  // first block after the UPCBs at 240 and 241.
  EXPECT_EQ(kit.Translate(98)[2], 242u);
  // Block 1 lies below U = 2 and no logical block reaches it, yet it is listed and uses up block
  // 254 (index 14). That is why block 99 gets 253 (index 13).
  EXPECT_EQ(Slice(PagesOf(kit, 240, 4).page[2], 0, 16), Slice(Map(1, {{1, 14}, {99, 13}}, 512), 0, 16));
  EXPECT_EQ(Slice(PagesOf(kit, 238, 4).page[2], 0, 8), Slice(Map(1, {{100, 2}}, 512), 0, 8));
}

TEST_F(Gbbm2Small, FullReserveFillsTheRbaAndOneMoreFailsTheSocket) {
  kit.Build(kId);
  // 13 = C - 3 bad blocks: 6 locked, 5 unlocked, 2 in the RBA.
  std::vector<u32> bad = {10, 20, 30, 40, 50, 60, 110, 120, 130, 140, 150, 245, 250};
  ASSERT_EQ(kit.PowerUp({{bad, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  std::vector<u32> got;
  for (u32 b : {8u, 18u, 28u, 38u, 48u, 58u, 108u, 118u, 128u, 138u, 148u}) got.push_back(kit.Translate(b)[0]);
  // The two directions skip the bad RBA blocks 250 and 245 and meet at 247 and 248. Eleven
  // replacements, two bad RBA blocks and three special blocks fill the 16 blocks exactly.
  EXPECT_EQ(got, (std::vector<u32>{254, 253, 252, 251, 249, 248, 242, 243, 244, 246, 247}));

  // 14 bad blocks: the base check fails the socket, the rest still builds.
  kit.host.fail_reports.clear();
  bad.push_back(160);
  kit.host.report_false_always = false;
  ASSERT_EQ(kit.PowerUp({{bad, {}, {}, {}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
}

// C = 152 allows 149 bad blocks, so the map limit is reached before the reserve limit. The limit
// counts both maps together: the even blocks 2 to 254 are 99 locked and 28 unlocked, and one more
// unlocked block makes 128. A 512-byte sector holds 4 + 127 * 4 bytes.
TEST(Gbbm2, MoreThan127ListedFailsTheSocketAndBuildsNothingForIt) {
  SchemeKit kit{Geo(512, 8, 512, 16, 8)};
  kit.fail_disables_socket = false;
  Areas(kit, 360, 152, 0, 200);
  kit.Set("OS: Start block", 0);
  kit.Set("OS: Number of blocks", 0);
  kit.Build(kId);
  std::vector<u32> bad127, bad128;
  for (u32 b = 1; b <= 127; ++b) bad127.push_back(b * 2);
  bad128 = bad127;
  bad128.push_back(300);
  ASSERT_EQ(kit.PowerUp({{bad127, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  ASSERT_EQ(kit.PowerUp({{bad128, {}, {}, {}}}), 0);
  EXPECT_TRUE(HasLine(kit, "Map table is too small for 128 blocks on DUT1 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 0u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 1u);
  // Its map pages were cleared, not rebuilt.
  EXPECT_EQ(PagesOf(kit, kit.scheme->NumBlocksReadGet(), 4).page[0], Fill(528, 0xFF));
  // A refused report stops the job.
  kit.host.report_false_always = true;
  EXPECT_NE(kit.PowerUp({{bad128, {}, {}, {}}}), 0);
}

TEST(Gbbm2, SettingsAndGeometryChecks) {
  // Each row breaks one bound, and some break later ones too, so the rows also fix the order of
  // the checks. U = 256 is reported as exceeding the device although it also lies past R and L. In
  // the last row 17 is one less than U + C = 18.
  struct Case {
    u32 img, R, C, U, L;
    const char* message;
  } cases[] = {
      {300, 240, 16, 2, 100, "Image blks exceed device blks"},
      {256, 240, 16, 256, 100, "UBA area exceeds device size."},
      {256, 250, 16, 2, 100, "RBA area exceeds device size."},
      {256, 230, 16, 2, 100, "RBA area is not at the end of the device"},
      {256, 240, 16, 240, 240, "UBA start block is in RBA area."},
      {256, 240, 16, 50, 49, "Start of second partition is below UBA start"},
      {256, 240, 16, 2, 240, "Start of second partition overlaps with RBA area"},
      {256, 254, 2, 2, 100, "RBA area needs at least 3 blocks"},
      {17, 240, 16, 2, 100, "Image blks below UBA start plus RBA size"},
  };
  for (const Case& c : cases) {
    SchemeKit kit{Geo(256, 8, 512, 16, 8)};
    kit.params.img_blocks = c.img;
    Areas(kit, c.R, c.C, c.U, c.L);
    kit.Set("OS: Start block", 0);
    kit.Set("OS: Number of blocks", 0);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(kId); }, &msg), 553u) << c.message;
    EXPECT_EQ(msg, c.message);
  }
  // One setting is removed from an otherwise valid set, so the message must name exactly that
  // setting.
  for (const char* missing : {"OS: Start block", "OS: Number of blocks", "Unlocked area: Start block",
                              "RBA area: Number of blocks", "RBA area: Start block", "UBA area: Start block"}) {
    SchemeKit kit{Geo(256, 8, 512, 16, 8)};
    Areas(kit, 240, 16, 2, 100);
    kit.Set("OS: Start block", 0);
    kit.Set("OS: Number of blocks", 0);
    kit.Unset(missing);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(kId); }, &msg), 553u);
    EXPECT_EQ(msg, std::string("Missing parameter: ") + missing);
  }
}

TEST(Gbbm2, SixteenBitSmallPagesExchangeUnlessOption8) {
  for (bool opt8 : {false, true}) {
    SchemeKit kit{Geo(256, 8, 512, 16, 16)};
    Areas(kit, 240, 16, 2, 100);
    kit.Set("OS: Start block", 0);
    kit.Set("OS: Number of blocks", 0);
    if (opt8) kit.host.options.insert(8);
    kit.MakeImage();
    kit.Build(kId);
    ASSERT_EQ(kit.PowerUp({{{40, 150, 240}, {}, {}, {}}}), 0);
    // On this bus the spare stays 0xFF, with no number, marker or ECC. The page is 1024 + 32
    // bytes.
    Bytes pcb = Cat({Pcb("ULOCKPCH", 242, 1024), Fill(32, 0xFF)});
    Bytes map = Cat({Map(1, {{40, 14}}, 1024), Fill(32, 0xFF)});
    if (!opt8) {
      // The exchange swaps the two bytes of each word over the whole page, so block 242 stored as
      // F2 00 reads 00 F2.
      pcb = Swapped(pcb);
      map = Swapped(map);
    }
    EXPECT_EQ(PagesOf(kit, 238, 0).page[0], pcb);
    EXPECT_EQ(PagesOf(kit, 240, 5).page[0], map);
    if (!opt8) {
      EXPECT_EQ(Slice(PagesOf(kit, 238, 0).page[0], 0, 12),
                (Bytes{'L', 'U', 'C', 'O', 'P', 'K', 'H', 'C', 0, 1, 0, 0xF2}));
    }
  }
}

// 1024-word pages on a 16-bit bus: four sectors of 512 and four spare pieces of 16.
TEST(Gbbm2, LargePagesAreAssembledFromSectors) {
  SchemeKit kit{Geo(256, 4, 1024, 32, 16)};
  Areas(kit, 240, 16, 2, 100);
  kit.Set("OS: Start block", 0);
  kit.Set("OS: Number of blocks", 0);
  kit.host.options.insert(8);  // no exchange: the buffers read as built
  kit.MakeImage();
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{40, 150}, {}, {}, {}}}), 0);
  // The marker sits at byte 5 of each 16-byte piece and no ECC is stored beside it.
  const Bytes large_spare = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
  auto spare_piece = [&] { return Cat({large_spare, Fill(8, 0xFF)}); };
  const Bytes upcb = Slice(Pcb("ULOCKPCH", 241, 2048), 0, 512);
  // Page 0 holds the PCB in sectors 0 and 1, and just their two spare pieces are filled. With four
  // pages per block the map follows on page 1.
  Bytes want = Cat({upcb, upcb, Fill(1024, 0xFF), spare_piece(), spare_piece(), Fill(32, 0xFF)});
  EXPECT_EQ(PagesOf(kit, 238, 0).page[0], want);

  const Bytes umap = Slice(Map(1, {{150, 2}}, 2048), 0, 512);
  // Sectors 2 and 3 repeat the 4-byte map header without entries, and all four spare pieces are
  // filled.
  Bytes hdr = Cat({Slice(umap, 0, 4), Fill(508, 0xFF)});
  want = Cat({umap, umap, hdr, hdr, spare_piece(), spare_piece(), spare_piece(), spare_piece()});
  EXPECT_EQ(PagesOf(kit, 238, 1).page[0], want);
  EXPECT_EQ(PagesOf(kit, 238, 2).page[0], Fill(2112, 0xFF));
  EXPECT_EQ(PagesOf(kit, 239, 0).page[0], Fill(2112, 0xFF));

  const Bytes img = ImagePage(kit, 240, 0);
  const Bytes lpcb = Slice(Pcb("LOCKPCHD", 255, 2048), 0, 512);
  // The LPCB overwrites the first two sectors and their pieces. Sectors 2 and 3 at byte 1024 and
  // their pieces at byte 2048 + 32 = 2080 keep the image's content.
  want = Cat({lpcb, lpcb, Slice(img, 1024, 1024), spare_piece(), spare_piece(), Slice(img, 2080, 32)});
  EXPECT_EQ(PagesOf(kit, 240, 0).page[0], want);
  const Bytes lmap = Slice(Map(1, {{40, 14}}, 2048), 0, 512);
  EXPECT_EQ(Slice(PagesOf(kit, 240, 1).page[0], 0, 512), lmap);
  // Special blocks always carry their spare; image blocks only with the spare area programmed.
  EXPECT_EQ(kit.scheme->NumWordsProgPerPageGet(238, 0), 1056u);
}

TEST(Gbbm2, UnservedPageSizes) {
  {
    SchemeKit kit{Geo(256, 4, 2048, 64, 8)};
    Areas(kit, 240, 16, 2, 100);
    kit.Set("OS: Start block", 0);
    kit.Set("OS: Number of blocks", 0);
    kit.MakeImage();
    kit.Build(kId);
    // Power-up passes with 2048-word pages; the error comes when a special page is requested, and
    // image pages stay available.
    ASSERT_EQ(kit.PowerUp(), 0);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, 238, 0); }, &msg), 552u);
    EXPECT_EQ(msg, "Under development.");
    EXPECT_EQ(PagesOf(kit, 3, 0).page[0], ImagePage(kit, 3, 0));
  }
  // These two sizes fail earlier, during PowerUp itself.
  for (u32 words : {256u, 4096u}) {
    SchemeKit kit{Geo(256, 4, words, words / 32, 8)};
    Areas(kit, 240, 16, 2, 100);
    kit.Set("OS: Start block", 0);
    kit.Set("OS: Number of blocks", 0);
    kit.Build(kId);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp(); }, &msg), 552u);
    EXPECT_EQ(msg, words == 256 ? "Under development." : "Not defined spare area.");
  }
}

TEST_F(Gbbm2Small, OutOfRangeRequestsRaise40) {
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp(), 0);
  u32 out[4];
  // 238 image blocks and 3 special blocks make 240 the last valid logical number, so 241 is the
  // first one refused. Page 8 is likewise the first past the end of a block.
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->BlockNumTranslate(241, out); }), 40u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, 241, 0); }), 40u);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { PagesOf(kit, 238, 8); }), 40u);
}

}  // namespace
