// Bad-block marks: the special mark table compare, the image's own marks, and the
// writers of fills, marks and new bad blocks.
#include <cstring>

#include "EngineRig.h"

namespace {
struct SchemeRig : EngineRig {
  SchemeRig() {
    ResetTestScheme();
    UseTestScheme();
  }
};

// A page of image data (big-endian 16-bit words) with its spare words given.
std::vector<u8> ImagePage(const std::vector<u16>& spare, u32 words = 1056) {
  std::vector<u8> page(words * 2, 0xFF);
  for (size_t i = 0; i < spare.size() && 1024 + i < words; ++i) be16_put(&page[(1024 + i) * 2], spare[i]);
  return page;
}
}  // namespace

TEST(SpecialMark, TableCodesDecideEachSocket) {
  struct Case {
    std::vector<u16> table;
    std::array<std::vector<u16>, 4> spare;  // spare words of block 5 page 0, per socket
    u8 bad;
  } cases[] = {
      {{2, 15}, {{{}, {0xFF00}, {}, {}}}, 0x2},
      {{1, 1, 15}, {{{0x0000, 0x0000}, {0x0000, 0xFFFF}, {0xFFFF, 0x0000}, {}}}, 0x1},
      // The first AND term leaves no socket: word 1 is never read.
      {{1, 2, 15}, {{{}, {}, {}, {0xFFFF, 0x0000}}}, 0x0},
      {{0, 0, 4, 15}, {{{0x0000}, {}, {0xFFFF, 0xFFFF, 0xFF00}, {0xFFFF, 0xFFFF, 0x00FF}}}, 0x4},
      {{0, 6, 15}, {{{}, {0xFFFF, 0x00FF}, {0xFFFF, 0xFF00}, {}}}, 0x2},
      {{15}, {{{0x0000}, {}, {}, {}}}, 0x0},
      // 32 entries, one per spare word, no end code.
      {[] {
         std::vector<u16> t(32, 0);
         t[31] = 2;
         return t;
       }(),
       {{{}, {}, [] {
                std::vector<u16> w(32, 0xFFFF);
                w[31] = 0;
                return w;
              }(),
         {}}},
       0x4},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    SchemeRig rig;
    g_test_scheme.special = c.table;
    for (unsigned d = 0; d < 4; ++d)
      if (!c.spare[d].empty()) rig.SpareWords(d, 5, 0, c.spare[d]);
    rig.Up();
    EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[5], c.bad);
  }
}

TEST(SpecialMark, WalkStopsAtTheEndOfTheSpareArea) {
  SchemeRig rig;
  rig.Init();
  rig.board.PowerOn();
  rig.e->CeSet(PIN_LOW);
  std::vector<u16> table(40, 0);  // longer than the 32 spare words, no end code
  table[35] = 2;
  const u64 reads = rig.board.Fpga().stats.gang_reads;
  EXPECT_EQ(rig.e->SpecialBBmarkCompare(table.data()), 0u);
  EXPECT_EQ(rig.board.Fpga().stats.gang_reads - reads, 32u);
}

TEST(SpecialMark, SpecialFlagValueMarksTheBadSockets) {
  {
    SchemeRig rig;
    g_test_scheme.special = {1, 15};
    rig.Set("Bad Block Flag Type", 1);
    rig.Set("Special BB flag", 0x5A5A);
    rig.SpareWords(2, 5, 0, {0x5A5A});
    rig.SpareWords(1, 5, 0, {0x0000});
    rig.Up();
    EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[5], 0x4u);
    EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[6], 0x0u);
  }
  {
    SchemeRig rig;
    g_test_scheme.special = {1, 15};
    rig.Set("Bad Block Flag Type", 1);
    rig.Init();
    SimHost::Raise r = rig.RaiseOf([&] { rig.e->PowerUp(); });
    EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
    EXPECT_EQ(r.message, "Cannot find Special BB mark");
  }
}

TEST(ImageMarks, PageCarryingAMarkIsRefused) {
  struct Case {
    const char* what;
    std::vector<u16> table;  // empty: no table
    std::vector<u16> spare;
    BadBlockMgr::DATA_MODE_E mode;
    const char* line;  // null: accepted
  } cases[] = {
      {"no table, mark word erased", {}, {0xFFFF}, BadBlockMgr::DATA_MODE_SINGLE, nullptr},
      {"no table, one bit clear", {}, {0xFFFE}, BadBlockMgr::DATA_MODE_SINGLE,
       "m_DataWidth = 16, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, m_BadBlkmarkOffset = 0\n"},
      {"OR term on word 0", {2, 15}, {0xFF00}, BadBlockMgr::DATA_MODE_SINGLE,
       "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  1\n"},
      {"OR term, socket buffers", {2, 15}, {0xFF00}, BadBlockMgr::DATA_MODE_PER_SOCKET,
       "Datafile has invalid bad block mark: blk=3, page=1 skt=0 BBmark != NULL i =  1\n"},
      {"AND term good", {1, 2, 15}, {0xFFFF, 0x0000}, BadBlockMgr::DATA_MODE_SINGLE, nullptr},
      {"only AND terms, none good", {1, 15}, {0x0000}, BadBlockMgr::DATA_MODE_SINGLE,
       "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  1\n"},
      {"table starting with the end code", {15}, {0xFFFF}, BadBlockMgr::DATA_MODE_SINGLE,
       "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  0\n"},
      {"low byte of word 2 clear", {0, 0, 4, 15}, {0, 0, 0xFF00}, BadBlockMgr::DATA_MODE_SINGLE,
       "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  3\n"},
      {"low byte of word 2 set", {0, 0, 4, 15}, {0, 0, 0x00FF}, BadBlockMgr::DATA_MODE_SINGLE, nullptr},
      {"high byte", {6, 15}, {0x00FF}, BadBlockMgr::DATA_MODE_SINGLE,
       "Datafile has invalid bad block mark: blk=3, page=1 BBmark != NULL i =  1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineRig rig;
    rig.Init();
    std::vector<u8> page = ImagePage(c.spare);
    u8* data[4] = {page.data(), page.data(), page.data(), page.data()};
    const u16* table = c.table.empty() ? nullptr : c.table.data();
    SimHost::Raise r = rig.RaiseOf([&] { rig.e->CheckImageBadBlkmark(1056, data, c.mode, 3, 1, table); });
    if (!c.line) {
      EXPECT_EQ(r.code, 0u) << r.message;
      continue;
    }
    EXPECT_EQ(r.code, (u32)EXC_CONFIG);
    EXPECT_EQ(r.message, c.line);
    EXPECT_TRUE(rig.Posted(c.line));
    if (!table) {
      EXPECT_TRUE(rig.Posted("Datafile has invalid bad block mark: blk=3, page=1\n"));
    }
  }
}

TEST(ImageMarks, WhatTheCheckLeavesAlone) {
  EngineRig rig;
  rig.Set("BB: mark mask", 0x00FF);
  rig.Init();
  std::vector<u8> bad = ImagePage({0x0000});
  std::vector<u8> good = ImagePage({0xFFFF});
  u8* data[4] = {bad.data(), bad.data(), bad.data(), good.data()};
  // Single-buffer pages: only the last pointer is looked at.
  EXPECT_EQ(rig.RaiseOf([&] { rig.e->CheckImageBadBlkmark(1056, data, BadBlockMgr::DATA_MODE_SINGLE, 0, 0, nullptr); }).code,
            0u);
  // Bits under the mark mask do not count.
  std::vector<u8> low = ImagePage({0xFF00});
  u8* low4[4] = {low.data(), nullptr, low.data(), nullptr};
  EXPECT_EQ(rig.RaiseOf([&] { rig.e->CheckImageBadBlkmark(1056, low4, BadBlockMgr::DATA_MODE_PER_SOCKET, 0, 0, nullptr); }).code,
            0u);
  // No spare data, or a standard pass already done.
  u8* bad4[4] = {bad.data(), bad.data(), bad.data(), bad.data()};
  EXPECT_EQ(rig.RaiseOf([&] { rig.e->CheckImageBadBlkmark(1024, bad4, BadBlockMgr::DATA_MODE_PER_SOCKET, 0, 0, nullptr); }).code,
            0u);
  rig.e->m_bImageMarksDone = true;
  EXPECT_EQ(rig.RaiseOf([&] { rig.e->CheckImageBadBlkmark(1056, bad4, BadBlockMgr::DATA_MODE_PER_SOCKET, 0, 0, nullptr); }).code,
            0u);
  rig.e->m_bImageMarksDone = false;
  // A table longer than the page's spare data stops at its last word.
  std::vector<u8> shortpage(1028 * 2, 0x00);
  u8* s4[4] = {nullptr, nullptr, nullptr, shortpage.data()};
  std::vector<u16> table(40, 1);
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->CheckImageBadBlkmark(1028, s4, BadBlockMgr::DATA_MODE_SINGLE, 0, 0, table.data()); });
  EXPECT_EQ(r.message, "Datafile has invalid bad block mark: blk=0, page=0 BBmark != NULL i =  4\n");
}

TEST(MarkWriters, NewBadBlocksAreWrittenOneSocketAtATime) {
  SchemeRig rig;
  g_test_scheme.mark_bad_result = 0;
  g_test_scheme.new_bad = {{{5, 9}, {}, {9}, {}}};
  g_test_scheme.new_bad_pages = 2;
  g_test_scheme.new_bad_fill = 0x00;
  rig.Mark(0, 9);  // already bad on socket index 0 at the scan
  rig.Up();
  rig.host().ClearRecords();
  rig.e->WriteNewBadBlocks();
  const std::vector<u16> zero(1056, 0), erased(1056, 0xFFFF);
  EXPECT_EQ(rig.dut(0).PageData(5, 0), zero);
  EXPECT_EQ(rig.dut(0).PageData(5, 1), zero);
  EXPECT_EQ(rig.dut(0).PageData(5, 2), erased);
  EXPECT_EQ(rig.dut(1).PageData(5, 0), erased);
  EXPECT_EQ(rig.dut(2).PageData(9, 1), zero);
  EXPECT_EQ(rig.dut(2).PageData(5, 0), erased);
  EXPECT_EQ(rig.dut(0).ReadWord(9, 0, 0), 0xFFFF);  // skipped there
  EXPECT_TRUE(rig.debug().Contains("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:DUT0-5, DUT2-9, \n"));
  EXPECT_EQ(rig.host().EnabledDutMask(), 0xFu);
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST(MarkWriters, FillBadBlockZeroesPagesZeroAndOneWhereTheBlockIsBad) {
  SchemeRig rig;
  rig.Mark(1, 3);
  rig.Mark(3, 3);
  rig.Mark(2, 8);
  rig.Up();
  rig.e->FillBadBlock();
  const std::vector<u16> zero(1056, 0), erased(1056, 0xFFFF);
  for (unsigned d : {1u, 3u}) {
    EXPECT_EQ(rig.dut(d).PageData(3, 0), zero) << d;
    EXPECT_EQ(rig.dut(d).PageData(3, 1), zero) << d;
    EXPECT_EQ(rig.dut(d).PageData(3, 2), erased) << d;
  }
  EXPECT_EQ(rig.dut(0).PageData(3, 0), erased);
  EXPECT_EQ(rig.dut(2).PageData(3, 0), erased);
  EXPECT_EQ(rig.dut(2).PageData(8, 1), zero);
  EXPECT_EQ(rig.host().EnabledDutMask(), 0xFu);

  rig.host().MemExhaustAlways();
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->FillBadBlock(); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message, "No enough memory allocated\n");
}

TEST(MarkWriters, MarkPatternNeedsALargePageDevice) {
  EngineRig rig;
  rig.Up();
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->MarkBadBlock(); });
  EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
  EXPECT_EQ(r.message, "MarkBadBlock() can only run with large page device!");
}

TEST(MarkWriters, SetBadBlockMarksRescansAndReportsToTheScheme) {
  SchemeRig rig;
  rig.Up();
  rig.Mark(2, 40);
  g_test_record = TestSchemeRecord();
  rig.e->SetBadBlockMarks();
  EXPECT_EQ(g_test_record.reports, (std::vector<std::pair<u16, u32>>{{0x4, 40}}));
  const std::vector<std::string> want = {"NewDevicesNotify", "BB_InitialHandleBBMark", "ReportBadBlock",
                                         "PostBadBlockInfo", "BadBlocksReadNotify"};
  EXPECT_EQ(g_test_record.calls, want);
}
