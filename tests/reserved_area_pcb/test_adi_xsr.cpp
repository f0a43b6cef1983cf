// "XSR with ADI solution": boot area with skipping below block 8, GBBM 2.2 layout
// above it, a shared map-header page and XSR codes in the large-page spare.
#include <gtest/gtest.h>

#include "BBMgr_ADI_XSR.h"
#include "Gbbm.h"
#include "../fs_headers/XsrCode.h"

namespace {

// Builds the scheme on small geometries and compares its translations, block selection, generated
// pages and refusals with worked values. The order is fixed: Settings fills the host's values,
// Build reads them, PowerUp takes one bad-block list per device, and only then do Translate and
// PagesOf give results for those lists.
const u32 kId = 0xac;

// The reserved area is blocks 240 to 255, and the single partition covers the 240 blocks below it.
// No UBA start is set, unlike in Areas: this scheme's locked area begins at block 8.
void Settings(SchemeKit& kit, u32 boot, u32 unlocked = 100) {
  kit.Set("RBA area: Start block", 240);
  kit.Set("RBA area: Number of blocks", 16);
  kit.Set("Unlocked area: Start block", unlocked);
  kit.Set("BootCode SizeBlock", boot);
  kit.Set("Partition Table Format start size", 0);
  kit.Set("Partition 1 ID", 1), kit.Set("Partition 1 Attribute", 0);
  kit.Set("Partition 1 Start", 0), kit.Set("Partition 1 Length", 240);
}

TEST(AdiXsr, BootAreaSkipsAndItsLimit) {
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  kit.fail_disables_socket = false;
  Settings(kit, 3);
  kit.Build(kId);
  EXPECT_TRUE(kit.debug.Contains("BBMgr_ADI_XSR::Initialize\n"));
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 246u);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 246u);
  EXPECT_TRUE(HasLine(kit, "m_usRBAStartNo=240, m_usRBABlkAmount=16 m_dwBootLoaderBlks = 3"));
  // The boot code fills blocks 0 to 2 of an area that ends at 7, so the rest is not selected. Of
  // the reserved area only the first six blocks stand for image blocks, which makes the total 240
  // + 6 = 246.
  for (u32 b = 3; b < 8; ++b) EXPECT_FALSE(kit.host.BlockSelected(1, b)) << b;
  for (u32 b = 240; b < 246; ++b) EXPECT_TRUE(kit.host.BlockSelected(1, b)) << b;
  for (u32 b = 246; b < 256; ++b) EXPECT_FALSE(kit.host.BlockSelected(1, b)) << b;

  ASSERT_EQ(kit.PowerUp({{{1, 2}, {}, {}, {}}}), 0);
  EXPECT_EQ(kit.Translate(0)[0], 0u);
  EXPECT_EQ(kit.Translate(1)[0], 3u);
  EXPECT_EQ(kit.Translate(2)[0], 4u);
  EXPECT_EQ(kit.Translate(2)[1], 2u);
  // No map entry and no replacement for the boot area.
  EXPECT_EQ(Slice(PagesOf(kit, 244, 4).page[0], 0, 8), (Bytes{0xFE, 0xFC, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(kit.host.fail_reports.empty());

  // Five listed blocks in the boot area pass; six fail the socket (shown as DUT4 for index 0).
  ASSERT_EQ(kit.PowerUp({{{1, 2, 3, 4, 5}, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  ASSERT_EQ(kit.PowerUp({{{1, 2, 3, 4, 5, 6}, {}, {}, {}}}), 0);
  EXPECT_TRUE(HasLine(kit, "There are too many bad blocks in BootLoader Area on the device need:6 blocks of padding on DUT4 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  // The same lists gave 0 just above, with the failure only reported; with this switch on, PowerUp
  // itself must return nonzero.
  kit.host.report_false_always = true;
  EXPECT_NE(kit.PowerUp({{{1, 2, 3, 4, 5, 6}, {}, {}, {}}}), 0);
}

TEST(AdiXsr, LockedAreaStartsAtBlockEight) {
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  Settings(kit, 2, 20);
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{5, 8, 30}, {}, {}, {}}}), 0);
  // LPCB 255, LPCB#2 254: block 8 takes 253; block 30 the first block above UPCB#2.
  EXPECT_EQ(kit.Translate(8)[0], 253u);
  EXPECT_EQ(kit.Translate(30)[0], 244u);
  EXPECT_EQ(kit.Translate(9)[0], 9u);
  std::vector<u32> sp;
  for (u32 b = 240; b < 246; ++b) sp.push_back(kit.Translate(b)[0]);
  // Logical 244 and 245 go to 255 and 254, which leaves physical 244 free to replace block 30.
  EXPECT_EQ(sp, (std::vector<u32>{240, 241, 242, 243, 255, 254}));
  const Bytes lp = PagesOf(kit, 244, 0).page[0];
  EXPECT_EQ(Slice(lp, 0, 12), (Bytes{'L', 'O', 'C', 'K', 'P', 'C', 'H', 'D', 1, 0, 254, 0}));
  // After the four header bytes come pairs of little-endian 16-bit numbers: the bad block, then
  // its replacement counted from 240. Block 8 went to 253, hence 13; block 30 went to 244, hence 4
  // in the next check. Block 5 is in the boot area and has no pair.
  EXPECT_EQ(Slice(PagesOf(kit, 244, 4).page[0], 0, 12), (Bytes{0xFE, 0xFC, 1, 0, 8, 0, 13, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(PagesOf(kit, 242, 4).page[0], 0, 8), (Bytes{0xFE, 0xFC, 1, 0, 30, 0, 4, 0}));
  // The partition page counts the entries read.
  EXPECT_EQ(Slice(PagesOf(kit, 244, 2).page[0], 0, 32),
            (Bytes{'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I', 0, 0x10, 1, 0, 1, 0, 0, 0,
                   1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 240, 0, 0, 0}));
}

TEST(AdiXsr, SettingChecks) {
  struct Case {
    u32 boot, unlocked;
    const char* message;
  } cases[] = {
      {2, 7, "Start of second partition is below UBA start"},
      {2, 240, "Start of second partition overlaps with RBA area"},
      {8, 100, "bootloader block size overlaps with XSR area"},
  };
  for (const Case& c : cases) {
    SchemeKit kit{Geo(256, 8, 512, 16, 8)};
    Settings(kit, c.boot, c.unlocked);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(kId); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
  }
  // The lowest unlocked start that is accepted: 8 passes where 7 was refused. RaiseCode gives 0
  // when nothing is raised.
  SchemeKit kit{Geo(256, 8, 512, 16, 8)};
  Settings(kit, 2, 8);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(kId); }), 0u);
  SchemeKit k2{Geo(256, 8, 512, 16, 8)};
  Settings(k2, 2);
  k2.Unset("BootCode SizeBlock");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { k2.Build(kId); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: BootCode SizeBlock");
}

TEST(AdiXsr, LargeMapPageCarriesTheHeaderPage) {
  SchemeKit kit{Geo(256, 4, 2048, 64, 8)};
  Settings(kit, 2);
  kit.Build(kId);
  ASSERT_EQ(kit.PowerUp({{{150}, {}, {}, {}}}), 0);
  const Bytes m = PagesOf(kit, 242, 1).page[0];
  Bytes map(512, 0xFF), head(512, 0xFF);
  const Bytes mh = {0xFE, 0xFC, 1, 0, 150, 0, 4, 0};
  std::copy(mh.begin(), mh.end(), map.begin());
  std::copy(mh.begin(), mh.begin() + 4, head.begin());
  auto piece = [](const Bytes& first512) {
    Bytes p = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::array<u8, 3> code = xsrcode::Code(first512.data(), false);  // natural byte order
    std::copy(code.begin(), code.end(), p.begin() + 8);
    return p;
  };
  // Four 512-byte sectors, then one 16-byte spare piece for each in the same order: 2048 + 64 =
  // 2112 bytes. Each piece holds the code of its own sector at bytes 8 to 10, so map and header
  // pieces differ.
  EXPECT_EQ(m, Cat({map, map, head, head, piece(map), piece(map), piece(head), piece(head)}));
  // UPCB#1 page 0: PCB sectors, then 0xFF; LPCB page 0: PCB then the partition page.
  const Bytes u = PagesOf(kit, 242, 0).page[0];
  EXPECT_EQ(Slice(u, 1024, 1024), Fill(1024, 0xFF));
  EXPECT_EQ(Slice(u, 2048 + 32, 32), Fill(32, 0xFF));
  EXPECT_EQ(Slice(u, 2048, 16), piece(Slice(u, 0, 512)));
  const Bytes l = PagesOf(kit, 244, 0).page[0];
  EXPECT_EQ(Slice(l, 1024, 8), (Bytes{'X', 'S', 'R', 'P', 'A', 'R', 'T', 'I'}));
  EXPECT_EQ(Slice(l, 2048 + 32, 16), piece(Slice(l, 1024, 512)));
  EXPECT_EQ(PagesOf(kit, 243, 0).page[0], Fill(2112, 0xFF));
  EXPECT_EQ(PagesOf(kit, 240, 0).mode, BadBlockMgr::DATA_MODE_SINGLE);
}

}  // namespace
