// "Skip PalmOne": plain skip plus the bad-block list page in page 15 of block 0.
#include <gtest/gtest.h>

#include <set>

#include "BBMgr_Skip_PalmOne.h"
#include "StructKit.h"

namespace {

const u8 kStart[] = {0xCE, 0xFA, 0xAD, 0xBA};
const u8 kEnd[] = {0xAF, 0xDE, 0xFE, 0xCA};

// The list page as the target reads it, built from its definition.
Bytes ListPage(u32 page_bytes, u32 m, u32 crc_at, const std::vector<u32>& entries) {
  Bytes b(page_bytes, 0xFF);
  std::copy(kStart, kStart + 4, b.begin());
  PutLE(b, 4, (u32)entries.size());
  for (size_t i = 0; i < entries.size(); ++i) PutLE(b, 8 + 4 * (u32)i, entries[i] & 0xFFFF);
  std::copy(kEnd, kEnd + 4, b.begin() + 8 + 4 * entries.size());
  PutLE(b, crc_at, RefListCrc(b.data(), m));
  return b;
}

u32 NthGood(const std::vector<u32>& bad, u32 logical) {
  std::set<u32> s(bad.begin(), bad.end());
  for (u32 p = 0, good = 0;; ++p)
    if (!s.count(p) && good++ == logical) return p;
}

std::vector<std::string> Judgements(const SimHost& host) {
  std::vector<std::string> out;
  for (const std::string& l : host.evt_log)
    if (l.find("bad blocks=") == std::string::npos && l.find("Bad blocking scheme") == std::string::npos)
      out.push_back(l);
  return out;
}

// Small device with a page 15: 64 blocks of 16 pages, 64 + 8 words, M = 64.
BadBlockMgr::BB_SCHEME_PARAMS Small() { return Geometry(64, 16, 64, 8, 16, 6); }

}  // namespace

TEST(PalmOneReference, CrcReferenceMatchesTheRoutine) {
  const u8 text[] = "123456789";
  EXPECT_EQ(RefListCrc(text, 9), 0x74527081u);
  Bytes d(300);
  for (size_t i = 0; i < d.size(); ++i) d[i] = (u8)(i * 37 + 11);
  EXPECT_EQ(BBMgr_Skip_PalmOne::calc_crc(d.data(), 300), RefListCrc(d.data(), 300));
}

// This module's 16-bit device: M = 1024 (the word count taken as bytes), the CRC at 1024.
TEST(PalmOneListPage, GoldenSixteenBitDevice) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.params.img_blocks = 2;
  kit.Build(0x27);
  EXPECT_EQ(kit.host.evt_log.back(), "Bad blocking scheme = Skip PalmOne");
  EXPECT_EQ(kit.mark_offset, 0u);
  EXPECT_EQ(kit.scheme->m_bb_mark_offset, 5u);
  SocketBlocks bad;
  bad[3] = {2, 900};
  ASSERT_EQ(kit.PowerUp(bad), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());

  const SocketPages got = PagesOf(kit, 0, 15);
  ASSERT_EQ(got.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  Bytes want3(2112, 0xFF);
  const u8 head3[] = {0xCE, 0xFA, 0xAD, 0xBA, 2, 0, 0, 0, 2, 0, 0, 0, 0x84, 3, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA};
  std::copy(head3, head3 + sizeof head3, want3.begin());
  PutLE(want3, 1024, RefListCrc(want3.data(), 1024));
  Bytes want0(2112, 0xFF);
  const u8 head0[] = {0xCE, 0xFA, 0xAD, 0xBA, 0, 0, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA};
  std::copy(head0, head0 + sizeof head0, want0.begin());
  PutLE(want0, 1024, RefListCrc(want0.data(), 1024));
  EXPECT_EQ(got.page[3], want3) << FirstDiff(got.page[3], want3);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(got.page[s], want0) << s << ": " << FirstDiff(got.page[s], want0);

  const auto t = kit.Translate(2);
  EXPECT_EQ(t[3], 3u);
  EXPECT_EQ(t[0], 2u);
  EXPECT_EQ(kit.Translate(899)[3], 901u);
}

// 8-bit bus, 2048 main bytes: the CRC goes to spare bytes 1 to 4 past the mark byte;
// block numbers above 65535 keep their low 16 bits.
TEST(PalmOneListPage, GoldenEightBitLargeDevice) {
  SchemeKit kit(Geometry(70000, 64, 2048, 64, 8, 20));
  kit.params.img_blocks = 1;
  kit.Build(0x27);
  EXPECT_EQ(kit.scheme->m_bb_mark_offset, 0u);
  SocketBlocks bad;
  bad[1] = {3, 65537, 69999};
  ASSERT_EQ(kit.PowerUp(bad), 0);
  const SocketPages got = PagesOf(kit, 0, 15);
  Bytes want(2112, 0xFF);
  const u8 head[] = {0xCE, 0xFA, 0xAD, 0xBA, 3, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0x6F, 0x11, 0, 0, 0xAF, 0xDE, 0xFE, 0xCA};
  std::copy(head, head + sizeof head, want.begin());
  PutLE(want, 2049, RefListCrc(want.data(), 2048));
  EXPECT_EQ(want[2048], 0xFF);
  EXPECT_EQ(got.page[1], want) << FirstDiff(got.page[1], want);
  EXPECT_EQ(got.page[0], ListPage(2112, 2048, 2049, {}));
}

// The whole layout: skip per socket, the list page only at block 0 page 15.
TEST(PalmOneKit, WalkLayout) {
  SchemeKit kit(Small());
  kit.Build(0x27);
  SocketBlocks bad;
  bad[3] = {2, 40};
  bad[1] = {5};
  ASSERT_EQ(kit.PowerUp(bad), 0);
  for (KitOp op : {KitOp::Program, KitOp::Verify, KitOp::BlankCheck}) {
    const KitLayout l = kit.Walk(op);
    ASSERT_EQ(l.count, 58u);
    for (int s = 0; s < 4; ++s) {
      for (u32 b = 0; b < l.blocks; ++b) {
        ASSERT_EQ(l.Phys(s, b), NthGood(bad[s], b)) << s << "/" << b;
        for (u32 p = 0; p < 16; ++p) {
          const KitPage& page = l.Page(s, b, p);
          if (b == 0 && p == 15) {
            EXPECT_EQ(l.mode[15], BadBlockMgr::DATA_MODE_PER_SOCKET);
            EXPECT_EQ(page.own, ListPage(144, 64, 64, bad[s])) << s;
            continue;
          }
          ASSERT_EQ(page.image_offset, (s64)((b * 16 + p) * 144)) << s << "/" << b << "/" << p;
        }
      }
    }
  }
  // Reads store the list page where the image has it.
  const KitLayout r = kit.Walk(KitOp::Read);
  EXPECT_EQ(r.Page(0, 0, 15).image_offset, (s64)(15 * 144));
}

TEST(PalmOneKit, Counts) {
  struct Case {
    u32 img, max, count;
  } cases[] = {{64, 6, 58}, {30, 6, 30}, {64, 0, 64}};
  for (const Case& c : cases) {
    SchemeKit kit(Small());
    kit.params.img_blocks = c.img;
    kit.params.max_bad_blocks = c.max;
    kit.Build(0x27);
    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), c.count);
    EXPECT_EQ(kit.scheme->NumBlocksReadGet(), c.count);
  }
}

// Judgements of the list: early bad blocks, list room, the base limits.
TEST(PalmOneKit, Failures) {
  struct Case {
    const char* name;
    BadBlockMgr::BB_SCHEME_PARAMS geometry;
    int socket;
    std::vector<u32> bad;
    std::vector<std::string> lines;
    u32 reports;     // reports, all for the socket with operation READ
    u32 page_count;  // N on the socket's list page
  } cases[] = {
      {"two early", Small(), 0, {1, 2}, {}, 0, 2},
      {"three early", Small(), 1, {1, 2, 3}, {"Too many early bad blocks on Skt1"}, 1, 3},
      {"block 0 first",
       Small(),
       2,
       {0, 1, 2, 3},
       {"Block 0 is bad on Skt2", "Too many early bad blocks on Skt2", "Too many early bad blocks on Skt2"},
       3,
       4},
      {"over the base limit", Small(), 0, {10, 11, 12, 13, 14, 15, 16}, {"To many bad blocks on Skt4, need:8 blocks"},
       1, 6},
      // M = 64: 13 entries fit under the CRC.
      {"page room", Geometry(64, 16, 64, 8, 16, 20), 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
       {"Too many bad blocks for the list page on Skt0"}, 1, 13},
      {"page room exactly", Geometry(64, 16, 64, 8, 16, 20), 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22},
       {}, 0, 13},
      // 20 blocks: the list buffer holds 10.
      {"list room", Geometry(20, 16, 1024, 32, 16, 12), 3, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       {"Too many bad blocks for the list page on Skt3"}, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(c.geometry);
    kit.params.img_blocks = 2;
    kit.Build(0x27);
    SocketBlocks bad;
    bad[c.socket] = c.bad;
    EXPECT_EQ(kit.PowerUp(bad), 0);
    EXPECT_EQ(Judgements(kit.host), c.lines);
    ASSERT_EQ(kit.host.fail_reports.size(), c.reports);
    for (const auto& r : kit.host.fail_reports) {
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
      EXPECT_EQ(r.mask, 1u << c.socket);
      EXPECT_EQ(r.address, 0u);
      EXPECT_EQ(r.value, 1u);
    }
    const SocketPages got = PagesOf(kit, 0, 15);
    const u32 m = c.geometry.page_main_words;
    const std::vector<u32> listed(c.bad.begin(), c.bad.begin() + c.page_count);
    EXPECT_EQ(got.page[c.socket], ListPage(kit.PageBytes(), m, m, listed));
  }
}

// Each power-up lists that power-up's blocks; nothing of an earlier list stays.
TEST(PalmOneKit, ListFollowsEachPowerUp) {
  SchemeKit kit(Small());
  kit.Build(0x27);
  SocketBlocks bad;
  bad[0] = {5, 7, 9};
  kit.PowerUp(bad);
  EXPECT_EQ(PagesOf(kit, 0, 15).page[0], ListPage(144, 64, 64, {5, 7, 9}));
  bad[0] = {11};
  kit.PowerUp(bad);
  EXPECT_EQ(PagesOf(kit, 0, 15).page[0], ListPage(144, 64, 64, {11}));
  EXPECT_EQ(PagesOf(kit, 0, 15).page[0], ListPage(144, 64, 64, {11}));
  EXPECT_EQ(kit.Translate(11)[0], 12u);
}

TEST(PalmOneKit, Refusals) {
  struct Case {
    const char* name;
    BadBlockMgr::BB_SCHEME_PARAMS geometry;
    bool no_memory;
    const char* message;
  } cases[] = {
      {"no page 15", Geometry(64, 15, 64, 8, 16, 6), false, "Page geometry cannot hold the bad block list page"},
      {"main area below the frame", Geometry(64, 16, 8, 8, 16, 6), false,
       "Page geometry cannot hold the bad block list page"},
      {"CRC past the page", Geometry(64, 16, 2048, 2, 8, 6), false, "Page geometry cannot hold the bad block list page"},
      {"host memory refused", Small(), true, "Allocation of bad block list buffers failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(c.geometry);
    if (c.no_memory) kit.host.MemExhaustAfter(5);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x27); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Skip_PalmOne");
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
    EXPECT_TRUE(kit.host.misuse.empty());
  }
}

TEST(PalmOneKit, TranslationPastTheDevice) {
  SchemeKit kit(Small());
  kit.Build(0x27);
  SocketBlocks bad;
  bad[2] = {50, 51, 52, 53, 54, 55};
  kit.PowerUp(bad);
  EXPECT_EQ(kit.Translate(57)[2], 63u);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(58); }, &msg), 40u);
  EXPECT_FALSE(kit.host.raises.back().has_message);
  EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Skip_PalmOne");
}

TEST(PalmOneKit, DestructorReleasesHostMemory) {
  SchemeKit kit(Small());
  kit.Build(0x27);
  kit.PowerUp();
  EXPECT_GT(kit.host.LiveAllocations(), 0u);
  kit.debug.Clear();
  kit.Destroy();
  EXPECT_EQ(kit.debug.Text(), "BBMgr_Skip_PalmOne: dtor\nBadBlockMgr: dtor\n");
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  EXPECT_TRUE(kit.host.misuse.empty());
}
