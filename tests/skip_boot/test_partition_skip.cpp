// Partition skip schemes: selection, per-partition maps, short partitions, the
// settings' refusals and the special mark tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "BBMgr_PhoenixSkipType.h"
#include "BBMgr_SkipMPF.h"
#include "BBMgr_SkipMPF_OMAP.h"
#include "BBMgr_SkipMPF_V21.h"
#include "Smp.h"

using namespace s6;

namespace {
const u32 kNone = 0xFFFFFFFFu;

std::vector<u32> Phys(const KitLayout& l, int s, u32 first, u32 last) {
  std::vector<u32> v;
  for (u32 b = first; b <= last; ++b) v.push_back(l.Phys(s, b));
  return v;
}
}  // namespace

// Two partitions on the small device: tails and outside blocks leave the
// selection, each partition skips only its own bad blocks, and the program pass
// takes logical block k from image block k.
TEST(SkipMPF, TwoPartitionsSelectionAndMaps) {
  SchemeKit kit;
  SetParts(kit, {Blocks(kit, 4, 13, 6), Blocks(kit, 16, 23, 5)});
  kit.Build(0x42);
  EXPECT_EQ(Selected(kit), Cat(Range(4, 9), Range(16, 20)));
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 64u);

  // Socket 0: 5, 6, 7 bad in partition 0, block 2 below it; socket 1: 16 bad.
  ASSERT_EQ(kit.PowerUp({{{2, 5, 6, 7}, {16}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  KitLayout l = kit.Walk();
  EXPECT_EQ(Phys(l, 0, 4, 9), (std::vector<u32>{4, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Phys(l, 0, 16, 20), Range(16, 20));
  EXPECT_EQ(Phys(l, 1, 4, 9), Range(4, 9));
  EXPECT_EQ(Phys(l, 1, 16, 20), Range(17, 21));
  EXPECT_EQ(Phys(l, 2, 16, 20), Range(16, 20));
  for (u32 b : {4u, 9u, 16u, 20u}) {
    EXPECT_EQ(l.mode[b * 4], BadBlockMgr::DATA_MODE_SINGLE);
    EXPECT_EQ(l.Page(0, b, 3).image_offset, ImageAt(kit, b, 3)) << b;
  }
  // The whole partition maps, tail included; outside blocks map nowhere.
  auto* m = kit.As<BBMgr_SkipMPF>();
  EXPECT_EQ(m->m_dwBlockMap[0][13], 16u);
  EXPECT_EQ(m->m_dwBlockMap[0][3], kNone);
  EXPECT_EQ(m->m_dwBlockMap[0][14], kNone);
  EXPECT_EQ(m->m_dwPartBadBlocks[0][0], 3u);
  EXPECT_EQ(m->m_dwPartBadBlocks[1][1], 1u);
  EXPECT_EQ(kit.Translate(40), (std::array<u32, 4>{kNone, kNone, kNone, kNone}));
}

// A partition holds as many bad blocks as its tail; one more fails that socket
// with the zero-based partition and the displayed socket number, and the job goes on.
TEST(SkipMPF, ShortPartitionFailsOnlyThatSocket) {
  SchemeKit kit;
  kit.params.max_bad_blocks = 8;
  SetParts(kit, {Blocks(kit, 0, 9, 8), Blocks(kit, 10, 19, 7)});
  kit.Build(0x42);
  // Socket 1: three bad in partition 1 (tail 3); socket 2: four.
  ASSERT_EQ(kit.PowerUp({{{}, {11, 12, 13}, {10, 15, 18, 19}, {}}}), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x4u);
  EXPECT_EQ(kit.host.fail_reports[0].address, 0u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 1u);
  EXPECT_NE(std::find(kit.host.evt_log.begin(), kit.host.evt_log.end(), "Not enough blocks in partition 1 on DUT2 \n"),
            kit.host.evt_log.end());
  EXPECT_EQ(kit.Translate(10)[1], 10u);
  EXPECT_EQ(kit.Translate(11)[1], 14u);
  EXPECT_EQ(kit.Translate(16)[1], 19u);
}

// The device's own geometry: unit conversions, the 24-bad-block allowance of a
// 1000-block partition and the "Not enough blocks" line for socket index 0.
TEST(SkipMPF, DeviceGeometryPartition) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.params.max_bad_blocks = 30;
  SetParts(kit, {{0, 65535, 1000 * 64}, {65536 - 64 * 0, 65536, 1}});
  kit.Set("SMP Partition Number", 1);
  kit.Build(0x42);
  EXPECT_EQ(Selected(kit), Range(0, 999));
  std::vector<u32> bad = Range(100, 123);
  ASSERT_EQ(kit.PowerUp({{bad, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  EXPECT_EQ(kit.Translate(100)[0], 124u);
  EXPECT_EQ(kit.Translate(999)[0], 1023u);
  bad.push_back(500);
  kit.PowerUp({{bad, {}, {}, {}}});
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x1u);
  EXPECT_EQ(kit.host.evt_log.back(), "Not enough blocks in partition 0 on DUT4 \n");

  struct Case {
    u32 start, end, length, want_start, want_length;
  } cases[] = {{100, 200, 65, 1, 2}, {100, 200, 64, 1, 1}, {64, 255, 1, 1, 1}};
  for (const Case& c : cases) {
    SchemeKit k(SchemeKit::DeviceGeometry());
    SetParts(k, {{c.start, c.end, c.length}});
    k.Build(0x42);
    auto* m = k.As<BBMgr_SkipMPF>();
    EXPECT_EQ(m->m_dwPartStart[0], c.want_start) << c.start;
    EXPECT_EQ(m->m_dwPartLength[0], c.want_length) << c.length;
    EXPECT_EQ(m->m_dwPartEnd[0], c.end / 64);
  }
}

// "SMP Partition Number" 0: nothing is selected and nothing is placed.
TEST(SkipMPF, NoPartitions) {
  SchemeKit kit;
  SetParts(kit, {});
  kit.Build(0x42);
  EXPECT_TRUE(Selected(kit).empty());
  kit.PowerUp();
  for (u32 b = 0; b < 64; ++b) EXPECT_EQ(kit.Translate(b)[3], kNone);
}

// The settings' refusals, with the setting first missing named.
TEST(SkipMPF, SettingRefusals) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    const char* unset;
    u32 number;  // 0: the number of parts
    u32 code;
    const char* message;
  } cases[] = {
      {"no number", {}, "SMP Partition Number", 0, 553, "Missing parameter: SMP Partition Number"},
      {"no length", {{0, 3, 4}, {4, 7, 4}}, "SMP Partition 2 Length", 0, 553, "Missing parameter: SMP Partition 2 Length"},
      {"end past device", {{0, 65 * 4, 4}}, nullptr, 0, 553, "Partition End Address exceeds device size."},
      {"length past partition", {{0, 7, 9 * 4}}, nullptr, 0, 553, "Partition Length exceeds partition size."},
      {"start past end", {{8 * 4, 4 * 4, 1}}, nullptr, 0, 553, "Partition Length exceeds partition size."},
      {"too many", {{0, 3, 4}}, nullptr, 29, 553, "SMP Partition Number exceeds 28."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit;
    SetParts(kit, c.parts);
    if (c.number) kit.Set("SMP Partition Number", c.number);
    if (c.unset) kit.Unset(c.unset);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x42); }, &msg), c.code);
    EXPECT_EQ(msg, c.message);
  }
  // An End in the block just past the device passes set-up and fails the first mapping.
  SchemeKit kit;
  SetParts(kit, {{0, 64 * 4, 4}});
  kit.Build(0x42);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp(); }, &msg), 32u);
  EXPECT_EQ(msg, "assert failed: endPart<m_dev_blocks");
  for (const auto& call : kit.host.block_enable_sets) EXPECT_LT(call.block, 64u);
}

// The special bad-block mark table by bus width, page size and mark settings;
// each named word reads a mark on its own (even codes).
TEST(SkipMPF, SpecialMarkTables) {
  struct Case {
    u8 bus;
    u32 main_words;
    u32 valid, offset, masks;
    std::vector<std::pair<u32, u16>> codes;  // every nonzero code
  } cases[] = {
      {16, 1024, 1, 2, 2, {{0, 6}, {2, 6}, {63, 15}}},
      {8, 512, 0, 0, 0, {{0, 4}, {5, 4}, {63, 15}}},
      {8, 2048, 1, 9, 2, {{0, 4}, {9, 4}, {63, 15}}},
      {16, 256, 1, 7, 1, {{0, 4}, {5, 4}, {7, 4}, {63, 15}}},
      {16, 256, 0, 7, 1, {{0, 2}, {5, 2}, {63, 15}}},
      {16, 1024, 1, 62, 0, {{0, 2}, {62, 2}, {63, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.bus << "/" << c.main_words << " offset " << c.offset);
    BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::SmallGeometry();
    g.bus_width = c.bus;
    g.page_main_words = c.main_words;
    SchemeKit kit(g);
    SetParts(kit, {{0, 3, 4}});
    kit.Set("Special BB Mark Valid", c.valid);
    kit.Set("Bad Block Marker Offset", c.offset);
    kit.Set("Bad Block Mark Masks", c.masks);
    kit.Build(0x42);
    ASSERT_TRUE(kit.scheme->HasSpecialBBmark());
    const u16* t = kit.scheme->GetSpecialBBmark();
    ASSERT_NE(t, nullptr);
    std::vector<std::pair<u32, u16>> got;
    for (u32 i = 0; i < 64; ++i)
      if (t[i]) got.push_back({i, t[i]});
    EXPECT_EQ(got, c.codes);
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
  // A valid mark at 63 would overwrite the end code.
  SchemeKit kit;
  SetParts(kit, {{0, 3, 4}});
  kit.Set("Special BB Mark Valid", 1);
  kit.Set("Bad Block Marker Offset", 63);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x42); }), 553u);
}

// Boot copies: partition 1 over blocks 0 to 3 keeps block 3 free; every placed
// block of it receives the image's first block, higher blocks the plain image.
TEST(SkipMPF_OMAP, BootCopiesInFirstPartition) {
  SchemeKit kit;
  kit.host.SetBlockDefault(1, false);
  SetParts(kit, {Blocks(kit, 0, 3, 1), Blocks(kit, 8, 15, 6)});
  kit.MakeImage();
  kit.Build(0x78);
  EXPECT_EQ(Selected(kit), Range(0, 2));
  for (u32 b = 8; b <= 13; ++b) kit.host.SetBlockSelected(1, b, true);
  auto* m = kit.As<BBMgr_SkipMPF_OMAP>();
  EXPECT_EQ(m->m_dwPartLength[0], 3u);

  ASSERT_EQ(kit.PowerUp({{{1}, {}, {}, {}}}), 0);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  KitLayout l = kit.Walk();
  EXPECT_EQ(Phys(l, 0, 0, 2), (std::vector<u32>{0, 2, 3}));
  EXPECT_EQ(Phys(l, 1, 0, 2), Range(0, 2));
  const std::vector<u8> image(kit.host.image.begin(), kit.host.image.end());
  for (u32 b = 0; b <= 2; ++b)
    for (u32 p = 0; p < 4; ++p)
      for (int s = 0; s < 4; ++s) {
        const KitPage& page = l.Page(s, b, p);
        ASSERT_TRUE(page.present);
        const std::vector<u8> bytes = kit.Bytes(page);
        const std::vector<u8> want(image.begin() + ImageAt(kit, 0, p), image.begin() + ImageAt(kit, 0, p + 1));
        EXPECT_EQ(bytes, want) << b << "/" << p << "/" << s;
      }
  EXPECT_EQ(l.Page(2, 9, 1).image_offset, ImageAt(kit, 9, 1));

  // A second bad block in blocks 0 to 3 fails the socket for partition 0.
  kit.PowerUp({{{}, {1, 2}, {}, {}}});
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 0x2u);
  EXPECT_EQ(kit.host.evt_log.back(), "Not enough blocks in partition 0 on DUT3 \n");
}

// Blocks outside the partitions leave the selection and are withheld on every
// socket; a work space smaller than one block is refused.
TEST(SkipMPF_OMAP, OutsideBlocksAndWorkSpace) {
  for (u32 id : {0x78u, 0x95u}) {
    SCOPED_TRACE(id);
    SchemeKit kit;
    SetParts(kit, {Blocks(kit, 0, 3, 2), Blocks(kit, 8, 15, 6)});
    kit.Build(id);
    const std::vector<u32> sel = Selected(kit);
    EXPECT_TRUE(std::find(sel.begin(), sel.end(), 5u) == sel.end());
    EXPECT_TRUE(std::find(sel.begin(), sel.end(), 14u) == sel.end());
    kit.PowerUp();
    KitLayout l = kit.Walk();
    EXPECT_EQ(l.Phys(0, 5), kNone);
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(l.Page(s, 5, 0).present);
    EXPECT_EQ(l.Page(3, 9, 2).image_offset, ImageAt(kit, 9, 2));
  }
  SchemeKit kit;
  kit.host.SetWorkSpaceSize(4 * 40 - 1);
  SetParts(kit, {{0, 15, 4}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x78); }, &msg), 545u);
  EXPECT_EQ(msg, "Work Space not large enough, check Database !!!");
}

// The special range goes in pairs of good blocks inside the partition holding it.
TEST(SkipMPF_V21, PairsInSpecialRange) {
  SchemeKit kit;
  SetParts(kit, {Blocks(kit, 0, 40, 30)});
  kit.Set("SWP: Special Range Start Block", 10);
  kit.Set("SWP: Special Range End Block", 19);
  kit.Build(0xd7);
  ASSERT_EQ(kit.PowerUp({{{12, 13, 16}, {11}, {}, {}}}), 0);
  KitLayout l = kit.Walk();
  EXPECT_EQ(Phys(l, 0, 8, 20), (std::vector<u32>{8, 9, 10, 11, 14, 15, 18, 19, 20, 21, 22, 23, 24}));
  EXPECT_EQ(Phys(l, 1, 8, 13), (std::vector<u32>{8, 9, 12, 13, 14, 15}));
  EXPECT_EQ(Phys(l, 1, 20, 20), (std::vector<u32>{22}));
  EXPECT_TRUE(kit.scheme->HasSpecialBBmark());

  // The default range lies outside a 64-block device: the single-block walk.
  SchemeKit plain;
  SetParts(plain, {Blocks(plain, 0, 40, 30)});
  plain.Build(0xd7);
  plain.PowerUp({{{12, 13, 16}, {}, {}, {}}});
  EXPECT_EQ(plain.Translate(12)[0], 14u);
  EXPECT_EQ(plain.Translate(14)[0], 17u);

  SchemeKit odd;
  SetParts(odd, {Blocks(odd, 0, 40, 30)});
  odd.Set("SWP: Special Range Start Block", 10);
  odd.Set("SWP: Special Range End Block", 18);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { odd.Build(0xd7); }, &msg), 553u);
  EXPECT_EQ(msg, "The special Range must have even number of blocks!");
  EXPECT_EQ(std::count(odd.host.sf_queries.begin(), odd.host.sf_queries.end(), "SMP Partition Number"), 0);
}

// Boot area of four blocks in blocks 0 to 7, file system from block 8; the
// allowances follow the file system's spare.
TEST(PhoenixSkipType, PartitionsAllowancesAndMaps) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.Build(0xcb);
  auto* m = kit.As<BBMgr_PhoenixSkipType>();
  EXPECT_EQ(m->m_dwPartLength[1], 996u);
  EXPECT_EQ(m->m_dwPartMaxBad[1], 20u);
  EXPECT_EQ(Selected(kit), Range(0, 999));
  EXPECT_EQ(kit.host.evt_log.back(),
            "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
            "16bit mode.\n");
  ASSERT_EQ(kit.PowerUp({{{2}, {8, 9}, {}, {}}}), 0);
  EXPECT_EQ(kit.Translate(0)[0], 0u);
  EXPECT_EQ(kit.Translate(2)[0], 3u);
  EXPECT_EQ(kit.Translate(3)[0], 4u);
  EXPECT_EQ(kit.Translate(4)[0], 8u);
  EXPECT_EQ(kit.Translate(4)[1], 10u);
  EXPECT_EQ(kit.Translate(999)[0], 1003u);

  SchemeKit tight(SchemeKit::DeviceGeometry());
  tight.Set("Phoenix FileSystem Partition Length", 1000);
  tight.Build(0xcb);
  EXPECT_EQ(tight.As<BBMgr_PhoenixSkipType>()->m_dwPartMaxBad[1], 16u);
  ASSERT_EQ(tight.PowerUp({{Range(100, 115), Range(1, 5), Range(100, 116), {}}}), 0);
  ASSERT_EQ(tight.host.fail_reports.size(), 2u);
  EXPECT_EQ(tight.host.fail_reports[0].mask, 0x2u);
  EXPECT_EQ(tight.host.fail_reports[1].mask, 0x4u);
  const std::vector<std::string> want = {"Not enough blocks in partition 0 on skt 3 \n",
                                         "Not enough blocks in partition 1 on skt 2 \n"};
  EXPECT_EQ(std::vector<std::string>(tight.host.evt_log.end() - 2, tight.host.evt_log.end()), want);

  SchemeKit big(SchemeKit::DeviceGeometry());
  big.Set("Phoenix FileSystem Partition Length", 1017);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { big.Build(0xcb); }), 553u);
}
