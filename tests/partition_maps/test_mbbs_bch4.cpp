// Multi bad-block scheme with a BCH4 table: boot groups, table placement, required
// good blocks, the table page bytes and the read-back.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_MBBS_MPF_BCH4.h"
#include "Kit7.h"

using namespace s7;

namespace {

// The module's device with 2 pages per block.
BadBlockMgr::BB_SCHEME_PARAMS Geo() {
  BadBlockMgr::BB_SCHEME_PARAMS p = Device();
  p.pages_per_block = 2;
  return p;
}

bool Logged(const SchemeKit& kit, const std::string& line) {
  for (const std::string& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}

BBMgr_MBBS_MPF_BCH4* Build(SchemeKit& kit, const std::vector<Slot>& slots = {{0, 6, 6}, {6, 900, 1000}}) {
  SetMbbs(kit, slots);
  kit.Build(0xf9);
  return kit.As<BBMgr_MBBS_MPF_BCH4>();
}

std::vector<u8> Page(const u8* p) { return std::vector<u8>(p, p + 2112); }

}  // namespace

TEST(MbbsBch4, DefaultsAndTableBlocks) {
  SchemeKit kit(Geo());
  BBMgr_MBBS_MPF_BCH4* m = Build(kit);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_dwBBSPartition, 0u);
  EXPECT_EQ(m->m_dwBootGroup, 3u);
  EXPECT_EQ(m->m_dwTableLocation, 1023u);
  EXPECT_EQ(m->m_dwTableBlocks, 4u);
  EXPECT_EQ(m->m_bResetVersion, 0u);
  EXPECT_EQ(m->BB_QueryStyle(), BBMARK_TABLE);
  EXPECT_EQ(m->BB_TableGetNumPages(), 4);
  EXPECT_FALSE(Logged(kit, "Warning: BBT reserved block 1023 may be replaced with BBT information!\n"));
  {
    // Partition data reaching the table blocks: both are named.
    SchemeKit full(Geo());
    ASSERT_NE(Build(full, {{0, 6, 6}, {6, 1018, 1018}}), nullptr);
    EXPECT_TRUE(Logged(full, "Warning: BBT reserved block 1023 may be replaced with BBT information!\n"));
    EXPECT_TRUE(Logged(full, "Warning: BBT reserved block 1022 may be replaced with BBT information!\n"));
  }
  EXPECT_TRUE(kit.host.BlockSelected(1, 1023));
  EXPECT_TRUE(kit.host.BlockSelected(1, 1022));
  // Table blocks 1023 and 1021 bad: the copies go to 1022 and 1020.
  kit.PowerUp({{{1021, 1023}, {}, {}, {}}});
  EXPECT_EQ(kit.Translate(1023)[0], 1022u);
  EXPECT_EQ(kit.Translate(1022)[0], 1020u);
  EXPECT_EQ(kit.Translate(1023)[1], 1023u);
  EXPECT_EQ(kit.Translate(1022)[1], 1022u);
  kit.host.ClearRecords();
  kit.PowerUp({{{}, {1020, 1021, 1022, 1023}, {}, {}}});
  EXPECT_TRUE(Logged(kit, "Not enough blocks to store BBTable on SKT 3 \n"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 2u);
}

TEST(MbbsBch4, BootGroupsAndRequiredGood) {
  SchemeKit kit(Geo());
  kit.Set("Good Block 0 number", 7);
  kit.Set("Good Block 1 number", 2000);  // past the device: passed over
  ASSERT_NE(Build(kit), nullptr);
  EXPECT_TRUE(Logged(kit, "0. block 7 must be good"));
  kit.PowerUp({{{1, 2}, {}, {7}, {}}});
  EXPECT_EQ(kit.Translate(0)[0], 0u);
  EXPECT_EQ(kit.Translate(1)[0], kEmpty);
  EXPECT_EQ(kit.Translate(2)[0], kEmpty);
  for (u32 k = 3; k < 6; ++k) EXPECT_EQ(kit.Translate(k)[0], k);
  EXPECT_EQ(kit.Translate(6)[0], 6u);
  EXPECT_TRUE(Logged(kit, "Dut 2 found bad block at 7"));
  ASSERT_EQ(kit.host.fail_reports.size(), 1u);
  EXPECT_EQ(kit.host.fail_reports[0].mask, 4u);
  EXPECT_EQ(kit.host.fail_reports[0].value, 255u);
  // A whole group bad fails the socket for slot 0.
  kit.host.ClearRecords();
  kit.PowerUp({{{3, 4, 5}, {}, {}, {}}});
  EXPECT_TRUE(Logged(kit, "Not enough blocks in partition 0 on SKT 4 \n"));
  // Pages of unplaced blocks are withheld on their socket.
  kit.host.image.assign((size_t)1024 * 2 * 2112, 0x33);
  ImagePageInfo w = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4];
  kit.scheme->PageDataGet(4, 0, mode, pages, w);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  EXPECT_EQ(pages[0], nullptr);
  EXPECT_NE(pages[1], nullptr);
}

TEST(MbbsBch4, FreshTablePageBytes) {
  SchemeKit kit(Geo());
  BBMgr_MBBS_MPF_BCH4* m = Build(kit);
  ASSERT_NE(m, nullptr);
  kit.PowerUp({{{}, {0, 5, 1023}, {}, {}}});
  kit.host.image.assign((size_t)1024 * 2 * 2112, 0x33);
  ImagePageInfo w = kit.WholeWindow();
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4];
  m->PageDataGet(1023, 0, mode, pages, w);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_SOCKET);
  const std::vector<u8> p0 = Page(pages[0]);
  u8 ff[512], code[8];
  std::memset(ff, 0xFF, sizeof ff);
  ::BCH_4bits_m13(ff, code, 512, 8);
  for (u32 k = 0; k < 4; ++k) {
    for (u32 i = 0; i < 512; ++i) ASSERT_EQ(p0[520 * k + i], 0xFF) << k << " " << i;
    for (u32 i = 0; i < 8; i += 2) {
      EXPECT_EQ(p0[520 * k + 512 + i], code[i + 1]);
      EXPECT_EQ(p0[520 * k + 513 + i], code[i]);
    }
  }
  EXPECT_EQ(std::vector<u8>(p0.begin() + 2104, p0.begin() + 2108), (std::vector<u8>{0x62, 0x42, 0x30, 0x74}));
  EXPECT_EQ(p0[2109], 0xFF);
  const std::vector<u8> p1 = Page(pages[1]);
  EXPECT_EQ(p1[1], 0xFC);
  EXPECT_EQ(p1[0], 0xF3);
  EXPECT_EQ(p1[254], 0x3F);
  EXPECT_EQ(m->m_pTablePage[1][0], 0xFC);
  m->PageDataGet(1022, 0, mode, pages, w);
  EXPECT_EQ(std::vector<u8>(pages[2] + 2104, pages[2] + 2108), (std::vector<u8>{0x74, 0x31, 0x42, 0x62}));
  m->PageDataGet(1023, 1, mode, pages, w);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(pages[s], nullptr);
}

TEST(MbbsBch4, ReadBackKeepsEntriesAndRaisesTheVersion) {
  for (u8 version : {7, 0xFF}) {
    SCOPED_TRACE(version);
    SchemeKit kit(Geo());
    BBMgr_MBBS_MPF_BCH4* m = Build(kit);
    ASSERT_NE(m, nullptr);
    // A table as programmed: bad block 9 on every socket.
    kit.PowerUp({{{9}, {9}, {9}, {9}}});
    kit.host.image.assign((size_t)1024 * 2 * 2112, 0x33);
    ImagePageInfo w = kit.WholeWindow();
    BadBlockMgr::DATA_MODE_E mode;
    u8* pages[4];
    m->PageDataGet(1022, 0, mode, pages, w);
    std::vector<u8> flash = Page(pages[0]);
    flash[2109] = version;
    std::vector<u16> words(1056);
    for (u32 i = 0; i < 1056; ++i) words[i] = be16_get(&flash[2 * i]);
    u16* bufs[4] = {words.data(), words.data(), words.data(), words.data()};
    // New devices: the scan finds the table in the first block examined.
    EXPECT_EQ(m->BB_InitialHandleBBMark(), 1);
    int block = 0, page = 0;
    EXPECT_EQ(m->BB_TableQueryPage(1, block, page), 1);
    EXPECT_EQ(block, 1022);
    EXPECT_EQ(m->BB_TableAnalyzeResult(1, bufs), 0);
    std::vector<u8> scan(1024, 0);
    EXPECT_TRUE(m->BB_GetBadBlockInfo(scan.data()));
    EXPECT_EQ(scan[9], 0xF);
    EXPECT_EQ(scan[8], 0);
    kit.PowerUp({{{9}, {9}, {9}, {9}}});
    m->PageDataGet(1023, 0, mode, pages, w);
    EXPECT_EQ(pages[3][2109], (u8)(version + 1));
    EXPECT_EQ(pages[3][3], 0xF3);  // block 9's entry: logical byte 2, bits 2 and 3, pair-swapped
  }
}

TEST(MbbsBch4, Errors) {
  struct Case {
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    std::vector<Slot> slots;
    std::vector<std::pair<const char*, u32>> set;
    std::string message;
  };
  const Case cases[] = {
      {Small(), {{0, 6, 6}}, {}, "This BBM only support large page device."},
      {Geo(), {{0, 4, 6}, {6, 900, 1000}}, {}, "U-Boot Size must be multiple of Blocks Group."},
      {Geo(), {{0, 6, 6}}, {{"BB-Table location", 1024}}, "BB-Table location or reserved block number error."},
      {Geo(), {{0, 6, 6}}, {{"BB-Table reserved block number", 1}}, "BB-Table location or reserved block number error."},
      {Geo(), {{0, 6, 6}}, {{"BB-Table location", 2}, {"BB-Table reserved block number", 4}},
       "BB-Table location or reserved block number error."},
      {Geo(), {{0, 7, 6}}, {}, "Partition size too small for data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SchemeKit kit(c.geo);
    SetMbbs(kit, c.slots);
    for (auto& e : c.set) kit.Set(e.first, e.second);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(0xf9); }, &msg), 553u);
    EXPECT_EQ(msg, c.message);
    kit.Destroy();
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
}
