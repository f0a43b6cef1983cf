// The i.MX NFC Hamming table schemes: the patched image table page, the
// generated pages on the reserved blocks, and their read-back.
#include <gtest/gtest.h>

#include "BBMgr_GMPF_NFC_IMX27_BBT.h"
#include "BBMgr_GMPF_NFC_IMX_ECC_BBT.h"
#include "Hamming.h"
#include "Schemes8Kit.h"

namespace {

// The first argument is ignored; the id that counts is the one given to Build. Building separately
// lets a test change settings first. Blocks of kind 1 start selected, so a later false shows that
// the scheme cleared them.
struct Ham {
  Ham(u32, const std::vector<Part>& parts) : kit(TableGeo()) {
    SetParts(kit, parts);
    kit.fail_disables_socket = false;
    kit.host.SetBlockDefault(1, true);
  }
  BadBlockMgr* Build(u32 id) { return kit.Build(id); }
  SchemeKit kit;
};

// Ending at 1019 leaves the four blocks 1020..1023 for the tables; one block more and Build
// refuses the layout.
const std::vector<Part> kImx27 = {{0, 99, 90}, {100, 1019, 4}};
const std::vector<Part> kImxEcc = {{0, 99, 90}, {100, 1023, 4}};

// A table page of the 16-bit module device: map, signature, swap, codes at 262.
std::vector<u8> HammingPage(const std::vector<u32>& bad, bool primary, std::vector<u8> rest) {
  std::vector<u8> p = rest;
  // 1024 blocks at four per byte fill 256 map bytes. Everything else in `rest`, apart from
  // signature and codes, survives into the result, merely pair-swapped.
  std::fill(p.begin(), p.begin() + 256, 0xFF);
  const u8 sig[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
  const u8 mir[6] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF};
  std::copy(primary ? sig : mir, (primary ? sig : mir) + 6, p.begin() + 256);
  const u8 mask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  for (u32 b : bad) p[b / 4] &= mask[b % 4];
  for (size_t i = 0; i < p.size(); i += 2) std::swap(p[i], p[i + 1]);
  // Both codes are taken after the swap and stored unswapped. Only two bytes of the second one are
  // kept, so 262..266 hold five code bytes.
  const u32 m = (u32)make_ecc_512byte(p.data());
  p[262] = (u8)m;
  p[263] = (u8)(m >> 8);
  p[264] = (u8)(m >> 16);
  const u32 s = (u32)make_ecc_3byte(p.data() + 256);
  p[265] = (u8)s;
  p[266] = (u8)(s >> 8);
  return p;
}

TEST(Imx27Table, GeneratedPagesOnTheReservedBlocks) {
  Ham m(0x10e, kImx27);
  BadBlockMgr* s = m.Build(0x10e);
  EXPECT_TRUE(m.kit.host.BlockSelected(1, 1023));
  EXPECT_TRUE(m.kit.host.BlockSelected(1, 1022));
  EXPECT_FALSE(m.kit.host.BlockSelected(1, 1021));
  EXPECT_TRUE(m.kit.host.BlockSelected(1, 100));
  EXPECT_EQ(s->GetNumBlocksPreProg(), 2);
  m.kit.PowerUp({{{}, {1, 1023}, {1021, 1023}, {}}});
  PageOut out = GetPage(m.kit, 1023, 0);
  ASSERT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  const std::vector<u8> ff(2112, 0xFF);
  std::vector<u8> clean = HammingPage({}, true, ff);
  EXPECT_EQ(Bytes(out.p[0], 2112), clean);
  EXPECT_EQ(std::vector<u8>(clean.begin() + 256, clean.begin() + 262),
            (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01}));
  std::vector<u8> p1 = Bytes(out.p[1], 2112);
  EXPECT_EQ(p1, HammingPage({1, 1023}, true, ff));
  // Block 1 clears bits 2 and 3 of byte 0, which the swap moves to byte 1. Block 1023 is the top
  // pair of byte 255 and ends up in byte 254.
  EXPECT_EQ(p1[1], 0xF3);
  EXPECT_EQ(p1[254], 0x3F);
  EXPECT_EQ(Bytes(GetPage(m.kit, 1022, 0).p[3], 2112), HammingPage({}, false, ff));
  PageOut rest = GetPage(m.kit, 1022, 1);
  EXPECT_EQ(rest.mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(rest.p[0], nullptr);
  // BBT[0] and BBT[1] on the first two good reserved blocks.
  EXPECT_EQ(m.kit.Translate(1023)[2], 1022u);
  // Socket 2 has 1021 and 1023 bad, so the tables take 1022 and then 1020; socket 1 has only 1023
  // bad and takes 1022 and 1021.
  EXPECT_EQ(m.kit.Translate(1022)[2], 1020u);
  EXPECT_EQ(m.kit.Translate(1022)[1], 1021u);
  // Log lines number the sockets from the other end, 4 minus the index: socket 2 prints as 2, but
  // socket 3 prints as DUT1 in the next test.
  EXPECT_TRUE(HasLine(m.kit, "SKT:2 BBT[0] mapped 1023 --> 1022, BBT[1] mapped 1022 --> 1020\n"));
  u32 phys[4];
  EXPECT_EQ(s->GetPreProgBlock(1, phys), 1022u);
  EXPECT_EQ(phys[2], 1020u);
}

TEST(Imx27Table, ReservedAreaAndSettingRefusals) {
  {
    Ham m(0x10e, kImx27);
    m.Build(0x10e);
    // Three bad blocks leave only 1020 for two tables. The report carries the socket as mask 1 <<
    // 3 = 8 and the bad block count as address.
    m.kit.PowerUp({{{}, {}, {}, {1021, 1022, 1023}}});
    ASSERT_EQ(m.kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(m.kit.host.fail_reports[0].mask, 8u);
    EXPECT_EQ(m.kit.host.fail_reports[0].address, 3u);
    EXPECT_EQ(m.kit.host.fail_reports[0].value, 0x5555u);
    EXPECT_TRUE(HasLine(m.kit, "Too many bad (3) blocks in BBTs reserved blocks on DUT1"));
  }
  Ham bad(0x10e, {{0, 99, 90}, {100, 1020, 4}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { bad.Build(0x10e); }, &msg), 553u);
  EXPECT_EQ(msg, "There are no enough blocks for BBTs.");
}

// Page words of a page as the engine reads it back.
std::vector<u8> ReadBack(SchemeKit& kit, const std::vector<std::vector<u8>>& by_index, int* pages_read) {
  BadBlockMgr* s = kit.scheme;
  s->BB_InitialHandleBBMark();
  std::vector<u16> erased = AsWords(std::vector<u8>(kit.PageBytes(), 0xFF), 16);
  *pages_read = 0;
  for (int i = 0; i < s->BB_TableGetNumPages(); ++i) {
    // An index with no page, or an empty one, reads as erased. All four sockets get the same page,
    // so a bad block shows as 0xF in the scan.
    std::vector<u16> w = (size_t)i < by_index.size() && !by_index[i].empty() ? AsWords(by_index[i], 16) : erased;
    u16* bufs[4] = {w.data(), w.data(), w.data(), w.data()};
    // Counted before the analysis, so the page that ends the read-back is included.
    ++*pages_read;
    if (!s->BB_TableAnalyzeResult(i, bufs)) break;
  }
  std::vector<u8> scan(kit.params.dev_blocks, 0);
  EXPECT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
  return scan;
}

TEST(Imx27Table, ReadBackStopsOnceEverySocketHasATable) {
  const std::vector<u8> ff(2112, 0xFF);
  Ham m(0x10e, kImx27);
  m.Build(0x10e);
  int pages = 0;
  std::vector<u8> scan = ReadBack(m.kit, {{}, {}, HammingPage({6, 1022}, false, ff)}, &pages);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(scan[6], 0xF);
  EXPECT_EQ(scan[1022], 0);  // the page's own block
}

TEST(ImxEccTable, PatchesTheImagesTablePageAndReadsBackByLevel) {
  Ham m(0xad, kImxEcc);
  m.Build(0xad);
  // The partitions' data blocks, and D - 1, whose table page is written ahead of the image.
  for (u32 b = 0; b < 1024; ++b)
    EXPECT_EQ(m.kit.host.BlockSelected(1, b), b < 90 || (b >= 100 && b < 104) || b == 1023) << b;
  // Nothing is raised here although the image has no table yet; the signature is looked for when
  // page 0 of block 1023 is fetched.
  m.kit.PowerUp({{{}, {}, {9}, {}}});
  m.kit.MakeImage();
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { GetPage(m.kit, 1023, 0); }, &msg), 552u);
  EXPECT_EQ(msg, "Bbt0 Signature not found in image.bin");
  EXPECT_TRUE(HasLine(m.kit, "BB-TABLE not found in image.bin - 0"));
  u8* img = m.kit.host.image.data() + (size_t)1023 * 2 * 2112;
  const u8 head[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
  // In the image the signature stands at byte 0, unswapped. The patched page has the map there and
  // the signature at 256, while the remaining image bytes are kept.
  std::copy(head, head + 6, img);
  const std::vector<u8> image_page(img, img + 2112);
  PageOut out = GetPage(m.kit, 1023, 0);
  EXPECT_EQ(out.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  EXPECT_EQ(Bytes(out.p[2], 2112), HammingPage({9}, true, image_page));
  EXPECT_EQ(Bytes(out.p[0], 2112), HammingPage({}, true, image_page));
  EXPECT_EQ(GetPage(m.kit, 1023, 1).p[0], ImagePage(m.kit, 1023, 1));

  const std::vector<u8> ff(2112, 0xFF);
  for (u32 level : {0u, 1u, 2u}) {
    Ham r(0xad, kImxEcc);
    r.kit.Set("Debug Messages in Eventlog", level);
    r.Build(0xad);
    // Drops the block selections made during Build, so that the counts below belong to the
    // read-back alone.
    r.kit.host.ClearRecords();
    int pages = 0;
    std::vector<u8> scan = ReadBack(r.kit, {HammingPage({30, 1020}, true, ff)}, &pages);
    // Unlike the i.MX27 scheme, this one reads on to the fourth page although the first already
    // served every socket.
    EXPECT_EQ(pages, 4);
    EXPECT_EQ(scan[30], 0xF);
    EXPECT_EQ(scan[1020], 0);
    EXPECT_EQ(r.kit.host.block_enable_sets.size(), level ? 8u : 0u) << level;
    for (const auto& c : r.kit.host.block_enable_sets) {
      // The entry cleared from the scan is 1020, yet the block switched is 1023: off at level 1,
      // on at level 2, not touched at level 0.
      EXPECT_EQ(c.block, 1023u);
      EXPECT_EQ(c.on, level >= 2);
    }
    EXPECT_EQ(HasLine(r.kit, "BB-Signature found in device: 4  block: 1020  index: 0"), level >= 2);
  }
}

// The second object has no partitions and still reports the two of the first, so the count is kept
// outside the object. Other builds in the same process can influence it, which is why this test
// makes its own first build.
TEST(ImxEccTable, SlotCountOutlivesTheObject) {
  {
    Ham m(0xad, kImxEcc);
    m.Build(0xad);
    m.kit.Destroy();
  }
  Ham e(0xad, {});
  e.Build(0xad);
  EXPECT_EQ(e.kit.As<BBMgr_GMPF_NFC_IMX_ECC_BBT>()->m_dwUsedParts, 2u);
}

}  // namespace
