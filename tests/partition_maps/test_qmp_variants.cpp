// QMP variants: main-area marks found page by page, on-chip ECC states, 256
// slots, run-time setting names, table sizes, and the debug lines.
#include <gtest/gtest.h>

#include "BBMgr_QMP_spBBM.h"
#include "BBMgr_Skip_MixedECC.h"
#include "BBMgr_Visteon.h"
#include "Kit7.h"

using namespace s7;

namespace {

struct MarkQuery {
  int page = -1;
  std::vector<u16> data, mask;
};

// One BB_MarkQueryPage call on engine arrays of a whole page, spare entries preset.
MarkQuery Query(BadBlockMgr* m, int index, int block) {
  MarkQuery q;
  const u32 words = m->m_page_sz_words;
  q.data.assign(words, 0x1234);
  q.mask.assign(words, 0x1234);
  EXPECT_EQ(m->BB_MarkQueryPage(index, block, q.page, q.data.data(), q.mask.data()), 1);
  return q;
}

std::vector<u16> MainMask(u32 main_words, std::vector<std::pair<u32, u16>> open) {
  std::vector<u16> v(main_words, 0xFFFF);
  for (auto& e : open) v[e.first] = e.second;
  return v;
}

}  // namespace

TEST(QmpSpecialMark, DefaultsOnTheModulesDevice) {
  SchemeKit kit(Device());
  SetParts(kit, {{0, 1023, 1000}});
  BadBlockMgr* m = kit.Build(0xdb);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->BB_QueryStyle(), BBMARK_PAGECHECK);
  EXPECT_EQ(m->BB_MarkGetNumPages(7), 2);
  for (int i = 0; i < 2; ++i) {
    MarkQuery q = Query(m, i, 7);
    EXPECT_EQ(q.page, i);
    EXPECT_EQ(std::vector<u16>(q.mask.begin(), q.mask.begin() + 1024), MainMask(1024, {{0, 0x0000}}));
    EXPECT_EQ(std::vector<u16>(q.data.begin(), q.data.begin() + 1024), MainMask(1024, {}));
    for (u32 w = 1024; w < 1056; ++w) EXPECT_EQ(q.mask[w], 0x1234) << w;  // spare entries untouched
  }
  const std::vector<std::string> lines = {
      "If use the BBM specified BBM detection, then:\n",
      "BB location in Main Area: #0(byte or word, depends on device, 0 based), takes #2 bytes\n",
      "In page #0 to #1, (0 based) of each block\n",
      "----------------------------------------------\n",
  };
  ASSERT_GE(kit.host.evt_log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(kit.host.evt_log.end() - 4, kit.host.evt_log.end()), lines);
  // The pattern's own mark table is still offered.
  EXPECT_TRUE(m->HasSpecialBBmark());
  EXPECT_EQ(Codes(m->GetSpecialBBmark()), Table(64, {{0, 2}}));
  const std::string dbg = kit.debug.Text();
  EXPECT_NE(dbg.find("BBMgr_QMP_spBBM construct\n"), std::string::npos);
  EXPECT_NE(dbg.find("BBMgr_QMP_spBBM Initialize()\n"), std::string::npos);
  kit.Destroy();
  EXPECT_NE(kit.debug.Text().find("BBMgr_QMP_spBBM Destruct()\n"), std::string::npos);
  EXPECT_EQ(kit.host.LiveAllocations(), 0u);
}

TEST(QmpSpecialMark, SettingsAndMaskEntries) {
  struct Case {
    const char* what;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    std::vector<std::pair<const char*, u32>> set;
    int first_page, pages;
    std::vector<std::pair<u32, u16>> open;
  };
  BadBlockMgr::BB_SCHEME_PARAMS dev = Device();
  const Case cases[] = {
      {"16-bit, 3 bytes at word 10", dev, {{"BBM location in Main Area", 10}, {"BBM bytes in Main Area", 3}}, 0, 2,
       {{10, 0x0000}, {11, 0xFF00}}},
      {"16-bit, 4 bytes at word 1022", dev, {{"BBM location in Main Area", 1022}, {"BBM bytes in Main Area", 4}}, 0, 2,
       {{1022, 0x0000}, {1023, 0x0000}}},
      {"bytes past the main area ignored", dev, {{"BBM location in Main Area", 1022}, {"BBM bytes in Main Area", 5}}, 0,
       2, {{1022, 0x0000}}},
      {"location past the main area ignored", dev, {{"BBM location in Main Area", 1024}}, 0, 2, {{0, 0x0000}}},
      {"8-bit, 2 bytes at 5", Byte512(), {{"BBM location in Main Area", 5}, {"BBM bytes in Main Area", 2}}, 0, 2,
       {{5, 0xFF00}, {6, 0xFF00}}},
      {"65 pages ignored", dev, {{"BBM location Pages", 65}}, 0, 2, {{0, 0}}},
      {"page 64 ignored", dev, {{"BBM location Page within Block", 64}}, 0, 2, {{0, 0}}},
      {"page 63 alone", dev, {{"BBM location Page within Block", 63}, {"BBM location Pages", 1}}, 63, 1, {{0, 0}}},
      {"page 63, count cut to the block", dev, {{"BBM location Page within Block", 63}}, 63, 1, {{0, 0}}},
      {"all 64 pages", dev, {{"BBM location Pages", 64}}, 0, 64, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    SetParts(kit, {{0, 63, 50}});
    for (auto& e : c.set) kit.Set(e.first, e.second);
    BadBlockMgr* m = kit.Build(0xdb);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->BB_MarkGetNumPages(3), c.pages);
    MarkQuery q = Query(m, c.pages - 1, 3);
    EXPECT_EQ(q.page, c.first_page + c.pages - 1);
    const u32 main = m->m_mainarea_sz_words;
    EXPECT_EQ(std::vector<u16>(q.mask.begin(), q.mask.begin() + main), MainMask(main, c.open));
  }
}

TEST(QmpSpecialMark, ResultsBuildTheEnginesTable) {
  SchemeKit kit(Device());
  SetParts(kit, {{0, 1023, 1000}});
  kit.Set("BBM location in Main Area", 10);
  kit.Set("BBM bytes in Main Area", 3);
  BadBlockMgr* m = kit.Build(0xdb);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->BB_InitialHandleBBMark(), 1);
  std::vector<u16> r(1056, 0);
  r[9] = 0xF;  // outside the mark: not counted
  EXPECT_EQ(m->BB_MarkAnalyzePageResult(0, 5, r.data()), 0);
  r[11] = 0x4;  // socket index 2 differs in the mark's second word
  EXPECT_EQ(m->BB_MarkAnalyzePageResult(0, 5, r.data()), 4);
  r[11] = 0;
  r[10] = 0x101;  // high bits are not sockets
  EXPECT_EQ(m->BB_MarkAnalyzePageResult(1, 5, r.data()), 1);
  std::vector<u8> scan(1024, 0xEE);
  EXPECT_TRUE(m->BB_GetBadBlockInfo(scan.data()));
  EXPECT_EQ(scan[5], 5u);
  EXPECT_EQ(scan[4], 0u);
  // A new scan starts from an empty table.
  m->BB_InitialHandleBBMark();
  m->BB_GetBadBlockInfo(scan.data());
  EXPECT_EQ(scan[5], 0u);
  // The blocks the engine then reports are mapped as usual.
  kit.PowerUp({{{}, {}, {5}, {}}});
  EXPECT_EQ(kit.Translate(5)[2], 6u);
  EXPECT_EQ(kit.Translate(5)[0], 5u);
}

TEST(QmpSpecialMark, WideBusRefused) {
  SchemeKit kit(Device());
  SetParts(kit, {{0, 1023, 1000}});
  BBMgr_QMP_spBBM* m = static_cast<BBMgr_QMP_spBBM*>(kit.Build(0xdb));
  ASSERT_NE(m, nullptr);
  m->m_dev_word_size = 4;
  std::vector<u16> d(1056), k(1056);
  int page = 0;
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { m->BB_MarkQueryPage(0, 0, page, d.data(), k.data()); }, &msg), 553u);
  EXPECT_EQ(msg, "DEVICE WIDTH not supported!\n");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { m->BB_MarkAnalyzePageResult(0, 0, d.data()); }, &msg), 553u);
  m->m_dev_word_size = 2;
}

TEST(QmpMixedEcc, OnChipEccFromPartition2) {
  SchemeKit kit(Device());
  kit.Set("Special BB Mark Valid", 1);
  kit.Set("Bad Block Marker Offset", 4);
  SetParts(kit, {{0, 199, 190}, {200, 1023, 800}});
  BadBlockMgr* m = kit.Build(0x103);
  ASSERT_NE(m, nullptr);
  for (int b : {0, 199}) EXPECT_EQ(m->QueryExpOnChipECCState(b), 0) << b;
  for (int b : {200, 1023}) EXPECT_EQ(m->QueryExpOnChipECCState(b), 15) << b;
  EXPECT_FALSE(m->HasSpecialBBmark());
  EXPECT_EQ(m->GetSpecialBBmark(), nullptr);
  kit.PowerUp({{{3}, {}, {}, {}}});
  EXPECT_EQ(kit.Translate(3)[0], 4u);

  SchemeKit one(Device());
  SetParts(one, {{0, 1023, 1000}});
  ASSERT_NE(one.Build(0x103), nullptr);
  for (int b : {0, 200, 1023}) EXPECT_EQ(one.scheme->QueryExpOnChipECCState(b), 0) << b;
}

TEST(QmpVariants, BehaveAsTheQmpMapping) {
  SchemeKit ref(Small());
  SetParts(ref, {{2, 9, 5}, {10, 63, 50}});
  ASSERT_NE(ref.Build(0x1a), nullptr);
  ref.PowerUp({{{3}, {}, {12}, {}}});
  const KitLayout want = ref.Walk();
  for (u32 id : {0xe7u, 0x9au, 0x103u, 0x127u, 0x109u}) {
    SCOPED_TRACE(id);
    SchemeKit kit(Small());
    SetParts(kit, {{2, 9, 5}, {10, 63, 50}}, "QMP", 1, id == 0x109 ? 256 : 16);
    ASSERT_NE(kit.Build(id), nullptr);
    kit.PowerUp({{{3}, {}, {12}, {}}});
    EXPECT_EQ(kit.Walk(), want);
    EXPECT_EQ(Selection(kit), Selection(ref));
    EXPECT_EQ(kit.host.block_enable_updates, id == 0x109 ? 256u : 16u);
    if (id != 0x103) {
      EXPECT_EQ(Codes(kit.scheme->GetSpecialBBmark()), Codes(ref.scheme->GetSpecialBBmark()));
    }
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
  SchemeKit brcm(Small());
  SetParts(brcm, {{2, 9, 5}});
  brcm.Build(0xe7);
  brcm.Destroy();
  const std::string dbg = brcm.debug.Text();
  for (const char* l : {"BBMgr_QMP_BRCM_ECC construct\n", "BBMgr_QMP_BRCM_ECC Initialize()\n",
                        "BBMgr_QMP_BRCM_ECC Destruct()\n", "BBMgr_QualcommMPF: dtor\n"})
    EXPECT_NE(dbg.find(l), std::string::npos) << l;
}

TEST(QmpVariants, TablesWithoutPageSizeCheck) {
  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    u32 codes;
  };
  const Case cases[] = {{Device(), 64}, {Pages(512, 16), 32}, {Pages(4096, 224), 448}, {Byte512(), 16}};
  for (u32 id : {0x9au, 0x103u, 0x127u, 0x109u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(id);
      SchemeKit kit(c.geo);
      SetParts(kit, {{0, 9, 5}}, "QMP", 1, id == 0x109 ? 256 : 16);
      BadBlockMgr* m = kit.Build(id);
      ASSERT_NE(m, nullptr);
      const u16* t = id == 0x103 ? kit.As<BBMgr_Skip_MixedECC>()->m_pSpecialBBmark : m->GetSpecialBBmark();
      EXPECT_EQ(Codes(t).size(), c.codes);
      EXPECT_EQ(t[0], c.geo.bus_width == 8 ? 4 : 2);
    }
  }
}

TEST(QmpVisteon, TwoHundredFiftySixSlots) {
  SchemeKit kit(Device());
  std::vector<Part> parts;
  for (u32 j = 0; j < 256; ++j) parts.push_back({4 * j, 4 * j + 3, 3});
  SetParts(kit, parts, "QMP", 1, 256);
  BBMgr_Visteon* m = static_cast<BBMgr_Visteon*>(kit.Build(0x109));
  ASSERT_NE(m, nullptr);
  std::vector<std::pair<u32, bool>> want = {{1023, false}};
  for (u32 j = 256; j-- > 1;) want.push_back({4 * j - 1, false});
  EXPECT_EQ(Selection(kit), want);
  EXPECT_EQ(m->m_dwPad[255], 1u);
  EXPECT_EQ(m->m_dwPad[0], 0u);
  SocketBlocks bad;
  bad[1] = {1000, 1001};  // slot 250 has one reserve block
  kit.PowerUp(bad);
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
  bool logged = false;
  for (const std::string& l : kit.host.evt_log) logged |= l == "Not enough blocks in partition 250 on SKT 3 \n";
  EXPECT_TRUE(logged);
  EXPECT_EQ(m->m_dwPartBadBlocks[1][250], 2u);
  EXPECT_EQ(kit.Translate(1020)[0], 1020u);

  SchemeKit few(Small());
  SetParts(few, {{0, 9, 5}, {10, 63, 50}}, "QMP", 1, 256);
  few.Unset("QMP Partition 256 Length");
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { few.Build(0x109); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: QMP Partition 256 Length");
}
