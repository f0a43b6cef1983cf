// BCM Rererved Style and HYUNDAI remap tables.
#include <cstring>

#include "BchCodes.h"
#include "Hamming.h"
#include "Kit10b.h"

using namespace s10b;

namespace {

std::vector<u8> Be32s(std::initializer_list<u32> v) {
  std::vector<u8> r;
  for (u32 x : v)
    for (int b = 3; b >= 0; --b) r.push_back((u8)(x >> (8 * b)));
  return r;
}

struct RbaJob {
  SchemeKit kit;
  KitLayout l;
  explicit RbaJob(const BadBlockMgr::BB_SCHEME_PARAMS& g) : kit(g) {}
  int Run(u32 id, const SocketBlocks& bad) {
    kit.Build(id);
    const int r = kit.PowerUp(bad);
    l = kit.Walk();
    return r;
  }
  std::vector<u8> Table(int s, u32 block) {
    const KitPage& p = l.Page(s, block, 0);
    EXPECT_TRUE(p.present && !p.FromImage());
    return p.own;
  }
};

std::vector<u8> BcmSpare(const std::vector<u8>& page, u32 main) {
  std::vector<u8> spare(page.size() - main, 0xFF);
  for (u32 i = 0; i < main / 512; ++i) {
    u8 msg[521];
    std::memcpy(msg, page.data() + 512 * i, 512);
    std::memset(msg + 512, 0xFF, 9);
    ecc::BBMgrRBA4BCM::CalculateECC(msg, spare.data() + 16 * i + 9, 4224, 4172, 4, 521, 7);
  }
  return spare;
}

}  // namespace

TEST(BcmReserved, Tables) {
  struct Case {
    std::vector<u32> bad;
    std::vector<u8> table;
    std::vector<std::pair<u32, u32>> moved;  // logical -> physical on socket 0
  } cases[] = {
      {{}, Be32s({0x8192A5A7, 0, 1023}), {{960, 960}, {991, 991}}},
      {{7, 1023}, Be32s({0x8192A5A7, 2, 1021, 7, 1022}), {{7, 1022}}},
      // Between the two table blocks: no pair, no replacement.
      {{970}, Be32s({0x8192A5A7, 0, 1023}), {{970, 970}}},
      // A bad first table block takes a replacement but gives no pair; copy 1 moves up.
      {{960}, Be32s({0x8192A5A7, 1, 1022}), {{960, 961}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.size());
    RbaJob j(Large(8, 1024, 2));
    EXPECT_EQ(j.Run(0xc1, {{c.bad, {}, {}, {}}}), 0);
    EXPECT_EQ(j.l.count, 994u);
    std::vector<u8> t = j.Table(0, 960);
    std::vector<u8> want(2048, 0);
    std::memcpy(want.data(), c.table.data(), c.table.size());
    EXPECT_EQ(Slice(t, 0, 2048), want);
    EXPECT_EQ(Slice(t, 2048, 64), BcmSpare(t, 2048));
    EXPECT_EQ(j.Table(0, 991), t);
    for (auto& m : c.moved) EXPECT_EQ(j.l.Phys(0, m.first), m.second) << m.first;
    // Other pages of the table blocks carry the image.
    EXPECT_TRUE(j.l.Page(0, 960, 1).FromImage());
  }
  RbaJob j(Large(8, 1024, 2));
  j.Run(0xc1, {});
  std::vector<u32> off = Deselected(j.kit);
  ASSERT_EQ(off.size(), 32u);
  EXPECT_EQ(off.front(), 992u);
}

TEST(BcmReserved, LargePageTableBlock) {
  BadBlockMgr::BB_SCHEME_PARAMS g = Large(8, 1024, 1);
  g.page_main_words = 4096;
  g.page_spare_words = 128;
  RbaJob j(g);
  j.Run(0xc1, {});
  EXPECT_EQ(Slice(j.Table(0, 976), 0, 12), Be32s({0x8192A5A7, 0, 1023}));
  EXPECT_EQ(Slice(j.Table(0, 976), 4096, 128), BcmSpare(j.Table(0, 976), 4096));
}

TEST(BcmReserved, SecondCopyWithoutGoodBlock) {
  SchemeKit kit(Large(8, 1024, 1));
  kit.params.max_bad_blocks = 32;
  kit.Build(0xc1);
  // 961 .. 991 all bad: copy 2 walks down onto copy 1 (960), which is reported.
  std::vector<u32> bad;
  for (u32 b = 961; b <= 991; ++b) bad.push_back(b);
  kit.PowerUp({{{}, bad, {}, {}}});
  u32 posts = 0;
  for (const auto& l : kit.host.evt_log)
    if (l.find("Not enough blocks for bad block table area") == 0) ++posts;
  EXPECT_EQ(posts, 1u);
  EXPECT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(FailMask(kit), 0x2u);
}

TEST(Hyundai, Tables) {
  struct Case {
    std::vector<u32> bad;
    std::vector<u8> head;  // main bytes from 0; 0xFF follow
    u32 moved_from, moved_to;
  } cases[] = {
      {{}, Hex({0x81, 0x7E, 0x00, 0x00}), 5, 5},
      {{5, 1021}, Hex({0x81, 0x7E, 0x02, 0x00, 0x05, 0x00, 0xFC, 0x03, 0xFD, 0x03, 0x00, 0x00}), 5, 1020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.size());
    RbaJob j(Large(16, 1024, 2));
    EXPECT_EQ(j.Run(0xda, {{c.bad, {}, {}, {}}}), 0);
    EXPECT_EQ(j.l.count, 1024u);
    std::vector<u8> t = j.Table(0, 1022);
    std::vector<u8> want(2048, 0xFF);
    std::memcpy(want.data(), c.head.data(), c.head.size());
    EXPECT_EQ(Slice(t, 0, 2048), want);
    std::vector<u8> spare(64, 0xFF);
    ecc::BBMgrHYUNDAI::Calculate_ECC(t.data(), spare.data() + 6);
    EXPECT_EQ(Slice(t, 2048, 64), spare);
    EXPECT_EQ(j.Table(0, 1023), t);
    EXPECT_EQ(j.l.Phys(0, c.moved_from), c.moved_to);
    EXPECT_EQ(j.l.Phys(0, 1022), 1022u);
    EXPECT_EQ(j.l.Phys(0, 1023), 1023u);
    std::vector<u32> off = Deselected(j.kit);
    ASSERT_EQ(off.size(), 20u);
    EXPECT_EQ(off.front(), 1002u);
    EXPECT_EQ(off.back(), 1021u);
  }
}

TEST(Hyundai, BadTableBlock) {
  SchemeKit kit(Large(16, 1024, 1));
  kit.Build(0xda);
  kit.PowerUp({{{}, {}, {1023}, {}}});
  EXPECT_TRUE(Logged(kit, "Not enough blocks for bad block table area 1023 on DUT2 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x4u);
  EXPECT_EQ(kit.Translate(1023)[2], 1023u);
}

// More bad blocks than the reserve can serve: the socket fails instead of a bad
// block receiving data.
TEST(Hyundai, ReserveExhausted) {
  SchemeKit kit(Large(16, 1024, 1));
  kit.Build(0xda);
  std::vector<u32> bad;
  for (u32 b = 0; b < 20; ++b) bad.push_back(10 + b);
  kit.PowerUp({{bad, {}, {}, {}}});
  EXPECT_EQ(FailMask(kit), 0x1u);
  EXPECT_EQ(kit.Translate(10)[0], 1021u);
}
