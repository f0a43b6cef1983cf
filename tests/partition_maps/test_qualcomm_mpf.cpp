// QMP partition mapping: settings, program selection, per-socket maps, the
// reserve check, the mark table, and the entries that select the same class.
#include <gtest/gtest.h>

#include "BBMgr_QualcommMPF.h"
#include "Kit7.h"

using namespace s7;

namespace {

BBMgr_QualcommMPF* Build(SchemeKit& kit, const std::vector<Part>& parts, u32 id = 0x1a) {
  SetParts(kit, parts);
  kit.Build(id);
  return kit.As<BBMgr_QualcommMPF>();
}

}  // namespace

TEST(QualcommMPFSelection, GapsAndTailLeaveHighestFirst) {
  SchemeKit kit(Device());
  BBMgr_QualcommMPF* m = Build(kit, {{0, 99, 90}, {100, 1023, 900}});
  ASSERT_NE(m, nullptr);
  std::vector<std::pair<u32, bool>> want;
  OffDown(want, 1023, 1000);  // behind partition 2's data (slot index 2)
  OffDown(want, 99, 90);      // partition 1's reserve (slot index 1)
  EXPECT_EQ(Selection(kit), want);
  EXPECT_EQ(kit.host.block_enable_updates, 16u);
  const u32 pads[16] = {0, 10, 24};
  for (u32 j = 0; j < 16; ++j) EXPECT_EQ(m->m_dwPad[j], pads[j]) << j;
  EXPECT_EQ(m->NumBlocksProgGet(), 1024u);
  EXPECT_EQ(m->NumBlocksReadGet(), 1024u);
  EXPECT_EQ(m->GetBadBlockMarkOffset(), 0u);
}

TEST(QualcommMPFSelection, LastSlotAndFront) {
  struct Case {
    const char* what;
    std::vector<Part> parts;
    std::vector<std::pair<u32, u32>> off;  // descending runs, in call order
  };
  std::vector<Part> sixteen;
  for (u32 j = 0; j < 16; ++j) sixteen.push_back({4 + 3 * j, 6 + 3 * j, 2});
  std::vector<Part> sixteen_full = sixteen;
  sixteen_full[15] = {49, 63, 15};
  std::vector<std::pair<u32, u32>> gaps = {{63, 51}};  // partition 16's tail first
  for (u32 j = 16; j-- > 1;) gaps.push_back({3 + 3 * j, 3 + 3 * j});
  gaps.push_back({3, 0});
  std::vector<std::pair<u32, u32>> gaps_full(gaps.begin() + 1, gaps.end());
  const Case cases[] = {
      {"front of partition 1 and tail", {{8, 20, 10}}, {{63, 18}, {7, 0}}},
      {"data up to the last block", {{0, 63, 64}}, {}},
      {"partition 16 in use", sixteen, gaps},
      {"partition 16 ends at the last block", sixteen_full, gaps_full},
      {"Length 0 selects nothing of it", {{0, 9, 5}, {10, 19, 0}, {20, 63, 40}}, {{63, 60}, {19, 10}, {9, 5}}},
      {"no partition at all", {}, {{63, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(Small());
    ASSERT_NE(Build(kit, c.parts), nullptr);
    std::vector<std::pair<u32, bool>> want;
    for (auto r : c.off) OffDown(want, r.first, r.second);
    EXPECT_EQ(Selection(kit), want);
    EXPECT_EQ(kit.host.block_enable_updates, 16u);
  }
}

TEST(QualcommMPFMapping, SkipsInsideItsOwnPartition) {
  SchemeKit kit(Small());
  ASSERT_NE(Build(kit, {{0, 3, 2}, {4, 19, 10}, {20, 63, 40}}), nullptr);
  // Socket 0: 5, 6, 7 inside partition 2; socket 1: block 2 below it; socket 2: 21.
  EXPECT_EQ(kit.PowerUp({{{5, 6, 7}, {2}, {21}, {}}}), 0);
  const u32 want0[] = {0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (u32 k = 0; k < 14; ++k) EXPECT_EQ(kit.Translate(k)[0], want0[k]) << k;
  for (u32 k = 4; k < 20; ++k) EXPECT_EQ(kit.Translate(k)[1], k) << k;
  EXPECT_EQ(kit.Translate(20)[2], 20u);
  EXPECT_EQ(kit.Translate(21)[2], 22u);
  EXPECT_EQ(kit.Translate(59)[2], 60u);
  EXPECT_EQ(kit.Translate(63)[2], 64u);  // last reserve block maps past the device, never programmed
  EXPECT_EQ(kit.Translate(21)[3], 21u);
  BBMgr_QualcommMPF* m = kit.As<BBMgr_QualcommMPF>();
  EXPECT_EQ(m->m_dwPartBadBlocks[0][1], 3u);
  EXPECT_EQ(m->m_dwPartBadBlocks[1][0], 1u);
  EXPECT_EQ(m->m_dwPartBadBlocks[1][1], 0u);
  EXPECT_EQ(m->m_dwPartBadBlocks[2][2], 1u);
  EXPECT_TRUE(kit.host.fail_reports.empty());
}

TEST(QualcommMPFMapping, OutsideEveryPartitionAndBeyondTheDevice) {
  SchemeKit kit(Small());
  ASSERT_NE(Build(kit, {{4, 9, 4}}), nullptr);
  // Before any scan nothing is placed.
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(kit.Translate(5)[s], kEmpty);
  kit.PowerUp();
  for (u32 b : {0u, 3u, 10u, 63u, 64u, 1000u})
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(kit.Translate(b)[s], kEmpty) << b;
  EXPECT_EQ(kit.Translate(4)[3], 4u);
}

TEST(QualcommMPFMapping, ARepeatedReportStillSkipsLaterBadBlocks) {
  SchemeKit kit(Small());
  BBMgr_QualcommMPF* m = Build(kit, {{4, 19, 10}});
  ASSERT_NE(m, nullptr);
  m->NewDevicesNotify();
  for (u32 b : {5u, 5u, 7u}) m->ReportBadBlock(1, b);
  EXPECT_EQ(m->BadBlocksReadNotify(), 0);
  EXPECT_EQ(kit.Translate(5)[0], 6u);
  EXPECT_EQ(kit.Translate(6)[0], 8u);
}

TEST(QualcommMPFMapping, ShortPartitionFailsTheSocket) {
  SchemeKit kit(Device());
  ASSERT_NE(Build(kit, {{0, 99, 90}, {100, 1023, 900}}), nullptr);
  SocketBlocks bad;
  for (u32 b = 1; b <= 10; ++b) bad[0].push_back(b);  // exactly the reserve
  for (u32 b = 1; b <= 11; ++b) bad[2].push_back(b);  // one more
  EXPECT_EQ(kit.PowerUp(bad), 0);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  const auto& r = kit.host.fail_reports[0];
  EXPECT_EQ(r.op, AlgorithmTypes::READ);
  EXPECT_EQ(r.mask, 4u);
  EXPECT_EQ(r.address, 0u);
  EXPECT_EQ(r.value, 1u);
  bool logged = false;
  for (const std::string& l : kit.host.evt_log) logged |= l == "Not enough blocks in partition 0 on SKT 2 \n";
  EXPECT_TRUE(logged);
  // Data of partition 1 stays inside it on the socket that passed.
  for (u32 k = 0; k < 90; ++k) EXPECT_LE(kit.Translate(k)[0], 99u);
  EXPECT_EQ(kit.Translate(100)[0], 100u);

  // An 11th bad block on socket index 0 reports partition 0 on socket 4.
  kit.host.ClearRecords();
  bad[0].push_back(11);
  bad[2].clear();
  kit.PowerUp(bad);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 1u);
  logged = false;
  for (const std::string& l : kit.host.evt_log) logged |= l == "Not enough blocks in partition 0 on SKT 4 \n";
  EXPECT_TRUE(logged);
}

TEST(QualcommMPFMapping, BaseJudgementStopsBeforeMapping) {
  SchemeKit kit(Small());
  ASSERT_NE(Build(kit, {{0, 63, 50}}), nullptr);
  kit.host.report_false_always = true;
  kit.PowerUp({{{0}, {}, {}, {}}});  // block 0 bad
  EXPECT_EQ(kit.Translate(1)[0], kEmpty);
}

TEST(QualcommMPFLayout, ProgramWalkTakesTheImageOfEachLogicalBlock) {
  SchemeKit kit(Small());
  ASSERT_NE(Build(kit, {{2, 9, 5}, {10, 63, 50}}), nullptr);
  kit.PowerUp({{{3}, {}, {12, 13}, {}}});
  KitLayout l = kit.Walk();
  const u32 bytes = kit.PageBytes();
  for (u32 k = 0; k < 64; ++k) {
    const bool data = (k >= 2 && k < 7) || (k >= 10 && k < 60);
    EXPECT_EQ(l.Walked(k), data) << k;
    if (!data) continue;
    for (u32 p = 0; p < 4; ++p) {
      EXPECT_EQ(l.mode[k * 4 + p], BadBlockMgr::DATA_MODE_SINGLE);
      for (int s = 0; s < 4; ++s) EXPECT_EQ(l.Page(s, k, p).image_offset, (s64)(k * 4 + p) * bytes);
    }
  }
  EXPECT_EQ(l.Phys(0, 2), 2u);
  EXPECT_EQ(l.Phys(0, 3), 4u);
  EXPECT_EQ(l.Phys(0, 6), 7u);
  EXPECT_EQ(l.Phys(2, 12), 14u);
  EXPECT_EQ(l.Phys(2, 59), 61u);
  EXPECT_EQ(l.Phys(1, 59), 59u);
}

TEST(QualcommMPFMarks, TableByBusAndSettings) {
  struct Case {
    const char* what;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    u32 valid, offset, masks;
    std::vector<u16> codes;
  };
  const Case cases[] = {
      // Each named word reads a mark on its own (even codes).
      {"16-bit 1024 words, no settings", Device(), 0, 0, 0, Table(64, {{0, 2}})},
      {"16-bit, offset 2, low bytes", Device(), 1, 2, 1, Table(64, {{0, 4}, {2, 4}})},
      {"16-bit, offset 9, high bytes", Device(), 1, 9, 2, Table(64, {{0, 6}, {9, 6}})},
      {"16-bit, masks without a valid mark", Device(), 0, 9, 2, Table(64, {{0, 2}})},
      {"16-bit, masks 3", Device(), 1, 7, 3, Table(64, {{0, 2}, {7, 2}})},
      {"16-bit 256 words", Small(), 0, 0, 0, Table(16, {{0, 2}, {5, 2}})},
      {"16-bit 256 words, low bytes", Small(), 1, 3, 1, Table(16, {{0, 4}, {3, 4}, {5, 4}})},
      {"8-bit 512 bytes", Byte512(), 0, 0, 0, Table(16, {{0, 4}, {5, 4}})},
      {"8-bit 512 bytes, masks ignored", Byte512(), 1, 14, 2, Table(16, {{0, 4}, {5, 4}, {14, 4}})},
      {"8-bit 2048 bytes", Pages(2048, 64, 8), 1, 1, 0, Table(64, {{0, 4}, {1, 4}})},
      {"16-bit 4096 bytes", Pages(2048, 112), 0, 0, 0, Table(224, {{0, 2}})},
      {"16-bit 8192 bytes", Pages(4096, 224), 0, 0, 0, Table(448, {{0, 2}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    if (c.valid) kit.Set("Special BB Mark Valid", c.valid);
    if (c.offset) kit.Set("Bad Block Marker Offset", c.offset);
    if (c.masks) kit.Set("Bad Block Mark Masks", c.masks);
    BBMgr_QualcommMPF* m = Build(kit, {{0, 9, 5}});
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->HasSpecialBBmark());
    EXPECT_EQ(Codes(m->GetSpecialBBmark()), c.codes);
  }
}

TEST(QualcommMPFLifecycle, SecondInitializeKeepsMapsAndTable) {
  SchemeKit kit(Small());
  BBMgr_QualcommMPF* m = Build(kit, {{0, 9, 5}});
  ASSERT_NE(m, nullptr);
  const u16* table = m->GetSpecialBBmark();
  u32* map0 = m->m_dwBlockMap[0];
  const u32 live = kit.host.LiveAllocations();
  kit.Set("Special BB Mark Valid", 1);
  kit.Set("Bad Block Marker Offset", 3);
  SetParts(kit, {{0, 19, 10}});
  kit.host.ClearRecords();
  m->Initialize();
  EXPECT_EQ(m->GetSpecialBBmark(), table);
  EXPECT_EQ(Codes(table), Table(16, {{0, 2}, {5, 2}}));
  EXPECT_EQ(m->m_dwBlockMap[0], map0);
  EXPECT_EQ(m->m_dwPartLength[0], 10u);
  std::vector<std::pair<u32, bool>> want;
  OffDown(want, 63, 10);
  EXPECT_EQ(Selection(kit), want);
  EXPECT_GE(live + 4, kit.host.LiveAllocations());  // only the base lists come again
  kit.Destroy();
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  EXPECT_NE(kit.debug.Text().find("BBMgr_QualcommMPF: dtor\n"), std::string::npos);
}

TEST(QualcommMPFErrors, SettingsAndGeometry) {
  struct Case {
    const char* what;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    std::vector<Part> parts;
    const char* unset;
    std::vector<std::pair<const char*, u32>> extra;
    u32 code;
    std::string message;
  };
  BadBlockMgr::BB_SCHEME_PARAMS wide = Pages(128, 4, 32);
  const Case cases[] = {
      {"missing empty slot's Length", Small(), {{0, 9, 5}}, "QMP Partition 16 Length", {}, 553,
       "Missing parameter: QMP Partition 16 Length"},
      {"missing End", Small(), {{0, 9, 5}}, "QMP Partition 1 End", {}, 553, "Missing parameter: QMP Partition 1 End"},
      {"End past the device", Small(), {{0, 65, 5}}, nullptr, {}, 553, "Partition End Address exceeds device size."},
      {"1024-byte main area", Pages(512, 16), {{0, 9, 5}}, nullptr, {}, 553, "Page Size is not supported"},
      {"32-bit bus", wide, {{0, 9, 5}}, nullptr, {}, 553, "device data width specified niether 16 nor 8!?"},
      {"used slot behind an empty one", Small(), {{0, 9, 5}, {kEmpty, kEmpty, 0}, {20, 29, 5}}, nullptr, {}, 553,
       "Partition layout is invalid."},
      {"data overlap", Small(), {{0, 9, 5}, {4, 29, 5}}, nullptr, {}, 553, "Partition layout is invalid."},
      {"Length past End", Small(), {{0, 9, 11}}, nullptr, {}, 553, "Partition layout is invalid."},
      {"End before Start", Small(), {{10, 5, 0}}, nullptr, {}, 553, "Partition layout is invalid."},
      {"data past the device", Small(), {{60, 64, 5}}, nullptr, {}, 553, "Partition layout is invalid."},
      {"mark offset on the end code", Small(), {{0, 9, 5}}, nullptr,
       {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 15}}, 553,
       "Bad Block Marker Offset exceeds the spare area."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    SetParts(kit, c.parts);
    if (c.unset) kit.Unset(c.unset);
    for (auto& e : c.extra) kit.Set(e.first, e.second);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0x1a); }, &msg), c.code);
    EXPECT_EQ(msg, c.message);
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
}

TEST(QualcommMPFErrors, EndOnTheDeviceSizeIsCaughtByTheMapping) {
  SchemeKit kit(Small());
  ASSERT_NE(Build(kit, {{0, 64, 5}}), nullptr);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp(); }, &msg), 32u);
  EXPECT_EQ(msg, "assert failed: endPart<m_dev_blocks");
}

TEST(QualcommMPFErrors, NoHostMemoryForAMap) {
  SchemeKit kit(Small());
  SetParts(kit, {{0, 9, 5}});
  kit.Construct(0x1a);
  kit.host.MemExhaustAfter(1);  // one map
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->Initialize(); }, &msg), 553u);
  EXPECT_EQ(msg, "Not Enough Available Memory.");
  kit.host.MemRestore();
  kit.Destroy();
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
}

TEST(QualcommMPFRegistry, EntriesOfTheSameClassBehaveAlike) {
  SchemeKit ref(Small());
  ASSERT_NE(Build(ref, {{2, 9, 5}, {10, 63, 50}}), nullptr);
  ref.PowerUp({{{3}, {}, {12}, {}}});
  const KitLayout want = ref.Walk();
  for (u32 id : {0xa7u, 0x100u, 0x124u, 0x126u, 0x128u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    ASSERT_NE(Build(kit, {{2, 9, 5}, {10, 63, 50}}, id), nullptr);
    kit.PowerUp({{{3}, {}, {12}, {}}});
    EXPECT_EQ(kit.Walk(), want);
    EXPECT_EQ(Selection(kit), Selection(ref));
  }
}
