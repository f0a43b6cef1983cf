// The QMP copies under other names: their setting prefixes, selection rules,
// fixed or sized mark tables, shortage lines, and the valid-page cut.
#include <gtest/gtest.h>

#include "BBMgr_HarmanMPF.h"
#include "BBMgr_HarmanMPF_V2.h"
#include "BBMgr_InfinionMPF.h"
#include "BBMgr_Marvell.h"
#include "BBMgr_Skip_MPF_OMAP.h"
#include "Kit7.h"
#include "MarvellMPF.h"

using namespace s7;

namespace {

bool Logged(const SchemeKit& kit, const std::string& line) {
  for (const std::string& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}
bool Asked(const SchemeKit& kit, const std::string& name) {
  for (const std::string& q : kit.host.sf_queries)
    if (q == name) return true;
  return false;
}

}  // namespace

TEST(QmpCopies, MappingSelectionAndShortageLine) {
  struct Case {
    u32 id;
    const char* prefix;
    const char* line;
    u32 updates;
  };
  const Case cases[] = {
      {0x69, "QMP", "Not enough blocks in partition 1 on DUT2 \n", 0},
      {0x11b, "MMP", "Not enough blocks in partition 1 on SKT 2 \n", 16},
      {0x88, "IMP", "Not enough blocks in partition 1 on DUT2 \n", 16},
      {0xbe, "QMP", "Not enough blocks in partition 1 on DUT2 \n", 16},
      {0xdd, "QMP", "Not enough blocks in partition 1 on DUT2 \n", 16},
      {0xd9, "QMP", "Not enough blocks in partition 1 on SKT 2 \n", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SchemeKit kit(Small());
    SetParts(kit, {{2, 9, 6}, {10, 19, 8}, {20, 63, 40}}, c.prefix);
    BadBlockMgr* m = kit.Build(c.id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Asked(kit, "QMP Partition 1 Start"), std::string(c.prefix) == "QMP");
    std::vector<std::pair<u32, bool>> want;
    OffDown(want, 63, 60);
    OffDown(want, 19, 18);
    OffDown(want, 9, 8);
    OffDown(want, 1, 0);
    EXPECT_EQ(Selection(kit), want);
    EXPECT_EQ(kit.host.block_enable_updates, c.updates);
    EXPECT_EQ(m->NumBlocksProgGet(), 64u);
    kit.PowerUp({{{3}, {}, {11, 12, 13}, {}}});
    EXPECT_EQ(kit.Translate(3)[0], 4u);
    EXPECT_EQ(kit.Translate(9)[0], 10u);  // a reserve block past End
    EXPECT_EQ(kit.Translate(10)[0], 10u);
    EXPECT_EQ(kit.Translate(0)[0], kEmpty);
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
    EXPECT_TRUE(Logged(kit, c.line));
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
}

TEST(QmpCopies, MarvellKeepsTheTailBehindPartition16) {
  SchemeKit kit(Small());
  std::vector<Part> parts;
  for (u32 j = 0; j < 16; ++j) parts.push_back({3 * j, 3 * j + 2, 2});
  SetParts(kit, parts);
  ASSERT_NE(kit.Build(0x69), nullptr);
  std::vector<std::pair<u32, bool>> want;
  for (u32 j = 16; j-- > 1;) want.push_back({3 * j - 1, false});
  EXPECT_EQ(Selection(kit), want);
  EXPECT_EQ(kit.host.block_enable_updates, 0u);
  EXPECT_TRUE(kit.host.BlockSelected(1, 63));
}

TEST(QmpCopies, MarkTables) {
  struct Case {
    const char* what;
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    bool offered;
    std::vector<u16> codes;
  };
  const Case cases[] = {
      // Marvell, MarvellMPF and Infinion read each of their words on their own (even codes).
      {"Marvell, 16-bit", 0x69, Device(), true, {2, 0, 0, 0, 0, 2, 15}},
      {"Marvell, 8-bit", 0x69, Byte512(), true, {4, 0, 0, 0, 0, 4, 15}},
      {"MarvellMPF, 16-bit", 0x11b, Device(), true, Table(113, {{0, 2}, {45, 2}})},
      {"MarvellMPF, 8-bit", 0x11b, Byte512(), true, Table(225, {{0, 4}, {90, 4}})},
      {"Infinion, 1024-word pages", 0x88, Device(), true, Table(29, {{0, 2}, {26, 2}, {27, 2}})},
      {"Infinion, 512-word pages", 0x88, Pages(512, 16), false, Table(29, {{0, 2}, {26, 2}, {27, 2}})},
      {"Infinion, 8-bit 2048", 0x88, Pages(2048, 64, 8), true, Table(55, {{0, 4}, {52, 4}, {53, 4}})},
      // The QMP pattern's table reads each word on its own too.
      {"Harman, module's device", 0xbe, Device(), true, Table(64, {{0, 2}})},
      {"Harman, 16 spare bytes", 0xbe, Small(), true, Table(64, {{0, 2}, {5, 2}})},
      {"Harman V2, 8-bit", 0xdd, Byte512(), true, Table(64, {{0, 4}, {5, 4}})},
      {"OMAP, 2048 bytes", 0xd9, Device(), true, Table(64, {{0, 2}})},
      {"OMAP, 4096 bytes", 0xd9, Pages(2048, 112), true, Table(224, {{0, 2}})},
      {"OMAP, 512 bytes", 0xd9, Small(), true, Table(16, {{0, 2}, {5, 2}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    SetParts(kit, {{0, 9, 5}}, c.id == 0x11b ? "MMP" : c.id == 0x88 ? "IMP" : "QMP");
    BadBlockMgr* m = kit.Build(c.id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->HasSpecialBBmark(), c.offered);
    EXPECT_EQ(Codes(m->GetSpecialBBmark()), c.codes);
  }
  // The mark settings count where the pattern's table is used.
  SchemeKit kit(Device());
  SetParts(kit, {{0, 9, 5}});
  kit.Set("Special BB Mark Valid", 1);
  kit.Set("Bad Block Marker Offset", 6);
  kit.Set("Bad Block Mark Masks", 2);
  for (u32 id : {0xbeu, 0xd9u}) {
    kit.Destroy();
    ASSERT_NE(kit.Build(id), nullptr);
    EXPECT_EQ(Codes(kit.scheme->GetSpecialBBmark()), Table(64, {{0, 6}, {6, 6}})) << id;
  }
}

TEST(QmpCopies, PageSizesAndBus) {
  for (u32 id : {0x69u, 0x11bu, 0x88u, 0xbeu, 0xddu}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Pages(512, 16));  // 1024-byte main area
    SetParts(kit, {{0, 9, 5}}, id == 0x11b ? "MMP" : id == 0x88 ? "IMP" : "QMP");
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(id); }), 0u);
    SchemeKit wide(Pages(128, 4, 32));
    SetParts(wide, {{0, 9, 5}}, id == 0x11b ? "MMP" : id == 0x88 ? "IMP" : "QMP");
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { wide.Build(id); }, &msg), 553u);
    EXPECT_EQ(msg, "device data width specified niether 16 nor 8!?");
  }
  SchemeKit kit(Pages(512, 16));
  SetParts(kit, {{0, 9, 5}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xd9); }, &msg), 553u);
  EXPECT_EQ(msg, "Page Size is not supported");
}

namespace {

// 64 blocks of 64 pages of 256 + 8 words.
BadBlockMgr::BB_SCHEME_PARAMS Pages64() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.pages_per_block = 64;
  return p;
}

}  // namespace

TEST(QmpCopiesHarmanV2, LastDataBlockCutAtTheValidPageCount) {
  SchemeKit kit(Pages64());
  SetParts(kit, {{0, 4, 3}, {5, 9, 3}, {10, 14, 3}, {15, 19, 3}, {20, 29, 8}, {50, 59, 3}});
  kit.Set("QMP Partition 5 validpagecnt", 1000);  // past the data: nothing cut
  kit.Set("QMP Partition 6 validpagecnt", 150);
  BBMgr_HarmanMPF_V2* m = static_cast<BBMgr_HarmanMPF_V2*>(kit.Build(0xdd));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_dwPartNum, 6u);
  EXPECT_FALSE(Asked(kit, "QMP Partition 4 validpagecnt"));
  kit.PowerUp();
  KitLayout l = kit.Walk();
  for (u32 p = 0; p < 64; ++p) {
    for (int s = 0; s < 4; ++s) EXPECT_EQ(l.Page(s, 52, p).present, p <= 22) << p;
    EXPECT_TRUE(l.Page(0, 51, p).present);
    EXPECT_TRUE(l.Page(0, 27, p).present);
    EXPECT_TRUE(l.Page(0, 2, p).present);
  }
  EXPECT_EQ(l.Page(0, 52, 22).image_offset, (s64)(52 * 64 + 22) * kit.PageBytes());
  // Reading gives the plain page.
  ImagePageInfo w = kit.WholeWindow();
  u8* page = nullptr;
  kit.scheme->PageDataGetRead(52, 40, page, w);
  EXPECT_EQ(page, kit.host.image.data() + (52 * 64 + 40) * kit.PageBytes());
}

TEST(QmpCopiesHarmanV2, CountStopsAtTheFirstEmptyPartition) {
  SchemeKit kit(Small());
  SetParts(kit, {{0, 4, 3}, {5, 9, 3}, {kEmpty, kEmpty, 0}, {15, 19, 3}, {20, 29, 8}, {50, 59, 3}});
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xdd); }, &msg), 553u);
  EXPECT_EQ(msg, "Partition layout is invalid.");  // a used partition behind an empty one
  EXPECT_EQ(kit.As<BBMgr_HarmanMPF_V2>()->m_dwPartNum, 2u);
  for (const std::string& q : kit.host.sf_queries) EXPECT_EQ(q.find("validpagecnt"), std::string::npos) << q;

  SchemeKit missing(Small());
  SetParts(missing, {{0, 4, 3}, {5, 9, 3}, {10, 14, 3}, {15, 19, 3}, {20, 29, 8}});
  EXPECT_EQ(SchemeKit::RaiseCode([&] { missing.Build(0xdd); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: QMP Partition 5 validpagecnt");
}

TEST(QmpCopiesHarmanV2, EmptyDataPartitionCutsNothingOfItsNeighbour) {
  SchemeKit kit(Pages64());
  SetParts(kit, {{0, 4, 3}, {5, 9, 3}, {10, 14, 3}, {15, 19, 3}, {20, 29, 10}, {30, 39, 0}});
  kit.Set("QMP Partition 5 validpagecnt", 640);
  kit.Set("QMP Partition 6 validpagecnt", 0xFFFFFFC0u);  // with no data block, "valid" would read 0
  ASSERT_NE(kit.Build(0xdd), nullptr);
  kit.PowerUp();
  KitLayout l = kit.Walk();
  for (u32 p = 0; p < 64; ++p) EXPECT_TRUE(l.Page(0, 29, p).present) << p;
}
