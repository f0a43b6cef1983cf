// "Skip with DPS": plain skip, the image's last four blocks on the topmost good
// blocks, their DPS page patched per socket with new sector codes.
#include <gtest/gtest.h>

#include "BBMgr_Skip_DPS.h"
#include "Hamming.h"
#include "StructKit.h"

namespace {

// Page offsets of the structure's fields.
const u32 kStart = 52, kCount = 68;
u32 EntryAt(u32 j) { return j <= 8 ? 104 + 48 * j : 120 + 48 * j; }

// This module's page (1024 + 32 words), two pages per block to keep images small.
BadBlockMgr::BB_SCHEME_PARAMS Dps16() { return Geometry(1024, 2, 1024, 32, 16, 20); }

// A DPS page of zeros carrying a start block and 16 entries.
Bytes DpsPage(u32 start, const std::vector<u32>& w) {
  Bytes b(2112, 0);
  PutLE(b, kStart, start);
  PutLE(b, kCount, 0x12345678);
  for (u32 j = 0; j < 16; ++j) PutLE(b, EntryAt(j), w[j]);
  return b;
}

// Sector k's code from the byte-wise routine: a route independent of the scheme's words.
void PutCodes(Bytes& b) {
  for (u32 k = 0; k < 4; ++k) {
    const u32 code = (u32)make_ecc_512byte(b.data() + 528 * k);
    b[528 * k + 518] = (u8)code;
    b[528 * k + 519] = (u8)(code >> 8);
    b[528 * k + 520] = (u8)(code >> 16);
  }
}

std::vector<u32> Entries(u32 w0, u32 w1, u32 w2, u32 w3, u32 w15) {
  std::vector<u32> w = {w0, w1, w2, w3};
  for (u32 j = 4; j < 15; ++j) w.push_back(100 + j);
  w.push_back(w15);
  return w;
}

// Image of `blocks` blocks: a pattern, with `dps` as page 0 of each of the last four.
void MakeDpsImage(SchemeKit& kit, const Bytes& dps) {
  kit.MakeImage();
  const u32 n = kit.scheme->NumBlocksProgGet();
  for (u32 b = n - 4; b < n; ++b)
    std::copy(dps.begin(), dps.end(), kit.host.image.begin() + (long)(b * 2 * 2112));
}

}  // namespace

// Three sockets, three layouts: no bad blocks, bad block 8 (the run of three), and
// bad blocks 3, 8, 11 and 1021 (start block past three, entry 15 lowered, the
// DPS blocks below 1021).
TEST(DpsPage, Golden) {
  SchemeKit kit(Dps16());
  kit.params.img_blocks = 10;
  kit.Build(0x54);
  EXPECT_EQ(kit.host.evt_log.back(), "Bad blocking scheme = Skip with DPS");
  SocketBlocks bad;
  bad[1] = {8};
  bad[2] = {3, 8, 11, 1021};
  ASSERT_EQ(kit.PowerUp(bad), 0);
  const Bytes dps = DpsPage(10, Entries(5, 9, 20, 3, 1021));
  MakeDpsImage(kit, dps);

  Bytes want0 = dps, want1 = DpsPage(11, Entries(5, 10, 21, 3, 1021)), want2 = DpsPage(13, Entries(6, 12, 23, 3, 1020));
  PutLE(want0, kCount, 0);
  PutLE(want1, kCount, 1);
  PutLE(want2, kCount, 4);
  for (Bytes* w : {&want0, &want1, &want2}) PutCodes(*w);
  // Sectors 2 and 3 hold zeros only: the routine's own vector.
  for (u32 k = 2; k < 4; ++k) EXPECT_EQ(Bytes(want0.begin() + 528 * k + 518, want0.begin() + 528 * k + 521), Bytes(3, 0xFF));
  EXPECT_NE(Bytes(want0.begin() + 518, want0.begin() + 521), Bytes(3, 0xFF));

  for (u32 b = 6; b < 10; ++b) {
    const SocketPages got = PagesOf(kit, b, 0);
    ASSERT_EQ(got.mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_EQ(got.page[0], want0) << FirstDiff(got.page[0], want0);
    EXPECT_EQ(got.page[3], want0) << FirstDiff(got.page[3], want0);
    EXPECT_EQ(got.page[1], want1) << FirstDiff(got.page[1], want1);
    EXPECT_EQ(got.page[2], want2) << FirstDiff(got.page[2], want2);
  }
  // The image keeps its own bytes.
  EXPECT_EQ(ImagePage(kit, 6, 0), dps);
  const auto t = kit.Translate(6);
  EXPECT_EQ(t[2], 1019u);
  EXPECT_EQ(kit.Translate(7)[2], 1020u);
  EXPECT_EQ(kit.Translate(8)[2], 1022u);
  EXPECT_EQ(kit.Translate(9)[2], 1023u);
}

// The leading increasing run: its entries move forward, entry 14 never changes,
// entry 15 moves backward.
TEST(DpsPage, EntryRuns) {
  std::vector<u32> rising;
  for (u32 j = 0; j < 16; ++j) rising.push_back(10 * (j + 1));
  struct Case {
    const char* name;
    std::vector<u32> bad;
    std::vector<u32> in, out;
  } cases[] = {
      {"run of three", {8}, Entries(5, 9, 20, 3, 500), Entries(5, 10, 21, 3, 500)},
      {"equal neighbours end the run", {1}, Entries(5, 5, 20, 30, 500), Entries(6, 5, 20, 30, 500)},
      {"run of fourteen",
       {1, 200},
       rising,
       {11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 111, 121, 131, 141, 150, 159}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Dps16());
    kit.params.img_blocks = 10;
    kit.Build(0x54);
    SocketBlocks bad;
    bad[0] = c.bad;
    kit.PowerUp(bad);
    MakeDpsImage(kit, DpsPage(0, c.in));
    const Bytes got = PagesOf(kit, 9, 0).page[0];
    for (u32 j = 0; j < 16; ++j) EXPECT_EQ(GetLE(got, EntryAt(j)), c.out[j]) << "entry " << j;
  }
}

TEST(DpsKit, Translation) {
  struct Case {
    const char* name;
    u32 img;
    std::vector<u32> bad;  // socket 1
    std::vector<std::pair<u32, u32>> map;  // logical, physical on socket 1
  } cases[] = {
      {"no bad blocks", 1010, {}, {{999, 999}, {1000, 1020}, {1001, 1021}, {1002, 1022}, {1003, 1023}}},
      {"bad at the top", 1010, {1020, 1023}, {{999, 999}, {1000, 1018}, {1001, 1019}, {1002, 1021}, {1003, 1022}}},
      {"small image", 10, {2}, {{1, 1}, {2, 3}, {5, 6}, {6, 1020}, {7, 1021}, {8, 1022}, {9, 1023}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Dps16());
    kit.params.img_blocks = c.img;
    kit.Build(0x54);
    SocketBlocks bad;
    bad[1] = c.bad;
    kit.PowerUp(bad);
    for (const auto& m : c.map) {
      const auto t = kit.Translate(m.first);
      EXPECT_EQ(t[1], m.second) << m.first;
      EXPECT_EQ(t[0], m.first < kit.scheme->NumBlocksProgGet() - 4 ? m.first : 1024 - (kit.scheme->NumBlocksProgGet() - m.first));
    }
  }
}

// Program, verify and blank check give the patched page 0 of the DPS blocks only;
// reads stop before the DPS blocks.
TEST(DpsKit, WalkLayout) {
  SchemeKit kit(Dps16());
  kit.params.img_blocks = 1010;
  kit.Build(0x54);
  SocketBlocks bad;
  bad[0] = {7, 1022};
  kit.PowerUp(bad);
  MakeDpsImage(kit, DpsPage(10, Entries(5, 9, 20, 3, 1021)));
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1004u);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 1000u);
  for (KitOp op : {KitOp::Program, KitOp::Verify, KitOp::BlankCheck}) {
    const KitLayout l = kit.Walk(op);
    ASSERT_EQ(l.blocks, 1004u);
    for (u32 b = 0; b < l.blocks; ++b)
      for (u32 p = 0; p < 2; ++p) {
        const bool dps = b >= 1000 && p == 0;
        ASSERT_EQ(l.mode[b * 2 + p], dps ? 1 : 0) << b << "/" << p;
        for (int s = 0; s < 4; ++s) {
          const KitPage& page = l.Page(s, b, p);
          if (!dps) {
            ASSERT_EQ(page.image_offset, (s64)((b * 2 + p) * 2112)) << b;
            continue;
          }
          ASSERT_FALSE(page.FromImage());
          EXPECT_EQ(GetLE(page.own, kCount), s == 0 ? 2u : 0u);
          EXPECT_EQ(GetLE(page.own, kStart), s == 0 ? 11u : 10u);
        }
      }
    EXPECT_EQ(l.Phys(0, 6), 6u);
    EXPECT_EQ(l.Phys(0, 7), 8u);
    EXPECT_EQ(l.Phys(0, 1003), 1023u);
    EXPECT_EQ(l.Phys(0, 1002), 1021u);
    EXPECT_EQ(l.Phys(1, 1002), 1022u);
  }
  const KitLayout r = kit.Walk(KitOp::Read);
  EXPECT_EQ(r.blocks, 1000u);
  EXPECT_EQ(r.Page(0, 999, 0).image_offset, (s64)(999 * 2 * 2112));
}

TEST(DpsKit, MarkTable) {
  struct Case {
    u8 bus;
    u32 main_words, spare_words;
    std::vector<std::pair<u32, u16>> codes;
  } cases[] = {
      {8, 2048, 64, {{0, 3}, {53, 3}, {54, 15}}},
      {16, 1024, 32, {{0, 1}, {1, 15}}},
  };
  for (const Case& c : cases) {
    SchemeKit kit(Geometry(1024, 2, c.main_words, c.spare_words, c.bus, 20));
    kit.params.img_blocks = 10;
    kit.Build(0x54);
    ASSERT_TRUE(kit.scheme->HasSpecialBBmark());
    std::vector<u16> want(56, 0);
    for (const auto& e : c.codes) want[e.first] = e.second;
    const u16* t = kit.scheme->GetSpecialBBmark();
    EXPECT_EQ(std::vector<u16>(t, t + 56), want) << (int)c.bus;
  }
}

TEST(DpsKit, Refusals) {
  struct Case {
    const char* name;
    BadBlockMgr::BB_SCHEME_PARAMS geometry;
    u32 img;
    int memory_grants;  // -1: no limit
    const char* message;
  } cases[] = {
      {"32-bit bus", Geometry(1024, 2, 264, 264, 32, 20), 10, -1, "device data width specified niether 16 nor 8!?"},
      {"4096-byte page", Geometry(1024, 2, 2048, 64, 16, 20), 10, -1, "DPS blocks need pages of 2112 bytes"},
      {"512-byte page", Geometry(1024, 2, 512, 16, 8, 20), 10, -1, "DPS blocks need pages of 2112 bytes"},
      {"three blocks", Dps16(), 3, -1, "Too few blocks for the 4 DPS blocks"},
      {"device smaller than the allowance plus four", Geometry(23, 2, 1024, 32, 16, 20), 10, -1,
       "Too few blocks for the 4 DPS blocks"},
      {"no memory for the table", Dps16(), 10, 0, "Allocation of DPS Failed."},
      {"no memory for a page", Dps16(), 10, 3, "Allocation of DPS Failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(c.geometry);
    kit.params.img_blocks = c.img;
    if (c.memory_grants >= 0) kit.host.MemExhaustAfter((u32)c.memory_grants);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x54); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Skip_DPS");
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
    EXPECT_TRUE(kit.host.misuse.empty());
  }
  // Four blocks are enough: all of them DPS blocks, nothing to read.
  SchemeKit kit(Dps16());
  kit.params.img_blocks = 4;
  kit.Build(0x54);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 0u);
  kit.PowerUp();
  EXPECT_EQ(kit.Translate(0)[0], 1020u);
}

// Ordinary blocks skip from the first block given; the DPS blocks ignore it.
TEST(DpsKit, ThreeArgumentForm) {
  SchemeKit kit(Dps16());
  kit.params.img_blocks = 200;
  kit.Build(0x54);
  SocketBlocks bad;
  bad[0] = {3, 4, 120};
  kit.PowerUp(bad);
  BBMgr_Skip_DPS* d = kit.As<BBMgr_Skip_DPS>();
  struct Case {
    u32 block, first, phys;
  } cases[] = {{3, 0, 5}, {3, 100, 3}, {120, 100, 121}, {119, 0, 122}, {196, 100, 1020}, {199, 0, 1023}};
  for (const Case& c : cases) {
    u32 t[4];
    d->BlockNumTranslate(c.block, t, c.first);
    EXPECT_EQ(t[0], c.phys) << c.block << " from " << c.first;
  }
  EXPECT_EQ(kit.Translate(119)[0], 122u);
}

TEST(DpsKit, DestructorReleasesHostMemory) {
  SchemeKit kit(Dps16());
  kit.params.img_blocks = 10;
  kit.Build(0x54);
  EXPECT_EQ(kit.host.LiveAllocations(), 5u);
  kit.debug.Clear();
  kit.Destroy();
  EXPECT_EQ(kit.debug.Text(), "BBMgr_Skip_DPS: dtor\nBadBlockMgr: dtor\n");
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  EXPECT_TRUE(kit.host.misuse.empty());
}
