// Base behaviour of BadBlockMgr, through a scheme that overrides only what it must.
#include <gtest/gtest.h>

#include <cstring>

#include "BBMgr_None.h"
#include "BBMgr_Qualcomm.h"
#include "LM_Phapi.h"
#include "SchemeKit.h"

namespace {

// Overrides nothing but the three operations without a base body.
class PlainScheme : public BadBlockMgr {
 public:
  PlainScheme(BB_SCHEME_CTOR_ARGS) : BadBlockMgr(BB_SCHEME_CTOR_PASS) {}
  // Identity mapping: each of the four sockets gets the requested block number back. Bad blocks
  // therefore never shift the layout, which lets the tests compute image offsets directly from
  // block and page.
  void BlockNumTranslate(u32 block, u32 t[MAX_SOCKET_NUM]) override {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) t[s] = block;
  }
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return m_img_blocks; }
};

// Hands generated pages to two sockets only.
class PerSocketScheme : public PlainScheme {
 public:
  // The page buffer is filled once here and handed out unchanged for each request. Its 4096 bytes
  // only need to cover the page size of the kit that walks the scheme.
  PerSocketScheme(BB_SCHEME_CTOR_ARGS) : PlainScheme(BB_SCHEME_CTOR_PASS) { std::memset(m_page, 0x5A, sizeof m_page); }
  void PageDataGet(u32, u32, DATA_MODE_E& mode, u8* p[MAX_SOCKET_NUM], ImagePageInfo&) override {
    mode = DATA_MODE_PER_SOCKET;
    // A null pointer means that the socket gets no data for this page. The walk must then show
    // socket indexes 0 and 2 as not present instead of falling back to the image.
    p[0] = p[2] = nullptr;
    p[1] = p[3] = m_page;
  }
  u8 m_page[4096];
};

// Declares blocks 5 (socket index 1) and 7 (socket indexes 1 and 3) newly bad.
class MarkingScheme : public PlainScheme {
 public:
  MarkingScheme(BB_SCHEME_CTOR_ARGS) : PlainScheme(BB_SCHEME_CTOR_PASS) {}
  // The lists are allocated with new[] and stay allocated until CleanUpGetBlocksToMarkBad releases
  // them. Entries 0 and 2 are left as the caller set them. Block 7 comes before 5 on purpose, so
  // that a correct report has to put the blocks in ascending order.
  int GetBlocksToMarkBad(int* counts, u32** lists, u8* mark_page, int* mark_pages) override {
    lists[1] = new u32[2]{7, 5};
    counts[1] = 2;
    lists[3] = new u32[1]{7};
    counts[3] = 1;
    mark_page[0] = 0;
    *mark_pages = 2;
    return 0;
  }
  void CleanUpGetBlocksToMarkBad(int* counts, u32** lists) override {
    // Sockets without a list hold null, on which delete[] does nothing. Resetting pointer and
    // count makes a second call harmless, provided that the lists came from new[].
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      delete[] lists[s];
      lists[s] = nullptr;
      counts[s] = 0;
    }
    ++cleanups;
  }
  int cleanups = 0;
};

// The kit takes over the new scheme and, with the default second argument, also initializes it.
// Tests that need the state before Initialize call Adopt themselves with false.
BadBlockMgr* BuildPlain(SchemeKit& kit) { return kit.Adopt(BadBlockMgr::ConstructIn<PlainScheme>(kit.Params())); }

}  // namespace

// Byte sizes are words times bus width divided by 8. With 1024 + 32 words on a 16-bit bus this
// gives 2048 + 64 = 2112 bytes; 2048 + 64 words on an 8-bit bus give the same 2112.
TEST(BadBlockMgrBase, DerivedPageSizes) {
  struct Case {
    u32 main, spare;
    u8 bus;
    u32 main_bytes, spare_bytes, page_bytes, word;
  } cases[] = {
      {1024, 32, 16, 2048, 64, 2112, 2},
      {2048, 64, 8, 2048, 64, 2112, 1},
      {256, 8, 16, 512, 16, 528, 2},
  };
  for (const Case& c : cases) {
    SchemeKit kit;
    kit.params.page_main_words = c.main;
    kit.params.page_spare_words = c.spare;
    kit.params.bus_width = c.bus;
    // Adopt with false leaves the scheme uninitialized, so the word count per page can be checked
    // both before and after the explicit Initialize call below.
    BadBlockMgr* s = kit.Adopt(BadBlockMgr::ConstructIn<PlainScheme>(kit.Params()), false);
    EXPECT_EQ(s->m_page_size, c.main);
    EXPECT_EQ(s->m_mainarea_sz_words, c.main);
    EXPECT_EQ(s->m_page_sz_words, c.main + c.spare);
    EXPECT_EQ(s->m_mainarea_sz_bytes, c.main_bytes);
    EXPECT_EQ(s->m_spare_sz_bytes, c.spare_bytes);
    EXPECT_EQ(s->m_page_bytes, c.page_bytes);
    EXPECT_EQ(s->m_page_sz_bytes, c.page_bytes);
    EXPECT_EQ(s->m_dev_word_size, c.word);
    EXPECT_EQ(s->m_bus_width, c.bus);
    // Spare words count only once Initialize has run.
    EXPECT_EQ(s->NumWordsProgPerPageGet(0, 0), c.main);
    s->Initialize();
    EXPECT_EQ(s->NumWordsProgPerPageGet(0, 0), c.main + c.spare);
    EXPECT_EQ(s->NumWordsReadPerPageGet(3, 1), c.main + c.spare);
  }
}

// A scheme with only the three required operations: every page of the window on every
// socket, spare words included, and the constant answers of every other slot.
TEST(BadBlockMgrBase, PlainSchemeKeepsTheBaseAnswers) {
  SchemeKit kit;
  BadBlockMgr* s = BuildPlain(kit);
  // The inner lists hold the scanned bad blocks by socket index: block 7 on index 0, blocks 7 and
  // 9 on index 1. The layout checked below must be the same on all four sockets in spite of them.
  EXPECT_EQ(kit.PowerUp({{{7}, {7, 9}, {}, {}}}), 0);

  const KitLayout l = kit.Walk();
  ASSERT_EQ(l.blocks, kit.params.img_blocks);
  const u32 pb = kit.PageBytes();
  for (u32 b = 0; b < l.blocks; ++b)
    for (u32 p = 0; p < l.pages_per_block; ++p)
      for (int k = 0; k < MAX_SOCKET_NUM; ++k) {
        const KitPage& pg = l.Page(k, b, p);
        ASSERT_TRUE(pg.FromImage());
        // Pages follow each other in the image without gaps. With 4 pages of 40 bytes per block,
        // block 3 page 2 starts at (3 * 4 + 2) * 40 = 560. The cast to 64 bits comes before the
        // multiplication so that the product cannot wrap.
        ASSERT_EQ((u64)pg.image_offset, ((u64)b * l.pages_per_block + p) * pb);
        ASSERT_EQ(pg.words, kit.params.page_main_words + kit.params.page_spare_words);
        ASSERT_EQ(l.mode[b * l.pages_per_block + p], BadBlockMgr::DATA_MODE_SINGLE);
      }

  int counts[4] = {};
  u32* lists[4] = {};
  u32 t[4] = {};
  int page = 0, blk = 0;
  // The base answers 2 and is called with null for both marking arguments, so it must not write
  // through them. MarkingScheme above answers 0 when it does supply lists.
  EXPECT_EQ(s->GetBlocksToMarkBad(counts, lists, nullptr, nullptr), 2);
  EXPECT_EQ(s->GetBadBlockMarkOffset(), 0u);
  EXPECT_EQ(s->FillBadBlocksWithZeros(), 0);
  EXPECT_EQ(s->EraseBadBlockBeforeFillWithZeros(), 0);
  EXPECT_FALSE(s->HasSpecialBBmark());
  EXPECT_EQ(s->GetSpecialBBmark(), nullptr);
  EXPECT_EQ(s->GetNumBlocksPreProg(), 0);
  EXPECT_EQ(s->GetPreProgBlock(0, t), 0xFFFFFFFFu);
  EXPECT_FALSE(s->BBMDisturbBlankCheck());
  EXPECT_EQ(s->BB_QueryStyle(), BBMARK_DEFAULT);
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(s->BB_MarkQueryPage(0, 0, page, nullptr, nullptr), 0);
  EXPECT_EQ(s->BB_MarkAnalyzePageResult(0, 0, nullptr), 0xFF00);
  EXPECT_EQ(s->BB_MarkGetNumPages(0), 0);
  EXPECT_EQ(s->BB_TableQueryPage(0, blk, page), 0);
  EXPECT_EQ(s->BB_TableAnalyzeResult(0, nullptr), 0);
  EXPECT_EQ(s->BB_TableGetNumPages(), 0);
  EXPECT_FALSE(s->BB_GetBadBlockInfo(nullptr));
  EXPECT_EQ(s->GetPIValue(nullptr, 0), 0);
  EXPECT_EQ(s->QueryExpOnChipECCState(0), 0);
  EXPECT_FALSE(s->NeedBBMStyleErase());
  EXPECT_EQ(s->ErrorBitsAllowedPerSector(0), 0xFFFFFFFFu);
  EXPECT_EQ(s->TotallyErrorBitsAllowedInBlock(0), 0xFFFFFFFFu);
  EXPECT_EQ(s->ReportBackBadBlock(nullptr), 0);
}

// The kit merges a scheme's new bad blocks into the scan before reporting, as the engine does.
TEST(BadBlockMgrBase, KitReportsNewBadBlocksWithTheScan) {
  SchemeKit kit;
  MarkingScheme* s = static_cast<MarkingScheme*>(kit.Adopt(BadBlockMgr::ConstructIn<MarkingScheme>(kit.Params())));
  // Mask 0x7 keeps socket indexes 0 to 2. Both sources of bad blocks for index 3, the scanned
  // block 2 and the block 7 that the scheme declares, must therefore disappear from the tables and
  // the report.
  kit.SetActiveDuts(0x7);  // socket index 3 is not in the job
  EXPECT_EQ(kit.PowerUp({{{}, {9}, {7}, {2}}}), 0);
  EXPECT_EQ(kit.mark_result, 0);
  EXPECT_EQ(kit.mark_pages, 2);
  EXPECT_EQ(kit.mark_page[0], 0);
  // The tables are indexed by block and hold one bit per socket index. Block 7 was scanned as bad
  // on index 2, hence 0x4; the initial table stays free of what the scheme adds later.
  EXPECT_EQ(kit.initial_table[7], 0x4);
  EXPECT_EQ(kit.scan_table[5], 0x2);
  // The scanned bit 0x4 is joined with the scheme's bit 0x2 for socket index 1. The bit 0x8 for
  // index 3 would make this 0xE if inactive sockets were not masked out.
  EXPECT_EQ(kit.scan_table[7], 0x6);
  EXPECT_EQ(kit.scan_table[2], 0x0);
  // Reported in ascending block order: 5, 7, 9 on socket index 1.
  ASSERT_EQ(s->m_bb_listed[1], 3u);
  EXPECT_EQ(s->m_bb_list[1][0].dwBlock, 5u);
  EXPECT_EQ(s->m_bb_list[1][1].dwBlock, 7u);
  EXPECT_EQ(s->m_bb_list[1][2].dwBlock, 9u);
  EXPECT_EQ(s->m_bb_listed[3], 0u);
  kit.PowerDown();
  // Powering down releases the scheme's lists exactly once and puts the mark page back to 0xFF, so
  // one job's mark pattern does not reach the next.
  EXPECT_EQ(s->cleanups, 1);
  EXPECT_EQ(kit.mark_page[0], 0xFF);
}

TEST(BadBlockMgrBase, PerSocketPagesReachOnlyTheirSockets) {
  SchemeKit kit;
  kit.Adopt(BadBlockMgr::ConstructIn<PerSocketScheme>(kit.Params()));
  const KitLayout l = kit.Walk();
  // Page takes socket index, block and page in this order. Block 3 page 2 is an arbitrary choice,
  // because the scheme ignores both numbers.
  const KitPage& p = l.Page(1, 3, 2);
  EXPECT_FALSE(l.Page(0, 3, 2).present);
  EXPECT_FALSE(l.Page(2, 3, 2).present);
  ASSERT_TRUE(p.present);
  EXPECT_FALSE(p.FromImage());
  EXPECT_EQ(kit.Bytes(p), std::vector<u8>(kit.PageBytes(), 0x5A));
  EXPECT_EQ(l.Page(3, 3, 2), p);
  EXPECT_EQ(l.mode[3 * l.pages_per_block + 2], BadBlockMgr::DATA_MODE_PER_SOCKET);

  // A read still goes to the image position: the read form uses the base page data.
  const KitLayout r = kit.Walk(KitOp::Read);
  // The overridden PageDataGet has no effect on reading, so even socket index 0, which got no data
  // for programming, has its normal image position.
  EXPECT_EQ(r.Page(0, 3, 2).image_offset, (s64)(3 * l.pages_per_block + 2) * kit.PageBytes());
}

// The area must satisfy start + size <= 64, the block count of the default kit. 60 + 4 = 64 just
// fits and 60 + 5 = 65 is refused. A start of 65 is refused even with size 0. 0xFFFFFFFF + 2 would
// be 1 in 32-bit arithmetic, so the comparison must not rely on a wrapped sum.
TEST(BadBlockMgrBase, InitializeReadsTheRequiredGoodArea) {
  struct Case {
    bool set_start, set_size;
    u32 start, size;
    u32 code;
  } cases[] = {
      {false, false, 0, 0, 0},      {true, true, 10, 5, 0},         {true, true, 60, 4, 0},
      {true, true, 60, 5, 553},     {false, true, 0, 65, 553},      {true, false, 65, 0, 553},
      {true, true, 0xFFFFFFFFu, 2, 553},  // the sum wraps in 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.size);
    SchemeKit kit;
    // A setting that is not made counts as 0, so a job may give either value alone, or neither.
    if (c.set_start) kit.Set("Required good block area: Start block", c.start);
    if (c.set_size) kit.Set("Required good block area: Number of blocks", c.size);
    BadBlockMgr* s = kit.Adopt(BadBlockMgr::ConstructIn<PlainScheme>(kit.Params()), false);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { s->Initialize(); }, &msg), c.code);
    if (c.code) {
      EXPECT_EQ(msg, "NeededGoodBlock area exceeds device size.");
      EXPECT_FALSE(s->m_init_done);
      // After a raise the remaining fields have no defined outcome to compare. What matters is
      // that m_init_done stays false, so the scheme does not pass for a usable one.
      continue;
    }
    EXPECT_EQ(s->m_req_good_start, c.set_start ? c.start : 0u);
    EXPECT_EQ(s->m_req_good_blocks, c.set_size ? c.size : 0u);
    EXPECT_TRUE(s->m_init_done);
    EXPECT_EQ(s->m_prog_spare, 1u);
    // Initialize also publishes the scheme in the static pointer of LM_Phapi, which makes the
    // object initialized last the current one.
    EXPECT_EQ(LM_Phapi::m_BBMgr_p, s);
    EXPECT_TRUE(kit.debug.Contains("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n"));
  }
}

TEST(BadBlockMgrBase, InitializeNamesTheSpareAreaSetting) {
  const char* words[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31", "unkonw option"};
  for (u32 v = 0; v <= 6; ++v) {
    SchemeKit kit;
    // The last round uses 77 to stand for any value outside the list, which has to be named with
    // the fallback text instead of indexing past the known words.
    kit.Set("Spare area", v == 6 ? 77 : v);
    BuildPlain(kit);
    // Comparing the whole log also shows that Initialize posts nothing else to the host.
    EXPECT_EQ(kit.host.evt_log, std::vector<std::string>{std::string("Spare Area settings = ") + words[v]});
    EXPECT_TRUE(kit.debug.Contains(
        "Please note spare area will normally programmed even set as DISABLED unless BBM has other handling\n"));
  }
  // Without the setting there is neither a host message nor a debug note; absence is not treated
  // like the value 0, which is posted as "unused".
  SchemeKit kit;
  BuildPlain(kit);
  EXPECT_TRUE(kit.host.evt_log.empty());
  EXPECT_FALSE(kit.debug.Contains("Please note"));
}

TEST(BadBlockMgrBase, RepeatedInitializeKeepsOneSetOfLists) {
  SchemeKit kit;
  BadBlockMgr* s = BuildPlain(kit);
  s->ReportBadBlock(0xF, 9);
  BadBlockMgr::BadBlkTable* first = s->m_bb_list[0];
  // A list has one entry more than the allowed number, so 2 gives room for three. The second
  // Initialize must size the lists anew: of five reports, three are listed and five are counted as
  // found.
  s->m_blk_bad_max = 2;
  s->Initialize();
  EXPECT_EQ(s->m_bb_listed[0], 0u);
  EXPECT_EQ(s->m_bb_found[0], 0u);
  for (int i = 0; i < 5; ++i) s->ReportBadBlock(0x1, 20 + i);
  EXPECT_EQ(s->m_bb_listed[0], 3u);
  EXPECT_EQ(s->m_bb_found[0], 5u);
  (void)first;
  // A list size that cannot be allocated is refused with 553.
  s->m_blk_bad_max = 0xFFFFFFFFu;
  // One entry more than 0xFFFFFFFF is 0 in 32 bits, so the size has to be refused and not computed
  // as a tiny list. Afterwards the list pointer is null and m_init_done false, which keeps later
  // calls away from the previous lists.
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->Initialize(); }), 553u);
  EXPECT_FALSE(s->m_init_done);
  EXPECT_EQ(s->m_bb_list[0], nullptr);
}

TEST(BadBlockMgrBase, ListsNeedInitialize) {
  SchemeKit kit;
  BadBlockMgr* s = kit.Adopt(BadBlockMgr::ConstructIn<PlainScheme>(kit.Params()), false);
  std::string msg;
  // Before Initialize there are no lists to write to, so both reporting a block and announcing new
  // devices raise 32 instead of touching memory.
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->ReportBadBlock(1, 3); }, &msg), 32u);
  EXPECT_EQ(msg, "not intialized");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->NewDevicesNotify(); }, &msg), 32u);
  EXPECT_EQ(msg, "not intialized");
  EXPECT_EQ(kit.host.raises.back().file, "BadBlockMgr");
}

TEST(BadBlockMgrBase, ReportBadBlockFillsTheListsOfTheMask) {
  SchemeKit kit;  // m_blk_bad_max 6: seven entries per list
  BadBlockMgr* s = BuildPlain(kit);
  EXPECT_EQ(s->ReportBadBlock(0x0F, 12), 0);
  // Only the low four bits select sockets: 0xF4 reduces to 0x4, so just socket index 2 gets block
  // 12 a second time, while index 1 keeps its single entry.
  EXPECT_EQ(s->ReportBadBlock(0xF4, 12), 0);  // bits above the four sockets are not sockets
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->m_bb_list[k][0].dwBlock, 12u);
  EXPECT_EQ(s->m_bb_listed[2], 2u);  // duplicates are stored as they come
  EXPECT_EQ(s->m_bb_listed[1], 1u);
  // Socket index 0 already holds block 12. Nine more reports make ten found, but the list stops at
  // seven: entry 0 is 12 and entries 1 to 6 are 100 to 105. Later blocks raise the found count
  // alone.
  for (u32 b = 0; b < 9; ++b) s->ReportBadBlock(0x1, 100 + b);
  EXPECT_EQ(s->m_bb_listed[0], 7u);
  EXPECT_EQ(s->m_bb_found[0], 10u);
  EXPECT_EQ(s->m_bb_list[0][6].dwBlock, 105u);
  EXPECT_EQ(s->m_bb_list[0][0].dwExtra, 0u);

  u32* table = nullptr;
  // The return value is the number of listed entries, not of found ones, so a caller that loops up
  // to it stays inside the table.
  EXPECT_EQ(s->GetBadBlockTable(0, &table), 7u);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], 12u);
  EXPECT_EQ(table[6], 105u);
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->GetBadBlockTable(4, &table); }, &msg), 32u);
  EXPECT_EQ(msg, "assert failed: nDUT < MAX_SOCKET_NUM");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->GetBadBlockTable(0, nullptr); }, &msg), 32u);
  EXPECT_EQ(msg, "assert failed: pBBTable != NULL");

  // A change of devices clears counts and stored entries but keeps the lists allocated, since they
  // are read again right below.
  s->NewDevicesNotify();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s->m_bb_listed[k], 0u);
    EXPECT_EQ(s->m_bb_found[k], 0u);
    EXPECT_EQ(s->m_bb_list[k][0].dwBlock, 0u);
  }
}

// The base judgement: one message per socket, its priority, the host's answer.
TEST(BadBlockMgrBase, BadBlocksReadNotifyJudgesEachSocket) {
  struct Case {
    const char* what;
    SocketBlocks reports;  // in reporting order
    // Number of the failure report that the host answers with false; 0 means that it agrees to
    // each one. In the last case the second answer is false, yet the third socket is still posted
    // and reported, and just the result changes to 1.
    u32 report_false_at;
    std::vector<std::string> posts;
    std::vector<u32> failed_masks;
    int result;
  } cases[] = {
      {"clean", {{{5, 9}, {13}, {}, {}}}, 0, {}, {}, 0},
      {"seven listed, six allowed", {{{1, 2, 3, 4, 5, 6, 7}, {}, {}, {}}}, 0, {"To many bad blocks on Skt4, need:8 blocks"}, {1}, 0},
      {"required area before block 0", {{{}, {11, 0}, {}, {}}}, 0, {"Bad block in Required good block area on Skt3"}, {2}, 0},
      {"block 0 before required area", {{{}, {}, {0, 11}, {}}}, 0, {"Block 0 is bad on Skt2"}, {4}, 0},
      {"area ends before block 13", {{{}, {}, {}, {13, 9}}}, 0, {}, {}, 0},
      {"area start", {{{}, {}, {}, {10}}}, 0, {"Bad block in Required good block area on Skt1"}, {8}, 0},
      {"host stops at the second report",
       {{{0}, {10}, {0}, {}}},
       2,
       {"Block 0 is bad on Skt4", "Bad block in Required good block area on Skt3", "Block 0 is bad on Skt2"},
       {1, 2, 4},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit;
    kit.Set("Required good block area: Start block", 10);
    // The required area covers blocks 10, 11 and 12; block 13 is the first one outside. Within a
    // socket's list the first offending entry decides the message, so 11 before 0 names the area
    // and 0 before 11 names block 0.
    kit.Set("Required good block area: Number of blocks", 3);
    kit.host.report_false_at = c.report_false_at;
    BadBlockMgr* s = BuildPlain(kit);
    kit.host.ClearRecords();
    for (int k = 0; k < 4; ++k)
      for (u32 b : c.reports[k]) s->ReportBadBlock((u16)(1u << k), b);
    EXPECT_EQ(s->BadBlocksReadNotify(), c.result);
    EXPECT_EQ(kit.host.evt_log, c.posts);
    ASSERT_EQ(kit.host.fail_reports.size(), c.failed_masks.size());
    for (size_t i = 0; i < c.failed_masks.size(); ++i) {
      const SimHost::FailReport& r = kit.host.fail_reports[i];
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
      // Each report carries the bit of a single socket index, whereas the posted text uses the
      // socket number 4 - index: mask 1 goes with Skt4, mask 8 with Skt1.
      EXPECT_EQ(r.mask, c.failed_masks[i]);
      EXPECT_EQ(r.address, 0u);
      EXPECT_EQ(r.value, 1u);
    }
    // The spare list entry has served its purpose once the excess is detected, so the judgement
    // must bring the listed count down to the allowed maximum, here from seven to six.
    for (int k = 0; k < 4; ++k) EXPECT_LE(s->m_bb_listed[k], s->m_blk_bad_max);
  }
}

// Lines run from Skt4 to Skt1, following socket indexes 0 to 3. The number in angle brackets is
// the found count. With a maximum of 2 a list holds three entries, so four reports print "< 4>"
// and a note that three are listed.
TEST(BadBlockMgrBase, PostBadBlockInfoLines) {
  struct Case {
    const char* what;
    u16 active;
    SocketBlocks reports;
    u32 max;
    std::vector<std::string> lines;
  } cases[] = {
      {"none", 0xF, {}, 6, {"Skt4 bad blocks= < 0>", "Skt3 bad blocks= < 0>", "Skt2 bad blocks= < 0>", "Skt1 bad blocks= < 0>"}},
      {"inactive socket", 0xB, {}, 6,
       {"Skt4 bad blocks= < 0>", "Skt3 bad blocks= < 0>", "Skt2 bad blocks= <disabled> ", "Skt1 bad blocks= < 0>"}},
      {"two blocks", 0xF, {{{5, 100}, {}, {}, {}}}, 6,
       {"Skt4 bad blocks= < 2> 5, 100,", "Skt3 bad blocks= < 0>", "Skt2 bad blocks= < 0>", "Skt1 bad blocks= < 0>"}},
      {"more found than listed", 0xF, {{{}, {1, 2, 3, 4}, {}, {}}}, 2,
       {"Skt4 bad blocks= < 0>", "Skt3 bad blocks= < 4> found(only  3 listed) 1, 2, 3,", "Skt2 bad blocks= < 0>",
        "Skt1 bad blocks= < 0>"}},
      {"long list cut after commas", 0xF,
       {{{}, {}, {}, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013}}}, 20,
       {"Skt4 bad blocks= < 0>", "Skt3 bad blocks= < 0>", "Skt2 bad blocks= < 0>",
        "Skt1 bad blocks= <14> 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,", " 1010, 1011, 1012, 1013,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The larger geometry is needed for block numbers above 1000. The maximum must be set before
    // BuildPlain, because construction and Initialize take it from the kit's parameters.
    SchemeKit kit(SchemeKit::DeviceGeometry());
    kit.params.max_bad_blocks = c.max;
    BadBlockMgr* s = BuildPlain(kit);
    kit.SetActiveDuts(c.active);
    for (int k = 0; k < 4; ++k)
      for (u32 b : c.reports[k]) s->ReportBadBlock((u16)(1u << k), b);
    s->PostBadBlockInfo();
    EXPECT_EQ(kit.host.evt_log, c.lines);
    // The count goes up per call and not per line, so it is 1 even where the last socket's text
    // takes two lines. There, 21 characters of heading and ten blocks of 6 make 81; an eleventh
    // block would make 87 and pass the limit of 85.
    EXPECT_EQ(s->m_post_count, 1u);
  }
}

TEST(BadBlockMgrBase, MgrLogMsgCutsAfterCommas) {
  std::string commas;  // a comma every six characters
  while (commas.size() < 200) commas += commas.size() % 6 == 5 ? ',' : 'a' + (char)(commas.size() % 6);
  // A piece has at most 85 characters and ends after the last comma that fits. With commas at
  // positions 5, 11 and so on, the first cut comes after 84 characters, the next after 168, and 32
  // remain. Length 0 turns splitting off, so 90 characters stay whole.
  struct Case {
    std::string text;
    int length;
    std::vector<std::string> lines;
  } cases[] = {
      {"short, text", 200, {"short, text"}},
      {std::string(90, 'x'), 0, {std::string(90, 'x')}},
      {commas, 201, {commas.substr(0, 84), commas.substr(84, 84), commas.substr(168)}},
      {std::string(85, 'y'), 100, {std::string(85, 'y')}},
      // Without a comma a piece is one character until the rest fits.
      {std::string(88, 'z'), 100, {"z", "z", "z", std::string(85, 'z')}},
  };
  for (const Case& c : cases) {
    SchemeKit kit;
    BadBlockMgr* s = BuildPlain(kit);
    kit.host.ClearRecords();
    s->MgrLogMsg(c.text.c_str(), c.length);
    EXPECT_EQ(kit.host.evt_log, c.lines) << c.text;
    for (const std::string& l : kit.host.evt_log) EXPECT_LE(l.size(), c.length ? 85u : 90u);
  }
}

// The checks go from large to small: image against device, the die's data range against its
// available range, then the available range against the scheme's maximum. Ranges count as end -
// start, so 100..1100 is 1000 bytes and 500..2500 is 2000. Where device and die values are 0, the
// image itself is compared with the maximum.
TEST(BadBlockMgrBase, UserDataSizeCheck) {
  struct Case {
    const char* image;  // job parameter 18; null = absent
    u32 dev_avail, data_start, data_end, avail_start, avail_end, max;
    u32 code;
    const char* message;
  } cases[] = {
      {"1000", 0, 0, 0, 0, 0, 1000, 0, nullptr},
      {"1001", 0, 0, 0, 0, 0, 1000, 41, "User data image size exceeds maximum available size (1001 bytes provided, 1000 bytes max)"},
      {"5001", 5000, 0, 0, 0, 0, 0xFFFFFFFF, 41,
       "Whole user data image size exceeds whole maximum available size on the devic (5001 bytes provided, 5000 bytes max)"},
      {"100", 5000, 0, 3000, 0, 2000, 0xFFFFFFFF, 41,
       "User data image size for the Die exceeds maximum available size on the Die (3000 bytes provided, 2000 bytes max)"},
      {"100", 5000, 0, 1000, 0, 2000, 1500, 41,
       "User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme (2000 "
       "bytes provided, 1500 bytes max)"},
      {"100", 5000, 100, 1100, 500, 2500, 2000, 0, nullptr},
      {nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr},
      {"99999999999", 0, 0, 0, 0, 0, 1000, 41, nullptr},  // beyond 32 bits: never small
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image ? c.image : "absent");
    SchemeKit kit;
    kit.params.dev_avail_bytes = c.dev_avail;
    kit.params.die_data_start = c.data_start;
    kit.params.die_data_end = c.data_end;
    kit.params.die_avail_start = c.avail_start;
    kit.params.die_avail_end = c.avail_end;
    if (c.image) kit.host.params[18] = c.image;
    BadBlockMgr* s = BuildPlain(kit);
    // A start value that no case returns, so a correct size below must really come from the call.
    u32 size = 0xDEAD;
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { size = s->UserDataSizeCheck(c.max); }, &msg), c.code);
    if (c.message) {
      EXPECT_EQ(msg, c.message);
    }
    if (!c.code) {
      // An absent image parameter counts as size 0, which passes even a maximum of 0.
      EXPECT_EQ(size, c.image ? (u32)std::strtoul(c.image, nullptr, 10) : 0u);
    } else {
      EXPECT_EQ(kit.host.raises.back().file, "BadBlockMgr");
    }
  }
}

// A page is refused with 40 when its bytes lie outside the window or its number is outside the
// block. Page 4 of block 12 shows the second rule: its computed offset equals that of block 13
// page 0, which is inside the window of blocks 10 to 19.
TEST(BadBlockMgrBase, PageDataGetStaysInsideTheWindow) {
  SchemeKit kit;  // 64 blocks of 4 pages, 40-byte pages
  BadBlockMgr* s = BuildPlain(kit);
  kit.MakeImage();
  const u64 bb = 4 * 40;
  const ImagePageInfo win = kit.Window(10, 10);
  struct Case {
    u32 block, page;
    bool ok;
  } cases[] = {
      {10, 0, true}, {12, 1, true}, {19, 3, true}, {9, 3, false}, {20, 0, false}, {12, 4, false}, {64, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.block << "/" << c.page);
    ImagePageInfo req = win;
    // Starting from the other mode proves that PageDataGet writes the mode itself. The request is
    // a fresh copy per case because it is passed as a modifiable reference.
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    u8* p[4] = {};
    const u32 code = SchemeKit::RaiseCode([&] { s->PageDataGet(c.block, c.page, mode, p, req); });
    EXPECT_EQ(code, c.ok ? 0u : 40u);
    if (!c.ok) continue;
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SINGLE);
    // The pointer addresses the whole image, not the start of the window: block 12 page 1 is at 12
    // * 160 + 40 = 1960. The four sockets share it, as the single mode implies.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p[k], kit.host.image.data() + c.block * bb + c.page * 40);
  }

  // The 64-bit offset decides: a window at 4 GiB holds no page of the first 4 GiB.
  ImagePageInfo high = win;
  high.beg_data_offs = 0;
  high.beg_data_offs_hi = 1;
  // Without this the image size could be the reason for a refusal. Block 1 lies at offset 160, and
  // comparing the low 32 bits alone would place it inside the window that starts at 4 GiB.
  s->m_img_blocks = 0x40000000;  // a large image, so only the window limits
  BadBlockMgr::DATA_MODE_E mode;
  u8* p[4] = {};
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->PageDataGet(1, 0, mode, p, high); }), 40u);
  // image_offs64 holds the offset when it is not all ones.
  ImagePageInfo one = win;
  one.beg_data_offs = 0;
  // Here beg_data_offs is 0, which would put the window over blocks 0 to 9 and refuse block 11.
  // The 64-bit value 1600 starts it at block 10, so the page at 11 * 160 + 80 = 1840 is accepted.
  one.image_offs64 = 10 * bb;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->PageDataGet(11, 2, mode, p, one); }), 0u);
  EXPECT_EQ(p[0], kit.host.image.data() + 11 * bb + 2 * 40);
  EXPECT_EQ(kit.host.raises.back().file, "BadBlockMgr");
}

TEST(BadBlockMgrBase, SkipTranslationFromAFirstBlock) {
  struct Case {
    std::vector<u32> bad;
    // Starting at block, the result moves up by one for each listed bad block from first up to the
    // current result. For 7 with 3, 4 and 9 bad it goes 8, 9 and, since 9 is bad too, 10. The
    // reporting order does not matter, and bad blocks below first, such as 50, are ignored.
    u32 block, first, phys;
  } cases[] = {
      {{3, 4}, 3, 0, 5},        {{2, 3}, 2, 0, 4},     {{2, 3}, 1, 0, 1},       {{9, 3, 4}, 7, 0, 10},
      {{3, 3}, 3, 0, 5},  // a block listed twice counts twice
      {{50, 101, 102}, 100, 100, 100}, {{50, 100, 102}, 100, 100, 101}, {{50, 100, 101}, 100, 100, 102},
  };
  for (const Case& c : cases) {
    SchemeKit kit(SchemeKit::DeviceGeometry());
    BadBlockMgr* s = BuildPlain(kit);
    for (u32 b : c.bad) s->ReportBadBlock(0x2, b);
    u32 t[4];
    s->BlockNumTranslate_Skip(c.block, t, c.first);
    EXPECT_EQ(t[1], c.phys) << c.block;
    // The bad blocks were reported for socket index 1 alone, so index 0 must keep the plain
    // number: each socket is translated by its own list.
    EXPECT_EQ(t[0], c.block);
  }
  // Past the device: 40 on an active socket, silence on an inactive one.
  SchemeKit kit;
  BadBlockMgr* s = BuildPlain(kit);
  s->ReportBadBlock(0x8, 60);
  s->ReportBadBlock(0x8, 63);
  u32 t[4];
  // With 60 and 63 bad, block 62 moves to 63 and on to 64, one past the last of 64 blocks. The
  // raise depends on socket index 3 being active; once it is masked out, the same 64 is just
  // returned.
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BlockNumTranslate_Skip(62, t, 0); }), 40u);
  kit.SetActiveDuts(0x7);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BlockNumTranslate_Skip(62, t, 0); }), 0u);
  EXPECT_EQ(t[3], 64u);
  EXPECT_EQ(t[2], 62u);
}

TEST(BadBlockMgrBase, SwapEndianAndFlexmemcpy) {
  SchemeKit kit;
  BadBlockMgr* s = BuildPlain(kit);
  const u8 src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Unit 16 swaps pairs, 32 reverses groups of four, 8 copies unchanged, and 0 acts as 16. The
  // byte count must be a multiple of the unit, so 3 bytes at 16 bits and 6 bytes at 32 bits are
  // refused, as is the unit 12.
  struct Case {
    u32 bytes;
    u8 unit;
    std::vector<u8> out;
    const char* error;
  } cases[] = {
      {8, 16, {2, 1, 4, 3, 6, 5, 8, 7}, nullptr}, {8, 0, {2, 1, 4, 3, 6, 5, 8, 7}, nullptr},
      {8, 32, {4, 3, 2, 1, 8, 7, 6, 5}, nullptr}, {8, 8, {1, 2, 3, 4, 5, 6, 7, 8}, nullptr},
      {3, 16, {}, "wrong parameters A\n"},        {6, 32, {}, "wrong parameters A\n"},
      {8, 12, {}, "wrong parameters 2\n"},
  };
  for (const Case& c : cases) {
    u8 dst[8] = {};
    u8 in_place[8];
    std::memcpy(in_place, src, 8);
    std::string msg;
    const u32 code = SchemeKit::RaiseCode([&] { s->BBMgr_SwapEndian(const_cast<u8*>(src), c.bytes, dst, c.unit); }, &msg);
    if (c.error) {
      EXPECT_EQ(code, 553u);
      EXPECT_EQ(msg, c.error);
      continue;
    }
    EXPECT_EQ(std::vector<u8>(dst, dst + 8), c.out);
    // A null destination means swapping in the source buffer, which must give the same bytes as
    // the copy. A null source is refused further down.
    s->BBMgr_SwapEndian(in_place, c.bytes, nullptr, c.unit);
    EXPECT_EQ(std::vector<u8>(in_place, in_place + 8), c.out);
  }
  std::string msg;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BBMgr_SwapEndian(nullptr, 8, nullptr, 16); }, &msg), 553u);
  EXPECT_EQ(msg, "wrong parameters 1\n");
  // Byte count 0: the whole page (40 bytes here).
  std::vector<u8> page(40);
  for (int i = 0; i < 40; ++i) page[i] = (u8)i;
  s->BBMgr_SwapEndian(page.data(), 0, nullptr, 16);
  EXPECT_EQ(page[0], 1);
  EXPECT_EQ(page[39], 38);

  // Flexmemcpy takes 16-bit words as the engine stores them: 16-bit lays each out
  // high byte first (the target's memory order, on any host), 8-bit keeps its low byte.
  u16 words[4] = {0xA101, 0xA202, 0xA303, 0xA404};
  u8* src_bytes = reinterpret_cast<u8*>(words);
  u8 out[8] = {};
  // The count is in words, not bytes: four words fill 8 bytes at 16 bits and 4 bytes at 8 bits.
  // The zero checked after the 8-bit copy shows that it stops there.
  s->BBTable_Flexmemcpy(out, src_bytes, 4, 16);
  EXPECT_EQ(std::vector<u8>(out, out + 8), (std::vector<u8>{0xA1, 0x01, 0xA2, 0x02, 0xA3, 0x03, 0xA4, 0x04}));
  std::memset(out, 0, 8);
  s->BBTable_Flexmemcpy(out, src_bytes, 4, 8);
  EXPECT_EQ(std::vector<u8>(out, out + 5), (std::vector<u8>{1, 2, 3, 4, 0}));
  u16 same[2] = {0x1234, 0x5678};  // in place
  // Source and destination may be the same buffer, so both halves of a word have to be read before
  // either byte is written.
  s->BBTable_Flexmemcpy(reinterpret_cast<u8*>(same), reinterpret_cast<u8*>(same), 2, 16);
  EXPECT_EQ(std::vector<u8>(reinterpret_cast<u8*>(same), reinterpret_cast<u8*>(same) + 4),
            (std::vector<u8>{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->BBTable_Flexmemcpy(out, src_bytes, 4, 32); }, &msg), 553u);
  EXPECT_EQ(msg, "BBTable_Flexmemcpy Error\n");
}

TEST(BadBlockMgrBase, MandatorySettingsAndSocketNumbers) {
  SchemeKit kit;
  BadBlockMgr* s = BuildPlain(kit);
  kit.Set("Some setting", 7);
  u32 v = 0;
  EXPECT_TRUE(s->SFValueGetPrivate("Some setting", &v, 123, "caller"));
  EXPECT_EQ(v, 7u);
  std::string msg;
  // The name holds a format specifier on purpose. It must reach the message as plain text; used as
  // a format string it would read an argument that does not exist. The line and file passed in
  // identify the caller in the raise.
  EXPECT_EQ(SchemeKit::RaiseCode([&] { s->SFValueGetPrivate("Absent %s", &v, 321, "BBMgr_Caller"); }, &msg), 553u);
  EXPECT_EQ(msg, "Missing parameter: Absent %s");
  EXPECT_EQ(kit.host.raises.back().line, 321u);
  EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Caller");
  // Index and printed number run in opposite directions: 1 becomes 4, 2 becomes 3, and applying
  // the change twice gives the start value again.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(BadBlockMgr::SocketNumChange(i + 1), 4 - i);
}

TEST(BadBlockMgrBase, PoolPlacementAndDestructorLines) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  const int pool = LM_Phapi::AlignedBufCount();
  BadBlockMgr* s = kit.Build(0x6);
  ASSERT_NE(s, nullptr);
  // A scheme object takes exactly one block of the aligned pool, and destroying it must give the
  // block back, or repeated jobs would use the pool up.
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool + 1);
  kit.debug.Clear();
  kit.Destroy();
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool);
  // The three lines run from the derived class to the base, which shows that destruction through
  // the kit reaches the whole class chain. The log was cleared first so that construction output
  // does not mix in.
  EXPECT_EQ(kit.debug.Text(), "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");

  // A constructor that raises gives its block back.
  kit.Set("Bad Block Marker Offset", 1);
  std::string msg;
  // No object exists after the raise, so no destructor can release the block; construction itself
  // has to. The kit must not keep a pointer to it either.
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Construct(0x0); }, &msg), 553u);
  EXPECT_EQ(msg, "Invalid setting for \"BB Marker Offset\"");
  EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool);
  EXPECT_EQ(kit.scheme, nullptr);
}
