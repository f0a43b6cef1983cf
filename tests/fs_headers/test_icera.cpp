// ICERA header and bitmap scheme (0x98).
#include <gtest/gtest.h>

#include <map>

#include "BBMgr_ICERA.h"
#include "Kit11.h"

using namespace kit11;

namespace {

// A page as the engine's read hands it over: one bus word per entry, high byte first.
std::vector<u16> AsWords(const std::vector<u8>& page) {
  // Bytes 0x12, 0x34 become the word 0x1234. The vector owns the words, so it must outlive any
  // pointer handed to the scheme.
  std::vector<u16> w(page.size() / 2);
  for (size_t i = 0; i < w.size(); ++i) w[i] = (u16)((page[2 * i] << 8) | page[2 * i + 1]);
  return w;
}

// 256 blocks of 4 pages, 512 + 16 bytes, allowance 6: P = 250, one unit per page.
BadBlockMgr::BB_SCHEME_PARAMS Icera16() { return Geometry(256, 4, 256, 8, 16, 6); }

// The bitmap page (header copy 1, page 1) of one socket, as a walk hands it over.
std::vector<u8> GeneratedPageOfWalk(SchemeKit& kit, int s) {
  KitLayout l = kit.Walk();
  return kit.Bytes(l.Page(s, 1, 1));
}

// The code covers all 528 bytes, its own field at 520 included, so that field is zeroed before the
// calculation and filled in little-endian afterwards. The page is taken by value, leaving the
// caller's copy unchanged.
std::vector<u8> WithCode(std::vector<u8> natural) {
  natural[520] = natural[521] = 0;
  le16_put(&natural[520], (u16)BBMgr_ICERA::mphalnand_ECCCalculate(natural.data(), 528));
  return natural;
}

TEST(Icera, HeaderAndBitmapPages) {
  SchemeKit kit(Icera16());
  ASSERT_TRUE(kit.Build(0x98));
  std::vector<u32> off;
  for (auto& c : kit.host.block_enable_sets)
    if (!c.on) off.push_back(c.block);
  // Blocks 0 to 3 hold the header copies and 4 to 7 the boot code. Blocks 8 to 15 are spares for
  // the boot area, so image data for them is switched off; the file system starts at 16.
  EXPECT_EQ(off, (std::vector<u32>{8, 9, 10, 11, 12, 13, 14, 15}));
  ASSERT_EQ(kit.PowerUp({{{}, {5, 9, 10}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  EXPECT_EQ(l.count, 250u);
  // Socket 1 has lost block 5, so boot block 5 slides to 6 and the last one ends up in 8. The
  // shift stays inside the boot area: logical 16 remains at 16 despite three bad blocks below it.
  EXPECT_EQ(l.Phys(1, 4), 4u);
  EXPECT_EQ(l.Phys(1, 5), 6u);
  EXPECT_EQ(l.Phys(1, 16), 16u);
  EXPECT_EQ(l.Phys(1, 2), 2u);
  const std::vector<std::vector<u32>> boot = {{4, 5, 6, 7}, {4, 6, 7, 8}};
  for (int s : {0, 1}) {
    SCOPED_TRACE(s);
    for (u32 copy : {0u, 3u}) {
      // The image has four pages of 528 bytes per block, so header copy 3 starts at byte 6336.
      const size_t at = (size_t)copy * 4 * 528;
      std::vector<u8> want = Logical(std::vector<u8>(kit.host.image.begin() + at, kit.host.image.begin() + at + 528), 16);
      // The scheme patches the image's own header: the device's block count at 16, the copy number
      // at 20, and from 24 the physical blocks of the four boot blocks.
      le32_put(&want[16], 256);
      want[20] = (u8)copy;
      want[21] = want[22] = want[23] = 0;
      for (u32 k = 0; k < 4; ++k) le32_put(&want[24 + 4 * k], boot[s][k]);
      // The checksum covers bytes 4 to 59, so it has to follow the patches above, and the page
      // code has to come last because it covers the checksum too.
      le32_put(&want[0], (u32)BBMgr_ICERA::CalculateChecksumI4(&want[4], 56));
      EXPECT_EQ(Logical(kit.Bytes(l.Page(s, copy, 0)), 16), WithCode(want));
    }
    // One bit per block, set when the block is bad, lowest bit first: block 5 is 0x20 in byte 0,
    // while 9 and 10 are bits 1 and 2 of byte 1, giving 0x06. The 256 blocks need just 32 bytes
    // and the rest of the main area stays zero.
    std::vector<u8> bitmap(528, 0x00);
    for (u32 i = 512; i < 528; ++i) bitmap[i] = 0xFF;
    if (s == 1) bitmap[0] = 0x20, bitmap[1] = 0x06;  // blocks 5, 9 and 10
    EXPECT_EQ(Logical(kit.Bytes(l.Page(s, 1, 1)), 16), WithCode(bitmap));
  }
  EXPECT_TRUE(l.Page(0, 2, 2).FromImage());
}

// The engine reads page 1 of every header copy back; the bitmaps are merged.
TEST(Icera, BitmapReadBack) {
  SchemeKit kit(Icera16());
  ASSERT_TRUE(kit.Build(0x98));
  EXPECT_EQ(kit.scheme->BB_QueryStyle(), BBMARK_TABLE);
  ASSERT_EQ(kit.PowerUp({{{}, {9, 200}, {}, {30}}}), 0);
  std::vector<std::vector<u8>> pages(4);
  for (int s = 0; s < 4; ++s) pages[s] = GeneratedPageOfWalk(kit, s);
  EXPECT_EQ(kit.scheme->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(kit.scheme->BB_TableGetNumPages(), 4);
  // Filled with a value that no result can have, so an entry the scheme fails to write is noticed.
  std::vector<u8> scan(256, 0xEE);
  for (int i = 0; i < 4; ++i) {
    int block = -1, page = -1;
    ASSERT_EQ(kit.scheme->BB_TableQueryPage(i, block, page), 1);
    EXPECT_EQ(block, i);
    EXPECT_EQ(page, 1);
    u16* bufs[4];
    std::vector<std::vector<u16>> copy;
    // Each round gets fresh word buffers, one per socket, so nothing done to them in one round can
    // affect the next.
    for (auto& p : pages) copy.push_back(AsWords(p));
    for (int s = 0; s < 4; ++s) bufs[s] = copy[s].data();
    // No result is given until all four header copies have been analysed; this is checked before
    // each of them, the last included.
    EXPECT_FALSE(kit.scheme->BB_GetBadBlockInfo(scan.data()));
    ASSERT_EQ(kit.scheme->BB_TableAnalyzeResult(i, bufs), 1);
  }
  int block, page;
  EXPECT_EQ(kit.scheme->BB_TableQueryPage(4, block, page), 0);
  ASSERT_TRUE(kit.scheme->BB_GetBadBlockInfo(scan.data()));
  for (u32 b = 0; b < 256; ++b) {
    // Each entry is a mask of sockets: blocks 9 and 200 are bad on socket 1, giving 2, and block
    // 30 on socket 3, giving 8.
    const u8 want = b == 9 || b == 200 ? 2 : b == 30 ? 8 : 0;
    ASSERT_EQ(scan[b], want) << b;
  }
  // One flipped bit in the unit: the page is refused.
  std::vector<std::vector<u8>> bad = pages;
  bad[1][100] ^= 0x10;
  u16* bufs[4];
  std::vector<std::vector<u16>> bad_words;
  for (auto& p : bad) bad_words.push_back(AsWords(p));
  for (int s = 0; s < 4; ++s) bufs[s] = bad_words[s].data();
  // One flipped bit: that socket's copy is passed over, the others are read.
  EXPECT_EQ(kit.scheme->BB_TableAnalyzeResult(0, bufs), 1);
  // The damage is counted against socket 1 alone, and the call above still returned 1.
  EXPECT_EQ(static_cast<BBIceraBase*>(kit.scheme)->m_dwCopiesBad[1], 1u);
  EXPECT_EQ(static_cast<BBIceraBase*>(kit.scheme)->m_dwCopiesBad[0], 0u);
  EXPECT_TRUE(Logged(kit, "BB_TableAnalyzeResult ECC mismatch!\n"));
}

TEST(Icera, AreaBudgets) {
  struct Case {
    std::map<std::string, u32> settings;
    std::vector<u32> bad;
    const char* line;  // null: passes
  };
  // A budget is the room an area has beyond what it must hold. With the file system at 10, the
  // boot area is 4 to 9: six blocks for four boot blocks leave 2. Partition 0 with 180 blocks from
  // 16 ends at 195, and the next starts at 200, so 196 to 199 leave 4. Block 199 lies in that gap
  // and still counts, making the fifth.
  const std::vector<Case> cases = {
      {{}, {2}, "There are too many bad blocks(1) within header copy area on DUT4, only #0 BB allowed\n"},
      {{}, {4, 5, 6}, nullptr},
      {{{"ICERA: Filesystem Start Block", 10}}, {4, 5, 6}, "There are too many bad blocks(3) within boot code copy area on DUT4, only #2 BB allowed\n"},
      {{{"ICERA: Filesystem 1st Partition Blocks", 180}, {"ICERA: Filesystem 2nd Partition Start Block", 200}},
       {20, 30, 40, 50},
       nullptr},
      {{{"ICERA: Filesystem 1st Partition Blocks", 180}, {"ICERA: Filesystem 2nd Partition Start Block", 200}},
       {20, 30, 40, 50, 199},
       "There are too many bad blocks(5) within FS partition(0) on DUT4, only #4 BB allowed\n"},
      {{{"ICERA: Max BB in Header Area", 1}}, {2}, nullptr},
      {{{"ICERA: Max BB in Header Area", 1}}, {1, 2}, "There are too many bad blocks(2) within header copy area on DUT4, only #1 BB allowed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line ? c.line : "passes");
    SchemeKit kit(Icera16());
    for (auto& s : c.settings) kit.Set(s.first, s.second);
    ASSERT_TRUE(kit.Build(0x98));
    // PowerUp returns 0 even when a budget is exceeded. The failure shows up as a fail report
    // whose mask 1 is the bit of socket 0, which the log calls DUT4.
    EXPECT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    if (c.line) {
      EXPECT_TRUE(Logged(kit, c.line));
      ASSERT_EQ(kit.host.fail_reports.size(), 1u);
      EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
    } else {
      EXPECT_TRUE(kit.host.fail_reports.empty());
    }
  }
}

// With a header-area allowance a bad header copy is left unprogrammed on its socket.
TEST(Icera, BadHeaderCopyNotProgrammed) {
  SchemeKit kit(Icera16());
  kit.Set("ICERA: Max BB in Header Area", 1);
  ASSERT_TRUE(kit.Build(0x98));
  EXPECT_TRUE(kit.scheme->BBMDisturbBlankCheck());
  ASSERT_EQ(kit.PowerUp({{{}, {}, {3}, {}}}), 0);
  KitLayout l = kit.Walk();
  // Header copies are never moved to another block: socket 2 simply gets no pages for block 3,
  // while socket 1 still does and copy 2 stays where it is.
  for (u32 p = 0; p < 4; ++p) {
    EXPECT_FALSE(l.Page(2, 3, p).present) << p;
    EXPECT_TRUE(l.Page(1, 3, p).present) << p;
  }
  EXPECT_TRUE(l.Page(2, 2, 0).present);
}

TEST(Icera, PartitionsAndSettingErrors) {
  {
    SchemeKit kit(Icera16());
    kit.Set("ICERA: Filesystem 1st Partition Blocks", 100);
    kit.Set("ICERA: Filesystem 2nd Partition Start Block", 150);
    kit.Set("ICERA: Filesystem 3rd Partition Start Block", 140);  // not above the 2nd: unused
    ASSERT_TRUE(kit.Build(0x98));
    auto* ic = kit.As<BBMgr_ICERA>();
    // Partition 0 covers 16 to 115 and the next starts at 150, leaving 34 gap blocks. Partition 1
    // runs from 150 to the end of the 250 usable blocks, so it has 100 blocks and the 6 above them
    // as its allowance.
    EXPECT_EQ(ic->m_dwFSPartBBMax[0], 34);
    EXPECT_EQ(ic->m_dwFSPartStart[1], 150u);
    EXPECT_EQ(ic->m_dwFSPartBlocks[1], 100u);
    EXPECT_EQ(ic->m_dwFSPartBBMax[1], 6);
    EXPECT_FALSE(ic->PartInUse(2));
    // The filter drops the boot spares 8 to 15, which are switched off as well, and leaves the gap
    // 116 to 149.
    std::vector<u32> off;
    for (auto& c : kit.host.block_enable_sets)
      if (!c.on && c.block >= 16) off.push_back(c.block);
    ASSERT_EQ(off.size(), 34u);
    EXPECT_EQ(off.front(), 116u);
    EXPECT_EQ(off.back(), 149u);
    kit.PowerUp({{{120}, {}, {}, {}}});
    EXPECT_EQ(kit.Translate(160)[0], 160u);  // a gap block does not move partition 2
    EXPECT_EQ(kit.Translate(115)[0], 115u);
  }
  // A start block of 7 would cut into boot blocks 4 to 7. In the overlap case partition 0 ends at
  // 115, beyond the second partition's start at 100.
  const std::vector<std::pair<std::map<std::string, u32>, const char*>> errors = {
      {{{"ICERA: Max BB in Header Area", 3}}, "Too many BB allowed in header area!"},
      {{{"ICERA: Filesystem Start Block", 7}}, "Filesystem start block error"},
      {{{"ICERA: Filesystem 1st Partition Blocks", 100}, {"ICERA: Filesystem 2nd Partition Start Block", 100}},
       "FS partition settings overlapped!"},
  };
  for (auto& e : errors) {
    SchemeKit kit(Icera16());
    for (auto& s : e.first) kit.Set(s.first, s.second);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x98); }, &msg), 553u);
    EXPECT_EQ(msg, e.second);
  }
}

}  // namespace
