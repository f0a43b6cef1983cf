// FlashFX Pro 3.0 block-map scheme: map pages, reserve replacement and checks.
#include <gtest/gtest.h>

#include "BBMgrDatalight_v3.h"
#include "BBMgrDatalight_v3MVECC.h"
#include "Kit11.h"

using namespace kit11;

namespace {

const u32 kFree = 0xFFFFFFFFu, kBad = 0x7FFFFFFEu, kMap = 0x7FFFFFFFu;

// This module's device: the worked header, byte for byte, both copies.
TEST(FlashFX30, DeviceHeaderGoldenBytes) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  ASSERT_TRUE(kit.Build(0x4c));
  ASSERT_EQ(kit.PowerUp(), 0);
  EXPECT_EQ(kit.scheme->m_blk_bad_max, 24u);
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1002u);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 1000u);
  EXPECT_TRUE(Logged(kit, "Max user data size = 135168000 bytes"));
  // Map blocks selected for programming.
  ASSERT_GE(kit.host.block_enable_sets.size(), 2u);
  EXPECT_EQ(kit.host.block_enable_sets[0].block, 1000u);
  EXPECT_EQ(kit.host.block_enable_sets[1].block, 1001u);
  EXPECT_TRUE(kit.host.block_enable_sets[1].on);
  EXPECT_GE(kit.host.block_enable_updates, 1u);

  for (u32 copy = 0; copy < 2; ++copy) {
    u32 mode = 9;
    std::vector<u8> raw = GeneratedPage(kit, 1000 + copy, 0, 2, &mode);
    EXPECT_EQ(mode, 1u);
    ASSERT_EQ(raw.size(), 2112u);
    // Buffer order: pairs exchanged.
    const std::vector<u8> head = {0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7};
    EXPECT_EQ(std::vector<u8>(raw.begin(), raw.begin() + 8), head);
    std::vector<u8> b = Logical(raw, 16);
    const u8 m = copy ? 0xFF : 0x00;
    const std::vector<u8> want = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0xE8, 0x03, 0x00, 0x80, 0x11,
                                  0x80, m,    m,    0xE8, 0x03, 0x00, 0x80, 0x11, 0x80, 0x00, 0x08, 0xFF, 0xFF,
                                  0x18, 0x80, 0x18, 0x80, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<u8>(b.begin(), b.begin() + 32), want);
    EXPECT_EQ(Le32(b, 32), kMap);
    EXPECT_EQ(Le32(b, 36), kMap);
    for (u32 k = 2; k < 504; ++k) ASSERT_EQ(Le32(b, 32 + 4 * k), kFree) << k;
    for (u32 i = 2048; i < 2112; ++i) ASSERT_EQ(b[i], 0xFF);
  }
  auto t = kit.Translate(1000);
  EXPECT_EQ(t[0], 1022u);
  EXPECT_EQ(kit.Translate(1001)[3], 1023u);
  EXPECT_EQ(kit.Translate(999)[1], 999u);
  const u16* mark = kit.scheme->GetSpecialBBmark();
  ASSERT_TRUE(kit.scheme->HasSpecialBBmark());
  ASSERT_NE(mark, nullptr);
  // Words 0 and 2 each read a low-byte mark on their own.
  const u16 want_mark[7] = {4, 0, 4, 0, 0, 0, 15};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(mark[i], want_mark[i]);
}

// Reserve maps and replacements on a 256-block device (R = 6, map blocks logical 250, 251).
struct MapCase {
  const char* name;
  std::vector<u32> bad;
  std::vector<std::pair<u32, u32>> entries;      // map entry k -> value (others free)
  u32 pair_low;                                  // lower map block
  std::vector<std::pair<u32, u32>> replacements; // logical -> physical
};

TEST(FlashFX30, ReserveMapsAndReplacement) {
  const u32 N = 256;
  const std::vector<MapCase> cases = {
      {"no bad blocks", {}, {{0, kMap}, {1, kMap}}, N - 2, {{10, 10}}},
      {"last block bad", {N - 1}, {{0, kBad}, {1, kMap}, {2, kMap}}, N - 3, {}},
      {"N-1 and N-3 bad, main block 10",
       {10, N - 3, N - 1},
       {{0, kBad}, {1, 10u | 0x80000000u}, {2, kBad}, {3, kMap}, {4, kMap}},
       N - 5,
       {{10, N - 2}, {11, 11}}},
      {"main blocks 10 and 20",
       {10, 20},
       {{0, kMap}, {1, kMap}, {2, 10u | 0x80000000u}, {3, 20u | 0x80000000u}},
       N - 2,
       {{10, N - 3}, {20, N - 4}, {15, 15}}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0x4c));
    ASSERT_EQ(kit.scheme->m_blk_bad_max, 6u);
    ASSERT_EQ(kit.PowerUp({{c.bad, {}, c.bad, {}}}), 0);
    for (int s : {0, 2}) {
      std::vector<u8> b = Logical(GeneratedPage(kit, 250, 0, s), 16);
      for (u32 k = 0; k < 120; ++k) {
        u32 want = kFree;
        for (auto& e : c.entries)
          if (e.first == k) want = e.second;
        ASSERT_EQ(Le32(b, 32 + 4 * k), want) << "entry " << k;
      }
      EXPECT_EQ(kit.Translate(250)[s], c.pair_low);
      EXPECT_EQ(kit.Translate(251)[s], c.pair_low + 1);
      for (auto& r : c.replacements) EXPECT_EQ(kit.Translate(r.first)[s], r.second) << r.first;
    }
    // Socket 1 has no bad blocks.
    EXPECT_EQ(kit.Translate(250)[1], N - 2);
    EXPECT_TRUE(kit.host.fail_reports.empty());
  }
}

// R - 2 bad blocks fit; one more fails the socket, and the socket's exhausted
// reserve does not end the job for the others.
TEST(FlashFX30, ReserveCountCheck) {
  {
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0x4c));
    EXPECT_EQ(kit.PowerUp({{{10, 11, 12, 13}, {}, {}, {}}}), 0);
    EXPECT_TRUE(kit.host.fail_reports.empty());
    EXPECT_EQ(kit.Translate(13)[0], 256u - 6);
  }
  // One more: the socket is reported, then the reserve runs out and the
  // operation ends, also for a socket already reported.
  SchemeKit kit(Mid16());
  ASSERT_TRUE(kit.Build(0x4c));
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp({{{}, {10, 11, 12, 13, 14}, {}, {}}}); }, &msg),
            (u32)EXC_CONFIG);
  EXPECT_EQ(msg, "BlockMapGenerate found too many blocks!\n");
  EXPECT_TRUE(Logged(kit, "Reserved block array too small, need:5 blocks on DUT2 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 0u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 1u);
}

// Bad reserve blocks 254 and 252 leave no free pair among entries 0..4: the socket
// fails in the judgement; a refused report is returned.
TEST(FlashFX30, NoFreeMapPair) {
  for (bool refuse : {false, true}) {
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0x4c));
    kit.host.report_false_always = refuse;
    kit.scheme->NewDevicesNotify();
    for (u32 b : {252u, 254u}) kit.scheme->ReportBadBlock(4, b);  // socket mask
    EXPECT_EQ(kit.scheme->BadBlocksReadNotify(), refuse ? 1 : 0);
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
    EXPECT_TRUE(Logged(kit, "Reserved block array too small, need:2 blocks on DUT3 \n"));
  }
}

// Pages 1.. of the map blocks are 0xFF pages in one-buffer mode; the walk programs
// whole pages there and replacements per socket.
TEST(FlashFX30, WalkOfTheLayout) {
  SchemeKit kit(Mid16());
  ASSERT_TRUE(kit.Build(0x4c));
  ASSERT_EQ(kit.PowerUp({{{30}, {}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  EXPECT_EQ(l.count, 252u);
  EXPECT_EQ(l.Phys(0, 30), 253u);
  EXPECT_EQ(l.Phys(1, 30), 30u);
  EXPECT_EQ(l.Phys(0, 251), 255u);
  EXPECT_TRUE(l.Page(0, 30, 1).FromImage());
  EXPECT_EQ(l.mode[250 * 4 + 0], 1u);
  EXPECT_EQ(l.mode[250 * 4 + 1], 0u);
  std::vector<u8> ff = kit.Bytes(l.Page(3, 251, 2));
  ASSERT_EQ(ff.size(), 528u);
  for (u8 v : ff) ASSERT_EQ(v, 0xFF);
  EXPECT_EQ(l.Page(0, 251, 0).words, 264u);
}

// Header fields that follow the geometry: bus order, page-size field, block-size code.
TEST(FlashFX30, GeometryFields) {
  struct G {
    BadBlockMgr::BB_SCHEME_PARAMS p;
    u16 page_field, code;
  };
  const std::vector<G> cases = {
      {Geometry(256, 4, 512, 16, 8), 0x0200, 2048},       // 8-bit, 2 KiB blocks: byte count
      {Geometry(256, 64, 2048, 64, 16), 0x0800, 18},      // 4 KiB pages: 2048 written
      {Geometry(256, 64, 256, 8, 16), 0x0200, 15},        // 32 KiB blocks
  };
  for (const G& g : cases) {
    SchemeKit kit(g.p);
    ASSERT_TRUE(kit.Build(0x4c));
    ASSERT_EQ(kit.PowerUp(), 0);
    const u32 e = kit.scheme->NumBlocksReadGet();
    std::vector<u8> raw = GeneratedPage(kit, e, 0, 0);
    std::vector<u8> b = Logical(raw, g.p.bus_width);
    EXPECT_EQ(Le16(b, 22), g.page_field);
    EXPECT_EQ(Le16(b, 12) & 0x7FFF, g.code);
    if (g.p.bus_width == 8) {
      EXPECT_EQ(raw[0], 0xDB);
      EXPECT_EQ(raw[1], 0xC0);
      EXPECT_FALSE(kit.scheme->HasSpecialBBmark());
      EXPECT_EQ(kit.scheme->GetSpecialBBmark(), nullptr);
    }
  }
}

TEST(FlashFX30, OddParityFields) {
  u32 v = 1000;
  SchemeKit kit(Mid16());
  ASSERT_TRUE(kit.Build(0x4c));
  auto* s = kit.As<BBMgrDatalight_v3>();
  s->InsertParityBit(v, 1, 31);
  EXPECT_EQ(v, 0x800003E8u);
  u16 w = 0x8003;  // parity bit cleared first: 3 has two ones -> set
  s->InsertParityBit(w, 1, 15);
  EXPECT_EQ(w, 0x8003);
  u16 x = 7;
  s->InsertParityBit(x, 1, 15);
  EXPECT_EQ(x, 7);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->InsertParityBit(x, 1, 16); }, &msg), 553u);
  EXPECT_EQ(msg, "parity bit location invalid");
}

TEST(FlashFX30, ConfigurationErrors) {
  {
    // 8192 blocks of 512-byte pages: a reserve of 192 beyond the 120 map entries.
    SchemeKit kit(Geometry(8192, 4, 256, 8, 16));
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x4c); }, &msg), 553u);
    EXPECT_EQ(msg, "RBA area exceeds the map table of a page.");
  }
  for (u32 blocks : {100u, 127u}) {
    // (blocks x 24) >> 10 = 2: no pair with a spare block to search in.
    SchemeKit kit(Geometry(blocks, 4, 256, 8, 16));
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x4c); }, &msg), 553u) << blocks;
    EXPECT_EQ(msg, "RBA area too small for the map blocks.");
  }
  {
    SchemeKit kit(Geometry(128, 4, 256, 8, 16));
    EXPECT_TRUE(kit.Build(0x4c));
  }
  {
    BadBlockMgr::BB_SCHEME_PARAMS p = Mid16();
    p.img_blocks = 257;
    SchemeKit kit(p);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x4c); }, &msg), 553u);
    EXPECT_EQ(msg, "Image blks exceed device blks");
  }
  {
    // An image no longer than the reserve programs only the map blocks.
    BadBlockMgr::BB_SCHEME_PARAMS p = Mid16();
    p.img_blocks = 4;
    SchemeKit kit(p);
    ASSERT_TRUE(kit.Build(0x4c));
    EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 0u);
    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 2u);
  }
  {
    SchemeKit kit(Mid16());
    ASSERT_TRUE(kit.Build(0x4c));
    ASSERT_EQ(kit.PowerUp(), 0);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { GeneratedPage(kit, 252, 0, 0); }, &msg), 32u);
    EXPECT_EQ(msg, "assert failed: bmp_copy<2 && bmp_copy>=0");
  }
}

}  // namespace

namespace {

// 256 blocks, 2048 + 64 bytes: R = 6, map blocks logical 250 and 251.
BadBlockMgr::BB_SCHEME_PARAMS Large16() { return Geometry(256, 4, 1024, 32, 16); }

// MarvelECC: the compact map and a six-byte code per chunk at spare 40.
TEST(FlashFX30MVECC, CompactMapAndChunkCodes) {
  struct Case {
    const char* name;
    std::vector<u32> bad;
    std::vector<std::pair<u32, u32>> entries;
    u32 pair_low;
    std::vector<std::pair<u32, u32>> translate;
  };
  const std::vector<Case> cases = {
      {"no bad blocks", {}, {{0, kMap}, {1, kMap}}, 254, {{10, 10}}},
      {"last block bad", {255}, {{0, kBad}, {1, kMap}, {2, kMap}}, 253, {}},
      {"main blocks", {10, 20}, {{0, kMap}, {1, kMap}, {2, 10u | 0x80000000u}, {3, 20u | 0x80000000u}}, 254,
       {{10, 253}, {20, 252}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SchemeKit kit(Large16());
    ASSERT_TRUE(kit.Build(0x8e));
    ASSERT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    EXPECT_TRUE(kit.host.fail_reports.empty());
    std::vector<u8> raw = GeneratedPage(kit, 250, 0, 0);
    std::vector<u8> b = Logical(raw, 16);
    EXPECT_EQ(Le32(b, 8), 250u | 0x80000000u);  // six ones: parity bit set
    for (u32 k = 0; k < 504; ++k) {
      u32 want = kFree;
      for (auto& e : c.entries)
        if (e.first == k) want = e.second;
      ASSERT_EQ(Le32(b, 32 + 4 * k), want) << "entry " << k;
    }
    for (u32 m = 0; m < 4; ++m) {
      u8 code[6];
      BBMgrDatalight_v3MVECC::ECC_Monahans_6BYTE(&raw[512 * m], code, 2);
      EXPECT_EQ(std::vector<u8>(b.begin() + 2088 + 6 * m, b.begin() + 2094 + 6 * m), std::vector<u8>(code, code + 6));
    }
    for (u32 i = 2048; i < 2088; ++i) ASSERT_EQ(b[i], 0xFF);
    EXPECT_EQ(kit.Translate(250)[0], c.pair_low);
    EXPECT_EQ(kit.Translate(251)[0], c.pair_low + 1);
    for (auto& t : c.translate) EXPECT_EQ(kit.Translate(t.first)[0], t.second);
  }
}

TEST(FlashFX30MVECC, SpareTooSmallForTheCodes) {
  SchemeKit kit(Mid16());
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x8e); }, &msg), 553u);
  EXPECT_EQ(msg, "Spare area too small for the map page codes.");
}

}  // namespace
