// The initial bad-block scan: the engine's own mark scan, the table and page-check
// styles of a scheme, and the fall-backs of "bad block detection".
#include <cstring>

#include "EngineRig.h"

namespace {
struct SchemeRig : EngineRig {
  SchemeRig() {
    ResetTestScheme();
    UseTestScheme();
  }
};

void PlantWord(EngineRig& rig, unsigned dut, u32 block, u32 page, u32 col, u16 value) {
  rig.dut(dut).ProgramRaw(block, page, col, &value, 1);
}

const std::vector<std::string> kStyleCalls = {"BB_InitialHandleBBMark", "BB_TableQueryPage", "BB_TableAnalyzeResult",
                                              "BB_MarkQueryPage", "BB_GetBadBlockInfo"};
size_t StyleCalls() {
  size_t n = 0;
  for (const auto& c : g_test_record.calls)
    if (c != "BB_InitialHandleBBMark" && std::find(kStyleCalls.begin(), kStyleCalls.end(), c) != kStyleCalls.end()) ++n;
  return n;
}
}  // namespace

TEST(OwnScan, MarkWordOfPagesZeroAndOne) {
  SchemeRig rig;
  struct Where {
    unsigned dut;
    u32 block, page, spare_word;
    u16 value;
    bool bad;
  } marks[] = {
      {0, 10, 0, 0, 0x0000, true},   {1, 11, 1, 0, 0xFFFE, true},   {2, 12, 2, 0, 0x0000, false},
      {3, 13, 0, 1, 0x0000, false},  {0, 14, 63, 0, 0x0000, false}, {1, 15, 0, 0, 0xFFFF, false},
  };
  for (const Where& m : marks) PlantWord(rig, m.dut, m.block, m.page, 1024 + m.spare_word, m.value);
  rig.Up();
  for (const Where& m : marks)
    EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[m.block], m.bad ? (1u << m.dut) : 0u) << "block " << m.block;
  EXPECT_TRUE(rig.debug().Contains("StdNand::BadBlockMemUpdate(): read 0xFFFE on blk 11, page 1 on DUT2\n"));
  EXPECT_EQ(StyleCalls(), 0u);  // the scheme's style operations are not used
}

TEST(OwnScan, MarkPagesFromTheDeviceFlags) {
  _parms.flags3 = 0x70;  // pages 0, 62 and 63
  SchemeRig rig;
  rig.Init();
  EXPECT_EQ(rig.e->GetBBMarkPages(0), 3);
  EXPECT_EQ(rig.e->GetRealBBMarkPage(0, 0), 0);
  EXPECT_EQ(rig.e->GetRealBBMarkPage(0, 1), 62);
  EXPECT_EQ(rig.e->GetRealBBMarkPage(0, 2), 63);
  EXPECT_EQ(rig.e->GetRealBBMarkPage(0, 3), -1);
  PlantWord(rig, 0, 20, 63, 1024, 0);
  PlantWord(rig, 1, 21, 1, 1024, 0);
  rig.e->PowerUp();
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[20], 0x1u);
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[21], 0x0u);
}

TEST(OwnScan, ZeroMarkMeansBadWhenTheDeviceSaysSo) {
  _parms.flags3 = 0x80;
  SchemeRig rig;
  PlantWord(rig, 2, 30, 0, 1024, 0x0000);
  PlantWord(rig, 3, 30, 0, 1024, 0x1234);
  rig.Up();
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[30], 0x4u);
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[31], 0x0u);
}

TEST(OwnScan, EightBitMarkingComparesOneByteByTheImageByteOrder) {
  AlgoFactorySet([]() -> KVAlgorithm* {
    return StdNand::CreateObj(&_parms, _pins, _sects, &alg_params, 0, 0, 0, 0, 0, true);
  });
  for (bool swapped : {false, true}) {
    SchemeRig rig;
    if (swapped) rig.host().options.insert(8);
    PlantWord(rig, 0, 40, 0, 1024, 0x00FF);  // high byte 0
    PlantWord(rig, 1, 40, 0, 1024, 0xFF00);  // low byte 0
    rig.Up();
    EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[40], swapped ? 0x2u : 0x1u) << swapped;
  }
  AlgoFactorySet(nullptr);
}

TEST(OwnScan, Fill00ZeroesTheMarkPagesOnTheBadSocketOnly) {
  SchemeRig rig;
  rig.Set("Fill00 to Initial BB", 1);
  PlantWord(rig, 2, 3, 0, 1024, 0x0000);
  PlantWord(rig, 0, 3, 0, 5, 0x1234);
  rig.Up();
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[3], 0x4u);
  for (u32 page : {0u, 1u}) {
    std::vector<u16> data = rig.dut(2).PageData(3, page);
    EXPECT_EQ(std::count(data.begin(), data.end(), 0), 1056) << page;
  }
  EXPECT_TRUE(rig.dut(2).PageData(3, 2) == std::vector<u16>(1056, 0xFFFF));
  EXPECT_EQ(rig.dut(0).ReadWord(3, 0, 5), 0x1234);
  EXPECT_EQ(rig.dut(0).ReadWord(3, 0, 0), 0xFFFF);
  EXPECT_EQ(rig.dut(1).ReadWord(3, 1, 0), 0xFFFF);
  // All sockets are back in the job.
  EXPECT_EQ(rig.host().EnabledDutMask(), 0xFu);
}

TEST(OwnScan, SafetyIdCheckDuringTheScan) {
  SchemeRig rig;
  rig.Up();
  rig.dut(1).SetMakerIdFault(0x00);  // host socket 3
  rig.host().ClearRecords();
  rig.host().report_false_always = true;
  EXPECT_EQ(rig.e->BadBlockMemUpdate(rig.e->m_SecondaryBadBlockInfo_p), 1);
  EXPECT_TRUE(rig.Posted("StdNand::BadBlockMemUpdate(): ID read failed at blk=0 on socket(s): 3, "));
  ASSERT_EQ(rig.host().fail_reports.size(), 1u);
  EXPECT_EQ(rig.host().fail_reports[0].op, AlgorithmTypes::IDCHECK);
  EXPECT_EQ(rig.host().fail_reports[0].value, 0x2Cu);
  EXPECT_EQ(rig.host().scan_modes, (std::vector<u32>{0, 1}));
  EXPECT_EQ(rig.e->CmpMaskGet(), rig.e->m_DataCompMask);
}

TEST(OwnScan, BlockBeyondTheDeviceIsAnAssertion) {
  SchemeRig rig;
  rig.Init();
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->IsBlockBad(2, 1024); });
  EXPECT_EQ(r.code, (u32)EXC_ASSERT);
  EXPECT_EQ(r.message, "assert failed: nBlockNum<m_DevBlocks");
}

TEST(TableStyle, SchemeReadsItsTablePagesAndGivesTheBadBlocks) {
  SchemeRig rig;
  g_test_scheme.style = BBMARK_TABLE;
  g_test_scheme.table_pages = {{1000, 0}, {1001, 5}};
  g_test_scheme.bad_info.assign(1024, 0);
  g_test_scheme.bad_info[3] = 0x5;
  g_test_scheme.bad_info[600] = 0x8;
  rig.Set("bad block detection", 1);
  for (unsigned d = 0; d < 4; ++d) {
    PlantWord(rig, d, 1000, 0, 0, (u16)(0xA000 + d));
    PlantWord(rig, d, 1000, 0, 1055, (u16)(0xB000 + d));
    PlantWord(rig, d, 1001, 5, 7, (u16)(0xC0 + d));
  }
  rig.Mark(0, 20);  // a factory mark the engine does not read in this style
  rig.Init();
  EXPECT_TRUE(rig.Posted("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n"));
  EXPECT_TRUE(rig.Posted("BBM Use BBMARK_TABLE BB mark style\n"));
  rig.e->PowerUp();

  ASSERT_EQ(g_test_record.table_reads.size(), 2u);
  for (unsigned d = 0; d < 4; ++d) {
    const auto& p0 = g_test_record.table_reads[0][d];
    ASSERT_EQ(p0.size(), 1056u);
    EXPECT_EQ(p0[0], 0xA000 + d);
    EXPECT_EQ(p0[1], 0xFFFF);
    EXPECT_EQ(p0[1055], 0xB000 + d);
    EXPECT_EQ(g_test_record.table_reads[1][d][7], 0xC0 + d);
  }
  const std::vector<std::pair<u16, u32>> want = {{0x5, 3}, {0x8, 600}};
  EXPECT_EQ(g_test_record.reports, want);
  EXPECT_EQ(rig.e->m_PrimaryBadBlockInfo_p[20], 0u);
  EXPECT_TRUE(rig.debug().Contains("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n"));
  const std::vector<std::string> first = {"BB_InitialHandleBBMark", "BB_TableQueryPage", "BB_TableAnalyzeResult",
                                          "BB_TableQueryPage", "BB_TableAnalyzeResult", "BB_GetBadBlockInfo",
                                          "GetBlocksToMarkBad"};
  ASSERT_GE(g_test_record.calls.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(g_test_record.calls.begin(), g_test_record.calls.begin() + 7), first);
}

TEST(TableStyle, AnalysisCanEndTheTableEarly) {
  SchemeRig rig;
  g_test_scheme.style = BBMARK_TABLE;
  g_test_scheme.table_pages = {{1000, 0}, {1001, 0}, {1002, 0}};
  g_test_scheme.table_answers = {0};
  g_test_scheme.bad_info.assign(1024, 0);
  rig.Set("bad block detection", 1);
  rig.Up();
  EXPECT_EQ(g_test_record.table_reads.size(), 1u);
  EXPECT_EQ(g_test_record.Count("BB_TableQueryPage"), 1u);
}

TEST(TableStyle, NoTableWithDetectionOneFailsTheSockets) {
  SchemeRig rig;
  g_test_scheme.style = BBMARK_TABLE;
  rig.Set("bad block detection", 1);
  rig.Init();
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->PowerUp(); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message, "Unknown error calling BadBlockMemUpdate");
  EXPECT_TRUE(rig.Posted("BB mark style As error met\n"));
  auto f = rig.Reports(AlgorithmTypes::BADBLOCKINFO);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].mask, 0xFu);
  EXPECT_EQ(f[0].address, 0u);
  EXPECT_EQ(f[0].value, 0u);
  EXPECT_EQ(rig.host().scan_modes, (std::vector<u32>{0, 1}));
}

TEST(TableStyle, NoTableWithDetectionTwoFallsBackToTheMarks) {
  SchemeRig rig;
  g_test_scheme.style = BBMARK_TABLE;
  rig.Set("bad block detection", 2);
  rig.Mark(1, 20);
  rig.Up();
  EXPECT_TRUE(rig.Posted("Use BBMARK_DEFAULT BB mark style As error met\n"));
  EXPECT_EQ(g_test_record.reports, (std::vector<std::pair<u16, u32>>{{0x2, 20}}));
  EXPECT_TRUE(rig.host().fail_reports.empty());
}

TEST(TableStyle, DetectionOffLeavesTheStyleUnasked) {
  SchemeRig rig;
  g_test_scheme.style = BBMARK_TABLE;
  g_test_scheme.table_pages = {{1000, 0}};
  rig.Mark(1, 20);
  rig.Up();
  EXPECT_EQ(rig.e->m_BBMarkStyle, BBMARK_DEFAULT);
  EXPECT_EQ(StyleCalls(), 0u);
  EXPECT_EQ(g_test_record.reports, (std::vector<std::pair<u16, u32>>{{0x2, 20}}));
}

TEST(PageCheckStyle, EachWordComparedUnderTheSchemesMask) {
  SchemeRig rig;
  g_test_scheme.style = BBMARK_PAGECHECK;
  g_test_scheme.mark_pages = 1;
  g_test_scheme.mark_query = [](int, int, int& page, u16* data, u16* mask) {
    page = 2;
    for (u32 w = 0; w < 1056; ++w) mask[w] = 0xFFFF;
    data[10] = 0x1234;
    mask[10] = 0x0000;
    data[11] = 0x0000;
    mask[11] = 0xFF00;  // only the low byte
  };
  g_test_scheme.bad_info.assign(1024, 0);
  g_test_scheme.bad_info[7] = 0x2;
  rig.Set("bad block detection", 1);
  for (unsigned d = 0; d < 4; ++d) {
    PlantWord(rig, d, 7, 2, 10, d == 1 ? 0x1235 : 0x1234);
    PlantWord(rig, d, 7, 2, 11, d == 3 ? 0x0001 : 0xAB00);
  }
  rig.Init();
  EXPECT_TRUE(rig.Posted("BBM Use BBMARK_PAGECHECK BB mark style\n"));
  rig.e->PowerUp();
  ASSERT_EQ(g_test_record.check_results.size(), 1024u);
  EXPECT_EQ(g_test_record.check_pages[7], (std::pair<int, int>{7, 2}));
  const std::vector<u16>& r7 = g_test_record.check_results[7];
  EXPECT_EQ(r7[10], 0x2u);
  EXPECT_EQ(r7[11], 0x8u);
  EXPECT_EQ(r7[12], 0x0u);
  EXPECT_EQ(g_test_record.check_results[8][10], 0xFu);  // an erased page differs everywhere
  EXPECT_EQ(g_test_record.reports, (std::vector<std::pair<u16, u32>>{{0x2, 7}}));
}

TEST(PageCheckStyle, AnActiveSocketInTheHighByteEndsTheScan) {
  SchemeRig rig;
  g_test_scheme.style = BBMARK_PAGECHECK;
  g_test_scheme.mark_pages = 2;
  g_test_scheme.mark_analyze = [](int index, int block, u16*) { return block == 3 && index == 0 ? 0x0400 : 0; };
  g_test_scheme.bad_info.assign(1024, 0);
  rig.Set("bad block detection", 1);
  rig.Up();
  // Blocks 0..2 with two pages each, then the first page of block 3.
  EXPECT_EQ(g_test_record.check_pages.size(), 7u);
  EXPECT_EQ(g_test_record.check_pages.back(), (std::pair<int, int>{3, 0}));
}

namespace {
// Host memory running out while the scheme-driven scans take their page
// buffers: the raise names the buffer, and those already taken go back.
struct ScanMemoryCase {
  const char* name;
  BBMARK_STYLE_E style;
  u32 granted;  // buffers the host grants before it runs out
  const char* message;
};
const ScanMemoryCase kScanMemory[] = {
    {"Table0", BBMARK_TABLE, 0, "No enough memory allocated\n"},
    {"Table1", BBMARK_TABLE, 1, "No enough memory allocated\n"},
    {"Table3", BBMARK_TABLE, 3, "No enough memory allocated\n"},
    {"PageCheck0", BBMARK_PAGECHECK, 0, "NO enough memory for pcompdata\n"},
    {"PageCheck1", BBMARK_PAGECHECK, 1, "NO enough memory for pcompmask\n"},
    {"PageCheck2", BBMARK_PAGECHECK, 2, "NO enough memory for pcompresult\n"},
};
void PrintTo(const ScanMemoryCase& c, std::ostream* os) { *os << c.name; }

class ScanMemory : public ::testing::TestWithParam<ScanMemoryCase> {};

TEST_P(ScanMemory, BuffersAlreadyTakenGoBack) {
  const ScanMemoryCase& c = GetParam();
  SchemeRig rig;
  g_test_scheme.style = c.style;
  g_test_scheme.table_pages = {{1000, 0}};
  g_test_scheme.mark_pages = 1;
  rig.Set("bad block detection", 1);
  rig.Init();
  ASSERT_EQ(rig.e->m_BBMarkStyle, c.style);
  const u32 live = rig.host().LiveAllocations();
  const size_t asked = rig.host().mem_requests.size();
  rig.host().MemExhaustAfter(c.granted);
  const SimHost::Raise r = rig.RaiseOf([&] { rig.e->PowerUp(); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message, c.message);
  EXPECT_EQ(rig.host().mem_requests.size() - asked, c.granted + 1u);
  EXPECT_EQ(rig.host().LiveAllocations(), live);
  rig.host().MemRestore();
}

INSTANTIATE_TEST_SUITE_P(Styles, ScanMemory, ::testing::ValuesIn(kScanMemory),
                         [](const ::testing::TestParamInfo<ScanMemoryCase>& i) { return std::string(i.param.name); });
}  // namespace
