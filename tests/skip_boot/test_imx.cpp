// i.MX boot structures: the per-socket patched DPS structure copies in the four
// top blocks, and the i.MX51 2K-page flash bad-block tables.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_Skip_MX31.h"
#include "BBMgr_Skip_MX51.h"
#include "BBMgr_Skip_iMX51_2Kpage.h"
#include "Smp.h"

using namespace s6;

namespace {
// 64 blocks of 8 pages of 2048 + 64 bytes, 6 bad blocks allowed.
BadBlockMgr::BB_SCHEME_PARAMS Mx31Geometry() {
  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::DeviceGeometry();
  g.dev_blocks = 64;
  g.img_blocks = 64;
  g.pages_per_block = 8;
  g.max_bad_blocks = 6;
  return g;
}

u32 Le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | (u32)p[3] << 24; }
// Stores the low byte first and never grows the vector, so MakeImage must already have sized the
// image.
void Put32(std::vector<u8>& v, u64 at, u32 x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (u8)(x >> (8 * i));
}

// The image's structure at logical block 60: entries 0 to 9 name blocks 1 to 10,
// entry 10 is free with block 7.
void MakeMx31Image(SchemeKit& kit) {
  // MakeImage goes first because the signature and entries below are written over its contents.
  kit.MakeImage();
  const u64 base = (u64)60 * 8 * 2112;
  const u8 sig[4] = {0xB1, 0xB1, 0x0D, 0x40};
  std::memcpy(&kit.host.image[base], sig, 4);
  for (u32 k = 0; k < 16; ++k) {
    const u64 at = base + BBMgr_Skip_MX31::EntryAt(k);
    // The word at + 4 tells named entries (their own index) from free ones (255); the word at + 8
    // is the block number. Entry 10 is free yet carries 7, which shows whether free entries are
    // wrongly renumbered.
    Put32(kit.host.image, at + 4, k < 10 ? k : 255);
    Put32(kit.host.image, at + 8, k < 10 ? k + 1 : k == 10 ? 7 : 0);
  }
}
}  // namespace

// Reads one copy of the structure back per socket and checks the patched words, the entries
// renumbered past bad blocks, the recomputed codes and the untouched remainder. The image has to
// be in place before Build, which refuses one without the signature.
TEST(Skip_MX31, PatchedCopiesPerSocket) {
  SchemeKit kit(Mx31Geometry());
  kit.host.SetBlockDefault(1, false);
  MakeMx31Image(kit);
  kit.Build(0x86);
  // The data area is 64 - 6 - 4 = 54 blocks, 0 to 53. Blocks 54 to 59 stay unselected between it
  // and the four boot blocks.
  EXPECT_EQ(Selected(kit), Cat(Range(0, 53), Range(60, 63)));
  ASSERT_EQ(kit.PowerUp({{{3}, {63}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  // Boot blocks are placed from the top downwards: with 63 bad on socket 1, logical 63 lands on 62
  // and logical 60 on 59. Data blocks count upwards, so on socket 0 bad block 3 moves logical 4 to
  // 5.
  EXPECT_EQ(kit.Translate(63), (std::array<u32, 4>{63, 62, 63, 63}));
  EXPECT_EQ(kit.Translate(60), (std::array<u32, 4>{60, 59, 60, 60}));
  EXPECT_EQ(kit.Translate(4)[0], 5u);

  const u8* image = kit.host.image.data() + (u64)60 * 8 * 2112;
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    std::vector<u8> copy;
    ImagePageInfo req = kit.WholeWindow();
    // Eight pages of 2112 bytes join into 16896 bytes, which is 32 chunks of 528, so offsets into
    // the copy can cross page borders.
    for (u32 p = 0; p < 8; ++p) {
      BadBlockMgr::DATA_MODE_E mode;
      u8* pages[4] = {};
      kit.scheme->PageDataGet(61, p, mode, pages, req);
      ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
      copy.insert(copy.end(), pages[s], pages[s] + 2112);
    }
    // Only bad blocks in the data area raise this word: block 3 makes it 54 + 1 = 55 on socket 0,
    // while block 63 on socket 1 leaves it at 54. The word at 68 counts both kinds.
    EXPECT_EQ(Le32(&copy[52]), s == 0 ? 55u : 54u);
    EXPECT_EQ(Le32(&copy[68]), s == 2 ? 0u : 1u);
    for (u32 k = 0; k < 10; ++k) {
      const u32 logical = k + 1;
      // With block 3 bad on socket 0, the entry naming block 2 keeps it and the one naming block 3
      // now says 4. Socket 1's bad block lies above every named block, so nothing moves there.
      EXPECT_EQ(Le32(&copy[BBMgr_Skip_MX31::EntryAt(k) + 8]), s == 0 && logical >= 3 ? logical + 1 : logical) << k;
    }
    EXPECT_EQ(BBMgr_Skip_MX31::EntryAt(8), 480u);
    // Entries are 48 data bytes apart, but entry 8 runs across the 16 spare bytes at 512 to 527,
    // so entry 9 starts at 480 + 48 + 16 = 544.
    EXPECT_EQ(BBMgr_Skip_MX31::EntryAt(9), 544u);
    EXPECT_EQ(Le32(&copy[BBMgr_Skip_MX31::EntryAt(10) + 8]), 7u);
    for (u32 c = 0; c < 32; ++c) {
      const u8* chunk = &copy[528 * c];
      // The first 12 chunks, which are pages 0 to 2, carry fresh codes: three bytes at 518 for the
      // 512 data bytes and two at 521 for the spare bytes from 512. Later chunks must equal the
      // image byte for byte.
      if (c < 12) {
        const u32 code = (u32)BBMgr_Skip_MX31::make_ecc_512byte(chunk);
        const u32 spare = (u32)BBMgr_Skip_MX31::make_ecc_3byte(chunk + 512);
        EXPECT_EQ(chunk[518] | chunk[519] << 8 | chunk[520] << 16, (int)(code & 0xFFFFFF)) << c;
        EXPECT_EQ(chunk[521] | chunk[522] << 8, (int)(spare & 0xFFFF)) << c;
      } else {
        EXPECT_EQ(std::memcmp(chunk, image + 528 * c, 528), 0) << c;
      }
    }
  }
  // Other blocks are the image's.
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  ImagePageInfo req = kit.WholeWindow();
  kit.scheme->PageDataGet(59, 3, mode, pages, req);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
  // A page shared by all sockets is served as a pointer into the image window, not as a copy.
  EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 59, 3));
}

// Three refusals with different codes: an image without the signature, a marker offset on 512-word
// pages, which already fails in Construct, and a work space that is too small.
TEST(Skip_MX31, Refusals) {
  SchemeKit kit(Mx31Geometry());
  kit.MakeImage();
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x86); }), 40u);

  SchemeKit off(Mx31Geometry());
  off.params.page_main_words = 512;
  off.Set("Bad Block Marker Offset", 1);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { off.Construct(0x86); }, &msg), 553u);
  EXPECT_EQ(msg, "Invalid setting for \"BB Marker Offset\"");

  SchemeKit small(Mx31Geometry());
  MakeMx31Image(small);
  // 0x4200 is 16896, the bytes of one block here, so even room for four whole block copies is not
  // enough for Build.
  small.host.SetWorkSpaceSize(4 * 0x4200);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { small.Build(0x86); }), 545u);
}

namespace {
// 64 blocks of 4 pages of 2048 + 64 bytes on an 8-bit bus.
BadBlockMgr::BB_SCHEME_PARAMS Imx51Geometry() { return SgGeometry(64, 6); }
const u32 kB = 4 * 2048;  // data bytes of a block
}  // namespace

// Main and mirror pages per socket, the 2-bit map, signatures and codes.
TEST(Skip_iMX51_2Kpage, TablePages) {
  SchemeKit kit(Imx51Geometry());
  kit.host.SetBlockDefault(1, false);
  // Start, end and length are bytes. The first length, 100 bytes short of eight blocks, rounds up
  // to blocks 0 to 7; the second part gives 20 to 24. An end of 0xFFFFFFFF is accepted although it
  // lies past the device.
  SetParts(kit, {{0, 10 * kB - 1, 8 * kB - 100}, {20 * kB, 0xFFFFFFFFu, 5 * kB}});
  kit.MakeImage();
  kit.Build(0xc5);
  EXPECT_EQ(Selected(kit), Cat(Cat(Range(0, 7), Range(20, 24)), {62, 63}));
  ASSERT_EQ(kit.PowerUp({{{5, 6}, {6, 63}, {}, {}}}), 0);
  EXPECT_EQ(kit.Translate(63), (std::array<u32, 4>{63, 62, 63, 63}));
  EXPECT_EQ(kit.Translate(62), (std::array<u32, 4>{62, 61, 62, 62}));
  ImagePageInfo req = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* main[4] = {};
  u8* mirror[4] = {};
  kit.scheme->PageDataGet(63, 0, mode, main, req);
  ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  // The main pages are compared only after this second request, so serving the mirror must not
  // overwrite their buffers.
  kit.scheme->PageDataGet(62, 0, mode, mirror, req);
  const u8 sig1[8] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF};
  const u8 sig0[8] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF};
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    for (const u8* p : {main[s], mirror[s]}) {
      for (u32 i = 0; i < 512; ++i) {
        u8 want = 0xFF;
        // Each block has two bits, at byte block / 4 and bit 2 * (block % 4), cleared when it is
        // bad. Blocks 5 and 6 clear 0x3C in byte 1, giving 0xC3; block 6 alone gives 0xCF; block
        // 63 clears the top bits of byte 15, giving 0x3F.
        if (i == 1 && s == 0) want = 0xC3;
        if (i == 1 && s == 1) want = 0xCF;
        if (i == 15 && s == 1) want = 0x3F;
        ASSERT_EQ(p[i], want) << i;
      }
      u8 code[8];
      BBMgr_Skip_iMX51_2Kpage::ECC_Skip_iMX51_8BYTE(p, code);
      EXPECT_EQ(std::memcmp(p + 520, code, 8), 0);
      for (u32 i = 528; i < 2112; ++i) ASSERT_EQ(p[i], 0xFF) << i;
    }
    // Both blocks hold the same map, and the signature at 512 tells the main page from its mirror.
    // The code follows at 520.
    EXPECT_EQ(std::memcmp(main[s] + 512, sig1, 8), 0);
    EXPECT_EQ(std::memcmp(mirror[s] + 512, sig0, 8), 0);
  }
  u8* pages[4] = {};
  kit.scheme->PageDataGet(63, 1, mode, pages, req);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(pages[0], req.beg_data_p + ImageAt(kit, 63, 1));

  // A second set of devices starts from an all-FF map.
  kit.PowerUp();
  kit.scheme->PageDataGet(63, 0, mode, main, req);
  for (u32 i = 0; i < 512; ++i) ASSERT_EQ(main[0][i], 0xFF) << i;
}

// Checks how byte addresses become block numbers, that the two table blocks are selected even
// without partitions, and which settings Build refuses.
TEST(Skip_iMX51_2Kpage, UnitsAndRefusals) {
  SchemeKit none(Imx51Geometry());
  SetParts(none, {});
  none.Build(0xc5);
  EXPECT_EQ(Selected(none), (std::vector<u32>{62, 63}));

  // Start divides down and length rounds up, so kB + 1 bytes need 2 blocks. End names the last
  // block completely covered, (end + 1) / kB - 1: an end of 3 * kB - 2 gives 1, and kB - 2 gives 0
  // - 1, which wraps to 0xFFFFFFFF.
  struct Case {
    u32 start, end, length, want_start, want_end, want_length;
  } cases[] = {{2 * kB, 3 * kB - 1, 1, 2, 2, 1}, {2 * kB, 3 * kB - 2, kB + 1, 2, 1, 2}, {0, kB - 2, 0, 0, 0xFFFFFFFFu, 0}};
  for (const Case& c : cases) {
    SchemeKit kit(Imx51Geometry());
    SetParts(kit, {{c.start, c.end, c.length}});
    kit.Build(0xc5);
    auto* m = kit.As<BBMgr_Skip_iMX51_2Kpage>();
    EXPECT_EQ(m->m_dwPartStart[0], c.want_start);
    EXPECT_EQ(m->m_dwPartEnd[0], c.want_end);
    EXPECT_EQ(m->m_dwPartLength[0], c.want_length);
  }
  SchemeKit past(Imx51Geometry());
  // This end falls in block 65, while the last block of the device is 63.
  SetParts(past, {{0, 66 * kB - 1, 1}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { past.Build(0xc5); }, &msg), 553u);
  EXPECT_EQ(msg, "Partition End Address exceeds device size.");
  SchemeKit small;
  SetParts(small, {});
  EXPECT_EQ(SchemeKit::RaiseCode([&] { small.Build(0xc5); }), 40u);
}

namespace {
// 64 blocks of 4 pages of 4096 + 224 bytes on an 8-bit bus.
BadBlockMgr::BB_SCHEME_PARAMS Mx51Geometry() {
  BadBlockMgr::BB_SCHEME_PARAMS g = SgGeometry(64, 6);
  g.page_main_words = 4096;
  g.page_spare_words = 224;
  return g;
}
// Four pages of 4096 + 224 bytes. The type is 64-bit so that image offsets built from it are too.
const u64 kMx51Block = 4 * 4320;

// Structure at block 60: entries name blocks 1, 2, 5, then 0 (the DBBT block is 5);
// entry 15 is free with block 9. Block 5 page 0 starts with BADT when `badt`.
void MakeMx51Image(SchemeKit& kit, bool badt, u32 structure = 60) {
  kit.MakeImage();
  std::vector<u8>& img = kit.host.image;
  const u64 base = structure * kMx51Block;
  const u8 sig[4] = {0xB1, 0xB1, 0x0D, 0x40};
  std::memcpy(&img[base], sig, 4);
  // Entry 2 decides the DBBT block, here 5. Entries 3 to 14 name block 0, and entry 15 is free but
  // holds 9 to show that free entries keep their number.
  const u32 blocks[16] = {1, 2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
  for (u32 k = 0; k < 16; ++k) {
    const u64 at = base + BBMgr_Skip_MX51::EntryAt(k);
    Put32(img, at + 4, k == 15 ? 255 : k);
    Put32(img, at + 8, blocks[k]);
  }
  if (badt) std::memcpy(&img[5 * kMx51Block], "BADT", 4);
}
}  // namespace

// Covers the two kinds of page built per socket: the copies of the structure above block 60, and
// page 0 of the DBBT block, which lists the socket's bad blocks. Socket 0 has bad blocks in the
// data area, socket 1 has none.
TEST(Skip_MX51, StructureCopiesAndDbbtPage) {
  SchemeKit kit(Mx51Geometry());
  kit.host.SetBlockDefault(1, false);
  kit.Set("Special BB Mark Valid", 1);
  kit.Set("Bad Block Marker Offset", 7);
  MakeMx51Image(kit, true);
  kit.Build(0xb1);
  // Build adds just the three copy blocks; neither block 60, where the image has the structure,
  // nor the data blocks are among them.
  EXPECT_EQ(Selected(kit), (std::vector<u32>{61, 62, 63}));
  auto* m = kit.As<BBMgr_Skip_MX51>();
  EXPECT_EQ(m->m_dwDBBTBlock, 5u);
  // Chunks are 538 bytes here, so 26 bytes rather than 16 lie between data areas: 480 + 48 + 26 =
  // 554.
  EXPECT_EQ(BBMgr_Skip_MX51::EntryAt(9), 554u);
  const u16* t = kit.scheme->GetSpecialBBmark();
  // Each named word reads a mark on its own.
  for (u32 i = 0; i < 200; ++i) EXPECT_EQ(t[i], i == 0 || i == 7 ? 4 : i == 199 ? 15 : 0) << i;

  ASSERT_EQ(kit.PowerUp({{{1, 30, 31}, {}, {63}, {}}}), 0);
  EXPECT_EQ(kit.Translate(63), (std::array<u32, 4>{63, 63, 62, 63}));
  ImagePageInfo req = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  kit.scheme->PageDataGet(61, 0, mode, pages, req);
  ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s : {0, 1}) {
    const u8* c = pages[s];
    EXPECT_EQ(std::vector<u8>(c + 40, c + 44), (std::vector<u8>{0x02, 0x00, 0x00, 0xCB}));
    // Three bad blocks in the data area give 54 + 3 = 57 on socket 0, and the word at 68 holds the
    // count itself.
    EXPECT_EQ(Le32(c + 52), s == 0 ? 57u : 54u);
    EXPECT_EQ(Le32(c + 56), 1u);
    EXPECT_EQ(Le32(c + 60), 1u);
    EXPECT_EQ(Le32(c + 68), s == 0 ? 3u : 0u);
    EXPECT_EQ(Le32(c + BBMgr_Skip_MX51::EntryAt(0) + 8), s == 0 ? 2u : 1u);
    // Bad block 1 moves the DBBT block from 5 to 6 on socket 0. Blocks 30 and 31 lie above it and
    // do not count.
    EXPECT_EQ(Le32(c + BBMgr_Skip_MX51::EntryAt(2) + 8), s == 0 ? 6u : 5u);
    EXPECT_EQ(Le32(c + BBMgr_Skip_MX51::EntryAt(15) + 8), 9u);  // free entry
    // Two chunks carry a fresh 14-byte code at 524; from 2 * 538 = 1076 on, the page is the
    // image's.
    for (u32 ch = 0; ch < 2; ++ch) {
      u8 code[16];
      BBMgr_Skip_MX51::ECC_Skip_MX51_14BYTE(c + 538 * ch, code);
      EXPECT_EQ(std::memcmp(c + 538 * ch + 524, code, 14), 0);
    }
    EXPECT_EQ(std::memcmp(c + 1076, kit.host.image.data() + 60 * kMx51Block + 1076, 4320 - 1076), 0);
  }
  kit.scheme->PageDataGet(61, 3, mode, pages, req);
  // The whole copy block is served per socket, including pages beyond the patched bytes.
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);

  // DBBT page: socket 0 lists its blocks, socket 1 keeps the image's page.
  kit.scheme->PageDataGet(5, 0, mode, pages, req);
  ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  const u8* img = kit.host.image.data() + 5 * kMx51Block;
  // After BADT comes the count and then one little-endian word per bad block, so three entries
  // fill 8 + 3 * 4 = 20 bytes. The image's bytes follow up to the code at 524.
  const u8 head[20] = {'B', 'A', 'D', 'T', 3, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 31, 0, 0, 0};
  EXPECT_EQ(std::memcmp(pages[0], head, 20), 0);
  EXPECT_EQ(std::memcmp(pages[0] + 20, img + 20, 504), 0);
  u8 code[16];
  BBMgr_Skip_MX51::ECC_Skip_MX51_14BYTE(pages[0], code);
  EXPECT_EQ(std::memcmp(pages[0] + 524, code, 14), 0);
  EXPECT_EQ(std::memcmp(pages[0] + 538, img + 538, 4320 - 538), 0);
  EXPECT_EQ(std::memcmp(pages[1], img, 4320), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  kit.scheme->PageDataGet(5, 1, mode, pages, req);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
}

// The missing BADT shows up only when the page is requested, after Build and PowerUp have
// succeeded; the other cases already stop in Build or Construct.
TEST(Skip_MX51, Refusals) {
  // No BADT in the image: each socket with bad blocks is reported.
  SchemeKit kit(Mx51Geometry());
  MakeMx51Image(kit, false);
  kit.Build(0xb1);
  ASSERT_EQ(kit.PowerUp({{{}, {9}, {}, {}}}), 0);
  ImagePageInfo req = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4] = {};
  kit.scheme->PageDataGet(5, 0, mode, pages, req);
  // Without this check the loop below would pass on an empty list. Mask 0x2 is bit 1, the one
  // socket with a bad block.
  ASSERT_FALSE(kit.host.fail_reports.empty());
  for (const auto& f : kit.host.fail_reports) EXPECT_EQ(f.mask, 0x2u);
  EXPECT_EQ(kit.host.evt_log.back(), "BBT Signature is not correct in SKT3");

  SchemeKit nosig(Mx51Geometry());
  nosig.MakeImage();
  EXPECT_EQ(SchemeKit::RaiseCode([&] { nosig.Build(0xb1); }), 40u);
  EXPECT_EQ(nosig.host.evt_log.back(), "Wrong DPS Signature in data file");

  SchemeKit page2k(SgGeometry(64, 6));
  EXPECT_EQ(SchemeKit::RaiseCode([&] { page2k.Build(0xb1); }), 40u);
  // On these 2048-byte pages a marker offset is refused as early as Construct, with 553 instead of
  // the 40 from Build.
  SchemeKit offset(SgGeometry(64, 6));
  offset.Set("Bad Block Marker Offset", 2);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { offset.Construct(0xb1); }), 553u);
}

// The host keeps logical N - max - 4 selected: the boot blocks must lie above
// it. With max bad blocks at the top (58 to 63) boot logical 60 and data
// logical 54 would share block 54: that socket fails (count, 0x4444). A DBBT
// list the page cannot hold (more than 129 entries) fails its socket too.
TEST(Skip_MX51, BootBlocksAboveDataAndDbbtFit) {
  SchemeKit kit(Mx51Geometry());
  MakeMx51Image(kit, true);
  kit.Build(0xb1);
  // Socket 0's top good blocks are 57, 56, 55 and 54, so logical 60 gets 54. Socket 1 has one bad
  // block fewer and gets 55, just clear of the data. PowerUp still returns 0; the failed socket
  // appears only in fail_reports, with its bad-block count as the address.
  ASSERT_EQ(kit.PowerUp({{Range(58, 63), Range(59, 63), {}, {}}}), 0);
  EXPECT_EQ(kit.Translate(60)[0], 54u);
  EXPECT_EQ(kit.Translate(54)[0], 54u);
  EXPECT_EQ(kit.Translate(60)[1], 55u);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x1u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 6u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 0x4444u);

  BadBlockMgr::BB_SCHEME_PARAMS g = Mx51Geometry();
  g.dev_blocks = g.img_blocks = 256;
  g.max_bad_blocks = 140;
  SchemeKit big(g);
  // On 256 blocks the structure belongs at 256 - 4 = 252.
  MakeMx51Image(big, true, 252);
  big.Build(0xb1);
  // The list must end by the code at 524. Blocks 100 to 228 are 129 entries and end exactly there,
  // 8 + 4 * 129 = 524; the 130 entries of socket 0 would need 528.
  ASSERT_EQ(big.PowerUp({{Range(100, 229), Range(100, 228), {}, {}}}), 0);
  ASSERT_EQ(big.host.fail_reports.size(), 1u);
  EXPECT_EQ(big.host.fail_reports[0].mask, 0x1u);
  EXPECT_EQ(big.host.fail_reports[0].address, 130u);
  EXPECT_EQ(big.host.fail_reports[0].value, 0x4444u);
}

// The mark table reads word 0 and the further mark word each on its own: even
// codes on either bus (a mark in word 0 alone makes its block bad).
TEST(Skip_MX51, MarkTableByBus) {
  for (u32 bus : {8u, 16u}) {
    SCOPED_TRACE(bus);
    BadBlockMgr::BB_SCHEME_PARAMS g = Mx51Geometry();
    if (bus == 16) {
      // Half the words at twice the width keep the page at 4320 bytes, so the image offsets used
      // by MakeMx51Image still fit.
      g.bus_width = 16;
      g.page_main_words = 2048;
      g.page_spare_words = 112;
    }
    SchemeKit kit(g);
    kit.Set("Special BB Mark Valid", 1);
    kit.Set("Bad Block Marker Offset", 9);
    MakeMx51Image(kit, true);
    kit.Build(0xb1);
    const u16* t = kit.scheme->GetSpecialBBmark();
    const u16 code = bus == 8 ? 4 : 2;
    for (u32 i = 0; i < 200; ++i) EXPECT_EQ(t[i], i == 0 || i == 9 ? code : i == 199 ? 15 : 0) << i;
  }
}
