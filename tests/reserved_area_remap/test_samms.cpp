// Samsung Windows CE style: the BBFI table block and the one-page image shift.
#include <cstring>

#include "Hamming.h"
#include "Kit10b.h"

using namespace s10b;

namespace {

// 512 blocks of 4 pages, 256 + 8 words on a 16-bit bus; 8 reserve blocks.
BadBlockMgr::BB_SCHEME_PARAMS Geo(u32 img = 512) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small512(16, 512, 4);
  p.img_blocks = img;
  p.max_bad_blocks = 8;
  return p;
}

u16 Entry(const std::vector<u8>& table, u32 j) {
  const u32 w = (j + 1) + ((j + 1) / 256) * 8;
  return (u16)(table[2 * w] | (table[2 * w + 1] << 8));
}

struct SamJob {
  SchemeKit kit;
  KitLayout l;
  explicit SamJob(u32 img = 512) : kit(Geo(img)) { kit.MakeImage(); }
  int Run(const SocketBlocks& bad) {
    kit.Build(0x10);
    const int r = kit.PowerUp(bad);
    l = kit.Walk();
    return r;
  }
  // Pages 1 .. 3 of the table block as one buffer.
  std::vector<u8> Table(int s) {
    std::vector<u8> t;
    for (u32 p = 1; p < 4; ++p) {
      const KitPage& k = l.Page(s, 503, p);
      EXPECT_TRUE(k.present && !k.FromImage());
      t.insert(t.end(), k.own.begin(), k.own.end());
    }
    return t;
  }
};

}  // namespace

TEST(SamsungWinCe, TableEntries) {
  struct Case {
    std::vector<u32> bad;
    u32 table_block, count;
    std::vector<std::pair<u32, u16>> entries;
  } cases[] = {
      {{}, 511, 0, {}},
      {{10}, 511, 1, {{10, 510}}},
      {{10, 510}, 511, 3, {{10, 509}, {510, 508}}},
      {{511}, 510, 2, {{511, 509}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.size());
    SamJob j;
    EXPECT_EQ(j.Run({{c.bad, {}, {}, {}}}), 0);
    EXPECT_EQ(j.l.count, 504u);
    EXPECT_EQ(j.l.Phys(0, 503), c.table_block);
    EXPECT_EQ(j.l.Phys(1, 503), 511u);
    std::vector<u8> t = j.Table(0);
    EXPECT_EQ(t[0] | (t[1] << 8), (int)c.count);
    for (u32 b = 0; b < 512; ++b) {
      u16 want = 0xFFFF;
      for (auto& e : c.entries)
        if (e.first == b) want = e.second;
      ASSERT_EQ(Entry(t, b), want) << b;
    }
    for (auto& e : c.entries) {
      if (e.first < 503) {
        EXPECT_EQ(j.l.Phys(0, e.first), e.second);
      }
    }
    // Full table pages carry the image's first spare area with the page's code.
    std::vector<u8> img0 = ImagePage(j.kit, 0, 0);
    for (u32 q = 0; q < 2; ++q) {
      std::vector<u8> spare = Slice(img0, 512, 16);
      make_ecc_512(t.data() + 528 * q);
      std::memcpy(spare.data() + 8, ecc_gen, 3);
      EXPECT_EQ(Slice(t, 528 * q + 512, 16), spare) << q;
    }
    // Past the last entry everything is 0xFF, the partly filled page's spare included.
    for (size_t i = 528 * 2 + 2; i < t.size(); ++i) ASSERT_EQ(t[i], 0xFF) << i;
    // The table block opens with the image's first page.
    EXPECT_EQ(j.l.Page(0, 503, 0).own, img0);
  }
}

TEST(SamsungWinCe, ImageShiftedByOnePage) {
  SamJob j(100);
  j.Run({});
  EXPECT_EQ(j.l.count, 100u);
  const u32 pb = j.kit.PageBytes();
  EXPECT_EQ(j.l.Page(0, 5, 0).image_offset, (s64)(5 * 4 + 1) * pb);
  EXPECT_EQ(j.l.Page(0, 5, 3).image_offset, (s64)(6 * 4) * pb);
  // The last block's last page: past the image, nothing delivered, all 0xFF.
  const KitPage& last = j.l.Page(2, 99, 3);
  ASSERT_TRUE(last.present && !last.FromImage());
  EXPECT_EQ(last.own, std::vector<u8>(pb, 0xFF));
  // A window ending at block 9: its last page comes through the host's copy.
  ImagePageInfo w = j.kit.Window(0, 10);
  KitLayout part = j.kit.Walk(KitOp::Program, &w);
  EXPECT_EQ(part.Page(0, 9, 3).own, ImagePage(j.kit, 10, 0));
}

TEST(SamsungWinCe, TooManyBadBlocksAtTheTop) {
  SamJob j;
  j.kit.Build(0x10);
  j.kit.PowerUp({{{}, {504, 505, 506, 507, 508, 509, 510, 511}, {}, {}}});
  EXPECT_TRUE(Logged(j.kit, "Number of bad blocks exceeds maximum on dut3"));
  EXPECT_EQ(FailMask(j.kit), 0x2u);
  EXPECT_EQ(j.kit.Translate(5)[1], 5u);
}

// The image reaches page 0 of image block 503 (the table block's logical
// number); the rest of that block has no place, which the capacity check is told.
TEST(SamsungWinCe, RestOfTheTableImageBlockHasNoPlace) {
  SamJob j;
  j.kit.host.params[18] = std::to_string((503 * 4 + 1) * j.kit.PageBytes());
  j.Run({});
  const u64 pb = j.kit.PageBytes(), at = 503ull * 4 * pb;
  EXPECT_EQ(j.kit.scheme->ImageSpanAt(at + pb - 1), -1);
  EXPECT_EQ(j.kit.scheme->ImageSpanAt(at + pb), 0);
  EXPECT_EQ(j.kit.scheme->ImageSpanAt(at + 4 * pb - 1), 0);
  EXPECT_EQ(j.kit.scheme->ImageSpanAt(at + 4 * pb), -1);
}
