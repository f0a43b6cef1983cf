// Version 2.1 partitions and the NComputing variant: zero-based setting names,
// the leading area, selection, the shifted mapping, the mark position, and the
// variant's block-for-block first partition and block 7 rule.
#include <gtest/gtest.h>

#include "BBMgr_NC_L300_04.h"
#include "BBMgr_QualcommMPF_21.h"
#include "Kit7.h"

using namespace s7;

namespace {

const u32 kSmallBlockWords = (256 + 8) * 4;

void SetV21(SchemeKit& kit, const std::vector<Part>& parts, u32 offset_blocks = 0, u32 words_per_block = kSmallBlockWords) {
  kit.Set("QMP Max Partitions", (u32)parts.size());
  kit.Set("QMP Data Offset", offset_blocks * words_per_block);
  SetParts(kit, parts, "QMP", 0, (u32)parts.size());
}

bool Logged(const SchemeKit& kit, const std::string& line, u32 times = 1) {
  u32 n = 0;
  for (const std::string& l : kit.host.evt_log) n += l == line;
  return n == times;
}

}  // namespace

TEST(QmpV21Settings, ZeroBasedNamesAndShortage) {
  for (u32 id : {0x73u, 0x10au, 0x125u, 0xb6u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    SetV21(kit, {{0, 9, 8}, {10, 63, 50}});
    BadBlockMgr* m = kit.Build(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(id == 0xb6 ? kit.As<BBMgr_NC_L300_04>() != nullptr : kit.As<BBMgr_QualcommMPF_21>() != nullptr, true);
    bool zero = false;
    for (const std::string& q : kit.host.sf_queries) zero |= q == "QMP Partition 0 Start";
    EXPECT_TRUE(zero);
    kit.PowerUp({{{}, {}, {}, {11, 12, 13, 14, 15}}});
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 8u);
    EXPECT_TRUE(Logged(kit, "Not enough blocks in partition 1 on DUT1 \n"));
  }
  SchemeKit kit(Small());
  SetV21(kit, {{0, 9, 8}, {10, 63, 50}});
  kit.Build(0x73);
  kit.PowerUp({{{1, 2, 3}, {}, {}, {}}});
  EXPECT_TRUE(Logged(kit, "Not enough blocks in partition 0 on DUT4 \n"));
}

TEST(QmpV21Settings, DataOffsetOnTheModulesDevice) {
  SchemeKit kit(Device());
  SetV21(kit, {{0, 1023, 1000}}, 2, 67584);
  BBMgr_QualcommMPF_21* m = static_cast<BBMgr_QualcommMPF_21*>(kit.Build(0x73));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_dwDataOffsetBlocks, 2u);
  const auto sel = Selection(kit);
  ASSERT_GE(sel.size(), 2u);
  EXPECT_EQ(sel[0], std::make_pair(0u, false));
  EXPECT_EQ(sel[1], std::make_pair(1u, false));
  for (u32 b = 0; b < 1024; ++b) EXPECT_EQ(kit.host.BlockSelected(1, b), b >= 2 && b < 1002) << b;
  EXPECT_EQ(kit.host.block_enable_updates, 1u);

  SchemeKit odd(Device());
  SetV21(odd, {{0, 1023, 1000}});
  odd.Set("QMP Data Offset", 135169);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { odd.Build(0x73); }, &msg), 553u);
  EXPECT_EQ(msg, "This algorithm only supports data beginning at a block offset.");
}

TEST(QmpV21Mapping, LeadingAreaShiftsTheData) {
  for (u32 id : {0x73u, 0xb6u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    SetV21(kit, {{0, 7, 4}, {10, 19, 5}}, 2);
    ASSERT_NE(kit.Build(id), nullptr);
    for (u32 b = 0; b < 64; ++b) EXPECT_EQ(kit.host.BlockSelected(1, b), (b >= 2 && b < 6) || (b >= 12 && b < 17)) << b;
    kit.PowerUp();
    for (u32 k = 10; k < 20; ++k) EXPECT_EQ(kit.Translate(k)[1], k - 2) << k;
    KitLayout l = kit.Walk();
    EXPECT_EQ(l.Phys(0, 12), 10u);
    EXPECT_EQ(l.Phys(0, 16), 14u);
    EXPECT_EQ(l.Page(0, 12, 1).image_offset, (s64)(12 * 4 + 1) * kit.PageBytes());
    EXPECT_FALSE(l.Walked(10));
  }
}

TEST(QmpV21Mapping, BadBlocksBelowStartAndAfter) {
  // A bad block in the leading blocks below Start must not hide a later one.
  for (u32 id : {0x73u, 0xb6u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    SetV21(kit, {{0, 7, 4}, {10, 29, 10}}, 2);
    ASSERT_NE(kit.Build(id), nullptr);
    kit.PowerUp({{{8, 12}, {}, {}, {}}});
    std::vector<u32> got;
    for (u32 k = 12; k < 22; ++k) got.push_back(kit.Translate(k)[0]);
    for (u32 p : got) EXPECT_NE(p, 12u);
    EXPECT_EQ(got.back(), id == 0xb6 ? 21u : 20u);  // the variant passes block 8 as well
  }
}

TEST(QmpV21Marks, PositionByClassAndBus) {
  struct Case {
    const char* what;
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    bool set;
    u32 position;
    std::vector<u16> codes;
  };
  const Case cases[] = {
      {"v2.1, 16-bit, position 3", 0x73, Small(), true, 3, Table(64, {{0, 1}, {1, 1}})},
      {"L300, 16-bit, position 3", 0xb6, Small(), true, 3, Table(64, {{0, 1}, {3, 1}})},
      {"v2.1, 8-bit 512 bytes, none", 0x73, Byte512(), false, 0, Table(64, {{5, 3}})},
      {"v2.1, 8-bit 512 bytes, 9", 0x73, Byte512(), true, 9, Table(64, {{5, 3}, {9, 3}})},
      {"v2.1, 16-bit, none", 0x73, Small(), false, 0, Table(64, {{0, 1}})},
      {"v2.1, 16-bit, position 125", 0x73, Small(), true, 125, Table(64, {{0, 1}, {62, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    SetV21(kit, {{0, 9, 5}});
    if (c.set) kit.Set("BB Mark position", c.position);
    BadBlockMgr* m = kit.Build(c.id);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->HasSpecialBBmark());
    EXPECT_EQ(Codes(m->GetSpecialBBmark()), c.codes);
  }
}

TEST(QmpV21Mapping, LengthPastTheWholePartition) {
  // v2.1 fails every socket for it; the variant does not count partition 0.
  for (u32 id : {0x73u, 0xb6u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    SetV21(kit, {{0, 9, 12}, {12, 63, 40}});
    ASSERT_NE(kit.Build(id), nullptr);
    kit.PowerUp();
    EXPECT_EQ(kit.host.fail_reports.size(), id == 0x73 ? 4u : 0u);
  }
}

TEST(QmpV21Variant, FirstPartitionBlockForBlock) {
  SchemeKit kit(Device());
  SetV21(kit, {{0, 99, 90}, {100, 1023, 900}}, 0, 67584);
  ASSERT_NE(kit.Build(0xb6), nullptr);
  kit.PowerUp({{{}, {12}, {}, {}}});
  EXPECT_EQ(kit.Translate(12)[1], kEmpty);
  EXPECT_EQ(kit.Translate(12)[0], 12u);
  EXPECT_EQ(kit.Translate(13)[1], 13u);
  EXPECT_EQ(kit.Translate(99)[1], kEmpty);
  EXPECT_TRUE(kit.host.fail_reports.empty());
  // The unplaced block is not programmed on its socket.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
  u8* pages[4] = {};
  kit.host.image.assign((size_t)16 * 64 * kit.PageBytes(), 0x5A);
  ImagePageInfo w = kit.Window(0, 16);
  const u8* img = kit.host.image.data();
  kit.scheme->PageDataGet(12, 3, mode, pages, w);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  EXPECT_EQ(pages[1], nullptr);
  for (int s : {0, 2, 3}) EXPECT_EQ(pages[s], img + (12 * 64 + 3) * kit.PageBytes());
  kit.scheme->PageDataGet(13, 0, mode, pages, w);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
}

TEST(QmpV21Variant, Block7RuleOncePerLaterPartition) {
  struct Case {
    std::vector<Part> parts;
    u32 lines;
  };
  const Case cases[] = {
      {{{0, 63, 50}}, 0},
      {{{0, 9, 5}, {10, 29, 10}}, 1},
      {{{0, 9, 5}, {10, 29, 10}, {30, 63, 20}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    SchemeKit kit(Small());
    SetV21(kit, c.parts);
    ASSERT_NE(kit.Build(0xb6), nullptr);
    kit.PowerUp({{{}, {}, {7}, {}}});
    EXPECT_TRUE(Logged(kit, "Block#7 is bad on DUT2 \n", c.lines));
    EXPECT_EQ(kit.host.fail_reports.size(), c.lines);
    for (const auto& r : kit.host.fail_reports) EXPECT_EQ(r.mask, 4u);
  }
}

TEST(QmpV21Errors, Settings) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, u32>> set;
    const char* unset;
    std::string message;
  };
  const Case cases[] = {
      {"no partitions", {{"QMP Max Partitions", 0}}, nullptr, "Image Error: Number of Partitions set to 0."},
      {"more partitions than blocks", {{"QMP Max Partitions", 65}}, nullptr, "QMP Max Partitions exceeds the device size."},
      {"missing offset", {}, "QMP Data Offset", "Missing parameter: QMP Data Offset"},
      {"missing count", {}, "QMP Max Partitions", "Missing parameter: QMP Max Partitions"},
      {"missing partition 1 Length", {}, "QMP Partition 1 Length", "Missing parameter: QMP Partition 1 Length"},
      {"End past the device", {{"QMP Partition 1 End", 65}}, nullptr, "Partition End Address exceeds device size."},
      {"data past End behind the leading area", {{"QMP Data Offset", 2 * kSmallBlockWords}, {"QMP Partition 1 Length", 53}},
       nullptr, "Partition Length is invalid value."},
      {"mark position past the table", {{"BB Mark position", 126}}, nullptr, "BB Mark position exceeds the mark table."},
  };
  for (u32 id : {0x73u, 0xb6u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SchemeKit kit(Small());
      SetV21(kit, {{0, 9, 5}, {10, 63, 50}});
      for (auto& e : c.set) kit.Set(e.first, e.second);
      if (c.unset) kit.Unset(c.unset);
      std::string msg;
      u32 code = SchemeKit::RaiseCode([&] { kit.Build(id); }, &msg);
      if (id == 0xb6 && std::string(c.what) == "mark position past the table") {
        EXPECT_EQ(code, 553u);  // 126 is past the table for the variant too
      } else {
        EXPECT_EQ(code, 553u);
        EXPECT_EQ(msg, c.message);
      }
      kit.Destroy();
      EXPECT_EQ(kit.host.LiveAllocations(), 0u);
    }
  }
}

TEST(QmpV21Lifecycle, SecondInitializeRereadsAndKeepsTable) {
  SchemeKit kit(Small());
  SetV21(kit, {{0, 9, 5}, {10, 63, 50}});
  BBMgr_QualcommMPF_21* m = static_cast<BBMgr_QualcommMPF_21*>(kit.Build(0x73));
  ASSERT_NE(m, nullptr);
  const u16* table = m->GetSpecialBBmark();
  SetV21(kit, {{0, 9, 5}, {10, 19, 5}, {20, 63, 40}});
  m->Initialize();
  EXPECT_EQ(m->m_dwMaxPartitions, 3u);
  EXPECT_EQ(m->m_dwPartLength[2], 40u);
  EXPECT_EQ(m->GetSpecialBBmark(), table);
  kit.PowerUp({{{15}, {}, {}, {}}});
  EXPECT_EQ(kit.Translate(15)[0], 16u);
  EXPECT_EQ(kit.Translate(20)[0], 20u);
  kit.Destroy();
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  EXPECT_NE(kit.debug.Text().find("BBMgr_QualcommMPF_21: dtor\n"), std::string::npos);
}

// Through the FlashFX composite 0x117: the front partitions behind a one-block
// header take their data from Start on past the bad blocks.
TEST(QmpV21Mapping, CompositeFrontBehindAHeader) {
  BadBlockMgr::BB_SCHEME_PARAMS g = SchemeKit::DeviceGeometry();
  g.dev_blocks = g.img_blocks = 256;
  g.pages_per_block = 4;
  SchemeKit kit(g);
  SetV21(kit, {{0, 15, 12}, {16, 255, 229}}, 1, (1024 + 32) * 4);
  kit.Build(0x117);
  ASSERT_EQ(kit.PowerUp({{{}, {5, 6, 7}, {}, {}}}), 0);
  for (u32 j = 0; j < 12; ++j) {
    EXPECT_EQ(kit.Translate(1 + j)[0], j) << j;
    EXPECT_EQ(kit.Translate(1 + j)[1], j < 5 ? j : j + 3) << j;
  }
}
