// "Skip in Partitions with Table": pair skip from the table partition on, the map
// tables patched into the first eight table-partition blocks per socket.
#include <gtest/gtest.h>

#include <algorithm>

#include "BBMgr_Skip_Partition_Table.h"
#include "BchCodes.h"
#include "StructKit.h"

namespace {

const u32 kMain = 4096, kPage = 4224;

// 8-bit bus, 4096 + 128 bytes per page.
BadBlockMgr::BB_SCHEME_PARAMS Spwt(u32 blocks, u32 pages) { return Geometry(blocks, pages, kMain, 128, 8, 20); }

void Settings(SchemeKit& kit, u32 t, u32 l, u32 d, u32 f) {
  kit.Set("SPWT:Table Partition Start Block", t);
  kit.Set("SPWT:Table Partition Block Number", l);
  kit.Set("SPWT:Data Partition Start Block", d);
  kit.Set("SPWT:Free Block Numer", f);
}

// Image: sectors 1, 5 and 7 of every page hold zeros (data and spare bytes 0 to 2),
// the others a pattern with spare bytes 0 to 2 of their own; spare bytes 3 to 15 are
// 0xEE everywhere, so a code left unwritten shows.
u8 ImageByte(u64 i) {
  const u32 page = (u32)(i / kPage), at = (u32)(i % kPage);
  const u32 sector = at < kMain ? at / 512 : (at - kMain) / 16;
  const bool quiet = sector == 1 || sector == 5 || sector == 7;
  if (at >= kMain) {
    const u32 k = (at - kMain) % 16;
    if (k >= 3) return 0xEE;
    return quiet ? 0 : (u8)(sector * 16 + k + 1);
  }
  return quiet ? 0 : (u8)(at * 7 + page * 13 + 1);
}

// The expected table page, built field by field from the image page.
struct Expect {
  Bytes page;
  void Field(u32 at, u32 v) {
    page[at] = (u8)v;
    page[at + 1] = (u8)(v >> 8);
    page[at + 2] = 0;
    page[at + 3] = 0;
  }
  void Code(u32 sector) {
    Bytes msg(page.begin() + 512 * sector, page.begin() + 512 * (sector + 1));
    const u32 spare = kMain + 16 * sector;
    msg.insert(msg.end(), page.begin() + spare, page.begin() + spare + 3);
    ecc::BBMgr_Skip_Partition_Table::Ecc_13B_BCH(msg.data(), page.data() + spare + 3, 515);
  }
  Bytes CodeOf(u32 sector) const {
    const u32 at = kMain + 16 * sector + 3;
    return Bytes(page.begin() + at, page.begin() + at + 13);
  }
};

BBMgr_Skip_Partition_Table* Spt(SchemeKit& kit) { return kit.As<BBMgr_Skip_Partition_Table>(); }

// The pair placement stated plainly: from T, logical pair i goes to the i-th physical
// pair without a bad block; past the first pair that reaches the device end nothing
// is mapped.
u32 PairModel(const std::vector<u32>& bad, u32 t, u32 dev, u32 x) {
  auto is_bad = [&](u32 b) { return std::find(bad.begin(), bad.end(), b) != bad.end(); };
  if (x < t || x >= dev) return 0xFFFFFFFFu;
  u32 j = t;
  for (u32 k = t; k < dev; k += 2) {
    while (is_bad(j) || is_bad(j + 1)) j += 2;
    if (x == k || x == k + 1) return j + (x - k);
    if (j + 1 >= dev) break;
    j += 2;
  }
  return 0xFFFFFFFFu;
}

u32 Field(const Bytes& b, u32 at) {
  EXPECT_EQ(b[at + 2], 0) << at;
  EXPECT_EQ(b[at + 3], 0) << at;
  return (u32)b[at] | ((u32)b[at + 1] << 8);
}

}  // namespace

// dev 128, T = 2, L = 100, D = 4, F = 6, 128 pages per block. Socket 0: no bad
// blocks (E = 3); socket 1: bad 1 (range 0), 70 (pair 70/71 skipped) and 124 (in
// the tail: E = 1, tail entry 126). Worked out by hand:
//   socket 1 map: 0,1 -> 2,3; 2..69 identity; k >= 70 -> k + 2 up to 121 -> 123;
//   tail 122 -> 126; counts bad 4 (70 and 124), good 128 - 2 - 4 = 122.
class SpwtGolden : public ::testing::Test {
 protected:
  SchemeKit kit{Spwt(128, 128)};
  void SetUp() override {
    kit.params.img_blocks = 10;
    Settings(kit, 2, 100, 4, 6);
    kit.Build(0xb7);
    SocketBlocks bad;
    bad[1] = {1, 70, 124};
    ASSERT_EQ(kit.PowerUp(bad), 0);
    ASSERT_TRUE(kit.host.fail_reports.empty());
    kit.MakeImage(ImageByte);
  }
  // Fields every even page carries.
  void EvenFields(Expect& e, int s, u32 block, u32 p) {
    const bool shifted = s == 1;
    for (u32 m = 0; m < 24; ++m) {
      const u32 x = 64 + 2 * m;
      e.Field(12 + 4 * m, shifted && x >= 70 ? x + 2 : x);
    }
    for (u32 m = 0; m < 8; ++m) {
      const u32 x = 4 + 16 * p + 2 * m;
      e.Field(1208 + 4 * m, x < 128 ? x : 0xFFFFFFFFu);
    }
    e.Field(1804, block & ~1u);
    e.Field(3284, s == 1 ? 122 : 126);
    e.Field(3288, s == 1 ? 4 : 0);
  }
};

TEST_F(SpwtGolden, EvenPageZero) {
  const SocketPages got = PagesOf(kit, 2, 0);
  ASSERT_EQ(got.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  for (int s : {0, 1}) {
    Expect e{ImagePage(kit, 2, 0)};
    EvenFields(e, s, 2, 0);
    for (u32 i : {0, 2, 3, 6}) e.Code(i);
    EXPECT_EQ(got.page[s], e.page) << s << ": " << FirstDiff(got.page[s], e.page);
    // Uncoded sectors keep the image's bytes.
    EXPECT_EQ(e.CodeOf(1), Bytes(13, 0xEE));
  }
  // Socket 1's entry for logical 70 (offset 12 + 4 * 3) reads 72 00 00 00.
  EXPECT_EQ(Bytes(got.page[1].begin() + 24, got.page[1].begin() + 28), (Bytes{72, 0, 0, 0}));
}

TEST_F(SpwtGolden, OddPageOne) {
  const SocketPages got = PagesOf(kit, 2, 1);
  for (int s : {0, 1}) {
    Expect e{ImagePage(kit, 2, 1)};
    for (u32 m = 0; m < 8; ++m) e.Field(16 + 4 * m, 4 + 2 * m);
    e.Code(0);
    EXPECT_EQ(got.page[s], e.page) << s << ": " << FirstDiff(got.page[s], e.page);
  }
}

// P = 235 in blocks T + 6 and T + 7 (page 86): the tail list, the data entries past
// the device written as unmapped, every sector coded.
TEST_F(SpwtGolden, LastTablePage) {
  for (u32 block : {8u, 9u}) {
    const SocketPages got = PagesOf(kit, block, 86);
    for (int s : {0, 1}) {
      Expect e{ImagePage(kit, block, 86)};
      EvenFields(e, s, block, 235);
      const std::vector<u32> tail = s == 1 ? std::vector<u32>{126} : std::vector<u32>{122, 124, 126};
      e.Field(2256, (u32)tail.size());
      for (u32 m = 0; m < tail.size(); ++m) e.Field(2260 + 4 * m, tail[m]);
      for (u32 i = 0; i < 8; ++i) e.Code(i);
      // Zero sectors: the routine's own vector.
      for (u32 i : {1, 5, 7}) EXPECT_EQ(e.CodeOf(i), Bytes(13, 0));
      EXPECT_EQ(got.page[s], e.page) << block << "/" << s << ": " << FirstDiff(got.page[s], e.page);
    }
    EXPECT_EQ(Bytes(got.page[0].begin() + 1208, got.page[0].begin() + 1212), (Bytes{0xFF, 0xFF, 0, 0}));
  }
  // P = 236 on: the image.
  const SocketPages after = PagesOf(kit, 8, 88);
  EXPECT_EQ(after.mode, BadBlockMgr::DATA_MODE_SINGLE);
  EXPECT_EQ(after.page[0], ImagePage(kit, 8, 88));
  // Below 236 in block T + 6 the tail is not written.
  const SocketPages before = PagesOf(kit, 8, 84);
  const Bytes image84 = ImagePage(kit, 8, 84);
  EXPECT_EQ(Bytes(before.page[0].begin() + 2256, before.page[0].begin() + 2260),
            Bytes(image84.begin() + 2256, image84.begin() + 2260));
}

// Maps and counts, worked out by hand on the default settings of a 4096-block device.
TEST(SpwtKit, Maps) {
  struct Case {
    const char* name;
    std::vector<u32> bad;                    // socket 2
    std::vector<std::pair<u32, u32>> map;    // logical, physical on socket 2
    u32 bad_count, extra;
  } cases[] = {
      {"no bad blocks", {}, {{0, 0}, {63, 63}, {64, 64}, {3887, 3887}}, 0, 104},
      {"bad 101", {101}, {{99, 99}, {100, 102}, {101, 103}, {3000, 3002}, {3887, 3889}}, 2, 103},
      {"bad 100 and 101", {100, 101}, {{100, 102}, {101, 103}}, 2, 103},
      {"bad 100 and 102", {100, 102}, {{99, 99}, {100, 104}, {101, 105}, {102, 106}}, 4, 102},
      {"bad 40 below T", {40}, {{39, 39}, {40, 42}, {41, 43}, {62, 64}, {63, 65}, {64, 64}}, 0, 104},
      {"bad pair in the tail", {3900}, {{3887, 3887}}, 2, 103},
      {"odd then even", {101, 102}, {{100, 104}, {101, 105}}, 4, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Spwt(4096, 4));
    kit.Build(0xb7);
    SocketBlocks bad;
    bad[2] = c.bad;
    ASSERT_EQ(kit.PowerUp(bad), 0);
    EXPECT_TRUE(kit.host.fail_reports.empty());
    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 3888u);
    EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 3888u);
    for (const auto& m : c.map) {
      const auto t = kit.Translate(m.first);
      EXPECT_EQ(t[2], m.second) << m.first;
      EXPECT_EQ(t[0], m.first) << m.first;
    }
    BBMgr_Skip_Partition_Table* p = Spt(kit);
    EXPECT_EQ(p->m_dwBadBlocksFromTable[2], c.bad_count);
    EXPECT_EQ(p->m_dwGoodBlocksFromTable[2], 4096 - 64 - c.bad_count);
    EXPECT_EQ(p->m_dwExtraPairs[2], c.extra);
    EXPECT_EQ(p->m_dwExtraPairs[0], 104u);
  }
}

TEST(SpwtKit, SetUp) {
  SchemeKit kit(Spwt(4096, 4));
  kit.Build(0xb7);
  const std::vector<std::string> posts(kit.host.evt_log.end() - 2, kit.host.evt_log.end());
  EXPECT_EQ(posts, (std::vector<std::string>{
                       "Partition 0 nStart Block = 0x0, Length = 0x0, Free Block Num = 0xD0, Data Start block = 0x70\n",
                       "Partition 1 nStart Block = 0x40, Length = 0xec0, Free Block Num = 0xD0, Data Start block = 0x70\n"}));
  ASSERT_EQ(kit.host.block_enable_sets.size(), 64u);
  for (u32 b = 0; b < 64; ++b) {
    EXPECT_EQ(kit.host.block_enable_sets[b].kind, 1u);
    EXPECT_EQ(kit.host.block_enable_sets[b].block, b);
    EXPECT_FALSE(kit.host.block_enable_sets[b].on);
  }
  EXPECT_EQ(kit.host.block_enable_updates, 1u);
  // Counts start afresh at every power-up.
  SocketBlocks bad;
  bad[0] = {101};
  kit.PowerUp(bad);
  kit.PowerUp(bad);
  EXPECT_EQ(Spt(kit)->m_dwBadBlocksFromTable[0], 2u);
  EXPECT_EQ(Spt(kit)->m_dwGoodBlocksFromTable[0], 4030u);
  kit.debug.Clear();
  kit.Destroy();
  EXPECT_EQ(kit.debug.Text(), "BBMgr_Skip_Partition_Table: dtor\nBadBlockMgr: dtor\n");
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  EXPECT_TRUE(kit.host.misuse.empty());
}

// Program, verify and blank check: blocks below T are not programmed, the eight
// table blocks are per socket, the rest is the image on the socket's pairs.
TEST(SpwtKit, WalkLayout) {
  SchemeKit kit(Spwt(128, 8));
  kit.params.img_blocks = 40;
  Settings(kit, 4, 100, 20, 8);
  kit.Build(0xb7);
  SocketBlocks bad;
  bad[3] = {9, 30};
  kit.PowerUp(bad);
  for (KitOp op : {KitOp::Program, KitOp::Verify, KitOp::BlankCheck}) {
    const KitLayout l = kit.Walk(op);
    ASSERT_EQ(l.blocks, 40u);
    for (u32 b = 0; b < 40; ++b) {
      if (b < 4) {
        ASSERT_FALSE(l.Walked(b)) << b;
        continue;
      }
      const bool table = b < 12;
      for (u32 p = 0; p < 8; ++p) {
        ASSERT_EQ(l.mode[b * 8 + p], table ? 1 : 0) << b << "/" << p;
        for (int s = 0; s < 4; ++s) {
          if (table) {
            ASSERT_FALSE(l.Page(s, b, p).FromImage());
            const Bytes& own = l.Page(s, b, p).own;
            const std::vector<u32>& sb = bad[s];
            const u32 pn = (b - 4) / 2 * 4 + p / 2;
            auto model = [&](u32 x) { return PairModel(sb, 4, 128, x) & 0xFFFF; };
            const u32 data_at = p % 2 ? 16 : 1208;
            for (u32 m = 0; m < 8; ++m) ASSERT_EQ(Field(own, data_at + 4 * m), model(20 + 16 * pn + 2 * m)) << b << "/" << p;
            if (p % 2) continue;
            for (u32 m = 0; m < 24; ++m) ASSERT_EQ(Field(own, 12 + 4 * m), model(64 + 2 * m));
            EXPECT_EQ(Field(own, 1804), model(b & ~1u));
            EXPECT_EQ(Field(own, 3284), s == 3 ? 120u : 124u);
            EXPECT_EQ(Field(own, 3288), s == 3 ? 4u : 0u);
          } else {
            ASSERT_EQ(l.Page(s, b, p).image_offset, (s64)((b * 8 + p) * kPage));
          }
        }
      }
    }
    EXPECT_EQ(l.Phys(0, 8), 8u);
    EXPECT_EQ(l.Phys(3, 8), 10u);  // pair 8/9 skipped
    EXPECT_EQ(l.Phys(3, 27), 29u);
    EXPECT_EQ(l.Phys(3, 28), 32u);  // and pair 30/31
  }
  // Reads cover the unprogrammed blocks too, as the image has them.
  const KitLayout r = kit.Walk(KitOp::Read);
  EXPECT_EQ(r.Page(0, 0, 0).image_offset, 0);
  EXPECT_EQ(r.Page(0, 5, 0).image_offset, (s64)(5 * 8 * kPage));
}

// Sockets short of pairs and partitions that do not fit: a report per socket, the
// job goes on; translation raises 40 only for a socket still active.
TEST(SpwtKit, Failures) {
  struct Case {
    const char* name;
    u32 t, l, f;
    std::vector<u32> bad1;        // socket 1
    u16 reported;                 // DUT mask of the sockets reported
    bool host_stops;
    int result;
  } cases[] = {
      {"fits", 2, 118, 6, {10, 20, 30, 40}, 0, false, 0},
      {"socket short of pairs", 2, 118, 6, {10, 20, 30, 40, 50}, 0x2, false, 0},
      {"partition into the free tail", 2, 124, 6, {}, 0xF, false, 0},
      {"partition past the device", 2, 3776, 6, {}, 0xF, false, 0},
      {"answer not used", 2, 118, 6, {10, 20, 30, 40, 50}, 0x2, true, 0},
      {"base judgement stops first", 2, 118, 6, {0}, 0x2, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Spwt(128, 4));
    kit.host.mem_fill = 0;  // host memory that looks like a map of zeros
    Settings(kit, c.t, c.l, 4, c.f);
    kit.Build(0xb7);
    kit.host.report_false_always = c.host_stops;
    SocketBlocks bad;
    bad[1] = c.bad1;
    EXPECT_EQ(kit.PowerUp(bad), c.result);
    u16 reported = 0;
    for (const auto& r : kit.host.fail_reports) {
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
      EXPECT_EQ(r.address, 0u);
      EXPECT_EQ(r.value, 1u);
      reported |= (u16)r.mask;
    }
    EXPECT_EQ(reported, c.reported);
    if (c.result) {
      // No map was built: every block reads unmapped.
      EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(100); }), 40u);
      continue;
    }
    const u32 end = c.t + c.l - 1;
    for (int s = 0; s < 4; ++s) {
      const std::string line = "Not enough blocks in partition 1 on DUT" + std::to_string(4 - s) + " \n";
      const bool failed = c.reported & (1u << s);
      EXPECT_EQ(std::count(kit.host.evt_log.begin(), kit.host.evt_log.end(), line), failed ? 1 : 0) << s;
      if (failed) {
        EXPECT_EQ(Spt(kit)->m_dwExtraPairs[s], 0u);
      }
    }
    if (c.reported) {
      EXPECT_TRUE(kit.debug.Contains("m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] = " + std::to_string(c.t + c.l) + "\n"));
      EXPECT_TRUE(kit.debug.Contains("endBlock = " + std::to_string(end) + ", m_dev_blocks = 128, map = "));
    }
    if (c.reported == 0x2) {
      // Socket 1's map runs past the device; the socket has left the job.
      EXPECT_EQ(kit.ActiveDuts(), 0xD);
      const auto t = kit.Translate(119);
      EXPECT_EQ(t[1], 129u);
      EXPECT_EQ(t[0], 119u);
      kit.SetActiveDuts(0xF);
      EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(119); }), 40u);
      EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Skip_Partition_Table");
      EXPECT_EQ(kit.Translate(100)[1], 110u);
    }
  }
}

TEST(SpwtKit, Refusals) {
  struct Case {
    const char* name;
    BadBlockMgr::BB_SCHEME_PARAMS geometry;
    u32 t, f;
    bool no_memory;
    const char* message;  // null: accepted
  } cases[] = {
      {"this module's device", SchemeKit::DeviceGeometry(), 64, 208, false,
       "Page layout not supported: 4096 main bytes and 16 spare bytes per sector needed"},
      {"spare area too small", Geometry(128, 4, 4096, 64, 8, 20), 2, 6, false,
       "Page layout not supported: 4096 main bytes and 16 spare bytes per sector needed"},
      {"16-bit 4096-byte page", Geometry(128, 4, 2048, 64, 16, 20), 2, 6, false, nullptr},
      {"T at the device end", Spwt(128, 4), 128, 6, false, nullptr},
      {"T beyond the device", Spwt(128, 4), 129, 6, false,
       "the value of 'SPWT:Table Partition Start Block' is over range!"},
      {"F the whole device", Spwt(128, 4), 2, 128, false, nullptr},
      {"F beyond the device", Spwt(128, 4), 2, 129, false, "the value of 'SPWT:Free Block Numer' is over range!"},
      {"F 512", Spwt(4096, 4), 64, 512, false, nullptr},
      {"F 513", Spwt(4096, 4), 64, 513, false, "the value of 'SPWT:Free Block Numer' is over range!"},
      {"host memory refused", Spwt(128, 4), 2, 6, true, "Allocation of partition table buffers failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(c.geometry);
    Settings(kit, c.t, 100, 4, c.f);
    if (c.no_memory) kit.host.MemExhaustAfter(6);
    std::string msg;
    const u32 code = SchemeKit::RaiseCode([&] { kit.Build(0xb7); }, &msg);
    if (!c.message) {
      EXPECT_EQ(code, 0u);
      EXPECT_EQ(kit.PowerUp(), 0);
      kit.Destroy();
      EXPECT_EQ(kit.host.LiveAllocations(), 0u);
      continue;
    }
    EXPECT_EQ(code, 553u);
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Skip_Partition_Table");
    EXPECT_TRUE(kit.host.block_enable_sets.empty());
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
    EXPECT_TRUE(kit.host.misuse.empty());
  }
}

// F = 512: the tail list of 256 entries ends right where the counts begin.
TEST(SpwtKit, TailListFillsUpToTheCounts) {
  SchemeKit kit(Spwt(1024, 128));
  kit.params.img_blocks = 10;
  Settings(kit, 2, 100, 4, 512);
  kit.Build(0xb7);
  ASSERT_EQ(kit.PowerUp(), 0);
  EXPECT_EQ(Spt(kit)->m_dwExtraPairs[0], 256u);
  const Bytes page = PagesOf(kit, 9, 86).page[0];
  EXPECT_EQ(Field(page, 2256), 256u);
  for (u32 m = 0; m < 256; ++m) ASSERT_EQ(Field(page, 2260 + 4 * m), 512 + 2 * m) << m;
  EXPECT_EQ(Field(page, 3284), 1022u);
  EXPECT_EQ(Field(page, 3288), 0u);
}

// An odd block count from T to the device end: the tail's last pair has one block.
TEST(SpwtKit, OddTail) {
  SchemeKit kit(Spwt(127, 4));
  Settings(kit, 2, 100, 4, 6);
  kit.Build(0xb7);
  ASSERT_EQ(kit.PowerUp(), 0);
  BBMgr_Skip_Partition_Table* p = Spt(kit);
  EXPECT_EQ(p->m_dwBlockMap[0][126], 126u);
  EXPECT_EQ(p->m_dwExtraPairs[0], 2u);  // (122, 123), (124, 125); (126, 127) reaches the end
  EXPECT_TRUE(kit.host.misuse.empty());
}
