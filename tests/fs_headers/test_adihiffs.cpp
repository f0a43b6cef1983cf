// ADI With HiFFS System (0xa3): boot area, reserve maps and map-table pages.
#include <gtest/gtest.h>

#include <map>

#include "BBMgr_ADI_HiFFS.h"
#include "Kit11.h"
#include "XsrCode.h"

using namespace kit11;

namespace {

// Map entries are 32-bit words with a zero top byte: kFree is an unused entry, kMapE a block
// holding a map-table copy, kBadE a bad block inside the reserve.
const u32 kFree = 0x00FFFFFFu, kMapE = 0x00FFFFFCu, kBadE = 0x00FFFFF9u;

void SetHiffs(SchemeKit& kit, u32 version = 0, u32 boot = 8) {
  kit.Set("HiFFS Version", version);
  kit.Set("BootCode SizeBlock", boot);
}

// The map-table page as the target reads it: sector, then the spare codes.
std::vector<u8> ExpectedPage(u32 page_bytes, u32 main, u32 seq, u32 page, const std::vector<u32>& entries) {
  std::vector<u8> b(page_bytes, 0xFF);
  const u8 sig[4] = {0x0E, 0xC7, 0xB3, 0x5D};
  std::copy(sig, sig + 4, b.begin());
  le32_put(&b[4], seq);
  le32_put(&b[8], page);
  // A page holds 120 entries in bytes 12 to 491, so page 1 starts at entry 120. Slots past the
  // last entry stay 0xFFFFFFFF, which differs from kFree.
  for (u32 k = 0; k < 120; ++k)
    if (120 * page + k < entries.size()) le32_put(&b[12 + 4 * k], entries[120 * page + k]);
  for (u32 i = 492; i < 508; ++i) b[i] = 0;
  // The checksum adds the 127 words before it, so the entries and the zero fill must be in place.
  // The sector code below covers the checksum and has to follow it.
  u32 sum = 0;
  for (u32 i = 0; i < 508; i += 4) sum += le32_get(&b[i]);
  le32_put(&b[508], sum);
  const std::array<u8, 3> code3 = xsrcode::Code(&b[0], false);
  std::copy(code3.begin(), code3.end(), b.begin() + main + 8);
  u8 code[3];
  // The second code is taken from spare byte 2 onward. Its bytes go to 11, 12 and 14, and byte 13
  // stays 0xFF.
  BBMgr_ADI_HiFFS::ECC_SpareGen(&b[main + 2], code);
  b[main + 11] = code[0];
  b[main + 12] = code[1];
  b[main + 14] = code[2];
  return b;
}

std::vector<u32> Entries(u32 count, const std::map<u32, u32>& set) {
  std::vector<u32> e(count, kFree);
  for (auto& s : set) e[s.first] = s.second;
  return e;
}

TEST(ADIHiFFS, ReserveMapsAndReplacements) {
  struct Case {
    const char* name;
    std::vector<u32> bad;
    std::map<u32, u32> entries;
    u32 map0, map1;
    std::vector<std::pair<u32, u32>> translate;
  };
  // Entry k stands for physical block 1002 + k, and replacements are taken from 1023 down. With
  // 100 and 1023 bad, entry 21 is marked bad and entry 20 (block 1022) takes 100. With 1002 bad
  // the copies move up to 1003 and 1004.
  const std::vector<Case> cases = {
      {"none", {}, {{0, kMapE}, {1, kMapE}}, 1002, 1003, {{100, 100}, {7, 7}}},
      {"block 100", {100}, {{0, kMapE}, {1, kMapE}, {21, 100}}, 1002, 1003, {{100, 1023}}},
      {"100 and 1023", {100, 1023}, {{0, kMapE}, {1, kMapE}, {21, kBadE}, {20, 100}}, 1002, 1003, {{100, 1022}}},
      {"map-zone block", {1002}, {{0, kBadE}, {1, kMapE}, {2, kMapE}, {21, 1002}}, 1003, 1004, {{1002, 1003}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(SchemeKit::DeviceGeometry());
    SetHiffs(kit);
    ASSERT_TRUE(kit.Build(0xa3));
    // The reserve is 22 blocks from 1002, and programming ends after its two map-table copies:
    // 1002 + 2.
    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1004u);
    ASSERT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    EXPECT_TRUE(kit.host.fail_reports.empty());
    const std::vector<u32> want = Entries(22, c.entries);
    for (u32 copy = 0; copy < 2; ++copy) {
      u32 mode = 9;
      std::vector<u8> raw = GeneratedPage(kit, 1002 + copy, 0, 0, &mode);
      EXPECT_EQ(mode, 1u);
      // 16-bit device without the host's byte-order option: pairs exchanged.
      EXPECT_EQ(Logical(raw, 16), ExpectedPage(2112, 2048, copy, 0, want));
    }
    EXPECT_EQ(kit.Translate(1002)[0], c.map0);
    EXPECT_EQ(kit.Translate(1003)[0], c.map1);
    for (auto& t : c.translate) EXPECT_EQ(kit.Translate(t.first)[0], t.second) << t.first;
    // Later pages of a map-table block are blank.
    u32 mode = 9;
    std::vector<u8> blank = GeneratedPage(kit, 1003, 1, 0, &mode);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(blank, std::vector<u8>(2112, 0xFF));
  }
}

TEST(ADIHiFFS, ByteOrderOptionAndTwoPagesPerCopy) {
  BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
  // 200 bad blocks plus two map copies make a reserve of 202 from block 822. Each copy then needs
  // two pages, with 120 and 82 entries.
  p.max_bad_blocks = 200;
  SchemeKit kit(p);
  SetHiffs(kit, 2);
  kit.host.options.insert(8);
  ASSERT_TRUE(kit.Build(0xa3));
  ASSERT_EQ(kit.PowerUp(), 0);
  const std::vector<u32> want = Entries(202, {{0, kMapE}, {1, kMapE}});
  // Logical 822 and 823 carry the two copies; seq = page + copy x 2.
  const std::vector<std::pair<u32, u32>> pages = {{822, 0}, {822, 1}, {823, 0}, {823, 1}};
  for (u32 i = 0; i < pages.size(); ++i)
    EXPECT_EQ(GeneratedPage(kit, pages[i].first, pages[i].second, 3), ExpectedPage(2112, 2048, i, pages[i].second, want))
        << i;
  u32 mode = 9;
  GeneratedPage(kit, 822, 2, 0, &mode);
  EXPECT_EQ(mode, 0u);
}

TEST(ADIHiFFS, BootArea) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  SetHiffs(kit, 0, 5);
  ASSERT_TRUE(kit.Build(0xa3));
  std::vector<u32> off;
  for (auto& c : kit.host.block_enable_sets)
    if (!c.on) off.push_back(c.block);
  EXPECT_EQ(off, (std::vector<u32>{5, 6, 7}));
  // Boot code of 5 blocks leaves 3 for padding. Socket 0 skips block 3, so logical 3 goes to 4.
  // Socket 1 uses up the padding, and logical 2 goes to 5. Socket 2 has four bad blocks and is
  // reported, while power-up still returns 0.
  ASSERT_EQ(kit.PowerUp({{{3}, {2, 3, 4}, {1, 2, 3, 4}, {}}}), 0);
  const std::vector<u32> boot = {0, 1, 2, 4, 5, 6, 7, 8};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(kit.Translate(i)[0], boot[i]);
  EXPECT_EQ(kit.Translate(0)[1], 0u);
  EXPECT_EQ(kit.Translate(1)[1], 1u);
  EXPECT_EQ(kit.Translate(2)[1], 5u);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
  EXPECT_TRUE(
      Logged(kit, "There are too many bad blocks in boot partition on the device need:3 blocks of padding on DUT2 \n"));
}

// A bad map-zone block takes the fourth replacement of a reserve of 4 down onto a
// map-table block: the socket fails instead of sharing the block.
TEST(ADIHiFFS, ReplacementNeverOnAMapBlock) {
  // The reserve is 250 to 255. With 250 bad the copies sit on 251 and 252; blocks 20, 30 and 40
  // take 255, 254 and 253, so the next one down would be 252.
  SchemeKit kit(Geometry(256, 4, 256, 8, 16, 4));
  SetHiffs(kit);
  ASSERT_TRUE(kit.Build(0xa3));
  ASSERT_EQ(kit.PowerUp({{{20, 30, 40, 250}, {20}, {}, {}}}), 0);
  EXPECT_TRUE(Logged(kit, "Reserved area too small for the bad blocks on DUT4 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  EXPECT_EQ(kit.Translate(40)[0], 253u);
  EXPECT_EQ(kit.scheme->m_bb_list[0][3].dwBlock, 250u);
  EXPECT_EQ(kit.scheme->m_bb_list[0][3].dwExtra, 250u);  // not map-table block 252
  EXPECT_EQ(kit.Translate(251)[0], 252u);  // second map-table block
  EXPECT_EQ(kit.Translate(20)[1], 255u);
}

TEST(ADIHiFFS, Settings) {
  for (const char* missing : {"HiFFS Version", "BootCode SizeBlock"}) {
    SchemeKit kit(SchemeKit::DeviceGeometry());
    SetHiffs(kit);
    kit.Unset(missing);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xa3); }, &msg), 553u);
    EXPECT_EQ(msg, std::string("Missing parameter: ") + missing);
  }
  SchemeKit kit(SchemeKit::DeviceGeometry());
  SetHiffs(kit, 3);
  ASSERT_TRUE(kit.Build(0xa3));
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1004u);
  auto* a = kit.As<BBMgr_ADI_HiFFS>();
  // Version 3 starts the reserve one block lower: 1001 + 23 = 1024.
  EXPECT_EQ(a->m_dwReserveStart, 1001u);
  EXPECT_EQ(a->m_dwMapEntries, 23u);
}

}  // namespace
