// Every plain scheme of this family through the scheme kit: what each socket gets
// for every logical block, the counts, the sockets failed at power-up, and the
// set-ups each scheme refuses.
#include <gtest/gtest.h>

#include <functional>

#include "PlainKit.h"

using namespace plain;

namespace {

// Names only where a logical block must land on a socket; whether it carries data there is a
// separate question answered by Present. ExpectedPhys turns each value into a physical block
// number.
enum class Place {
  Skip,      // the skip walk over the listed blocks
  Pinned0,   // logical 0 on block 0, the others as Skip
  Identity,  // block n on block n
  Dropped,   // block n on n, 0 where the socket lists n (n > 0)
  Shift10,   // block n on n + 10
};

// One failure report expected during power-up. Reports are compared by position, so a row must
// list them in the order the scheme makes them. The mask has one bit per socket: 0x4 is socket 2.
struct Fail {
  u32 mask, address, value;
  const char* post;  // the line posted before the report; null: none
};

// Whether socket s gets data for page p of logical block L; null: all pages do.
typedef std::function<bool(int s, u32 L, u32 p)> Present;

// Rows in Entries() fill this by position, without field names, so adding or moving a field means
// editing each row. Settings must be complete before Build, while bad is handed over only at
// PowerUp.
struct Entry {
  const char* what;
  u32 id;
  BadBlockMgr::BB_SCHEME_PARAMS geo;
  Settings settings;
  SocketBlocks bad;
  // Each count is checked twice: against what the scheme reports and against the number of blocks
  // its walk covers.
  u32 prog, read;  // the counts
  Place place;
  Present present;
  bool read_as_program;      // the read walk leaves out what the program walk leaves out
  // Taken off every socket's expected list, not just the socket that reported the block, so a
  // number used here should not be one that another socket in the same row is meant to skip.
  std::vector<u32> unlisted; // reported blocks the scheme keeps off its lists
  std::vector<Fail> fails;
  // debug is searched for as part of the text written so far, but dtor must equal the whole text
  // written while the scheme is destroyed.
  const char* debug;         // a debug line the power-up writes; null: none checked
  const char* dtor;
};

// Pages are withheld in logical block 0 alone. With kMlcPages, block 0 page 126 gives false, while
// block 1 page 126 gives true.
bool NotBlock0Pages(const std::vector<u32>& pages, u32 L, u32 p) {
  return L != 0 || std::find(pages.begin(), pages.end(), p) == pages.end();
}

// These pages get no data in the program walk, yet the read walk still has to supply them, since
// the rows using them leave read_as_program false.
const std::vector<u32> kMlcPages = {2, 3, 4, 5, 126, 127};
const std::vector<u32> kMlc2Pages = {4, 5, 6, 7, 8, 9, 126, 127};

// Takes the geometry by value, so the change stays in the returned copy and the row does not
// disturb other users of the same geometry.
BadBlockMgr::BB_SCHEME_PARAMS WithImage(BadBlockMgr::BB_SCHEME_PARAMS p, u32 img) {
  p.img_blocks = img;
  return p;
}

std::vector<Entry> Entries() {
  // Covers the list shapes a skip walk has to cope with: an adjacent pair, an unsorted list, an
  // empty list and a run of three. Socket 0 puts logical 2 on block 4, socket 1 puts logical 4 on
  // block 6 (good blocks 0, 1, 3, 4, 6), and socket 3 puts logical 10 on block 13.
  const SocketBlocks chains = {{{2, 3}, {9, 2, 5}, {}, {10, 11, 12}}};
  // The ReadBack rows differ in how the window affects numbering. When moved, it starts at block
  // 10, so bad block 12 is logical 2 and that is the block left out; the counts drop to 20. When
  // left in place, numbering and the count of 64 stay as they are, and only logical 10 to 29 carry
  // data, bad block 15 included.
  return {
      {"ReadBack, defaults", 0x8c, Small(), {}, {{{}, {5}, {}, {}}}, 64, 64, Place::Identity,
       [](int, u32 L, u32) { return L != 5; }, true, {}, {}, "PageDataGetRead Bad block at dut #1, block #5\n",
       "BBMgr_ReadBack: dtor\nBadBlockMgr: dtor\n"},
      {"ReadBack, moved window", 0x8c, Small(),
       {{"BBM RB: Move Read Blocks", 1}, {"BBM RB: Read Chip Blocks From", 10}, {"BBM RB: Total Read Blocks", 20}},
       {{{}, {}, {12}, {}}}, 20, 20, Place::Shift10, [](int, u32 L, u32) { return L != 2; }, true, {}, {},
       "PageDataGetRead Bad block at dut #2, block #12\n", "BBMgr_ReadBack: dtor\nBadBlockMgr: dtor\n"},
      {"ReadBack, window in place, bad blocks read", 0x8c, Small(),
       {{"BBM RB: Read Chip Blocks From", 10}, {"BBM RB: Total Read Blocks", 20}, {"BBM RB: Read Bad Blocks", 1}},
       {{{15}, {}, {}, {}}}, 64, 64, Place::Identity, [](int, u32 L, u32) { return L >= 10 && L < 30; }, true, {}, {},
       "PageDataGetRead Block #9 over range A\n", "BBMgr_ReadBack: dtor\nBadBlockMgr: dtor\n"},
      {"None_IgnoreBB", 0x111, Small(), {}, {{{0, 3}, {}, {7}, {}}}, 64, 64, Place::Dropped,
       [](int s, u32 L, u32) { return !(s == 2 && L == 7) && !(s == 0 && L == 3); }, false, {}, {},
       "   Drop Block 7, Skt 2\n", "BBMgr_None: dtor\nBadBlockMgr: dtor\n"},
      {"Thales", 0x17, Small(), {}, chains, 58, 58, Place::Skip, nullptr, false, {}, {}, nullptr,
       "BBMgr_Thales_Nav_Skip: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_BBMark", 0x3c, Small(), {{"Bad Block Marker Offset", 3}}, chains, 58, 58, Place::Skip, nullptr, false, {},
       {}, nullptr, "BBMgr_Skip_BBMark: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_Inventec", 0x58, Spare64(), {}, {{{3}, {}, {9, 10}, {}}}, 58, 58, Place::Skip, nullptr, false, {3, 9},
       {{0x1, 3 * 4096 + 2048, 0, nullptr}, {0x4, 9 * 4096 + 2048, 0, nullptr}},
       "BBMgr_Skip_Inventec::ReportBadBlock() ERROR:  badblk#9 found within the block#0~#9 is not allowed\n",
       "BBMgr_Skip_Inventec: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_RGB", 0x5e, Spare64(),
       {{"Required good block area: Start block", 20}, {"Required good block area: Number of blocks", 4}},
       {{{}, {19, 20, 23, 24}, {}, {}}}, 58, 58, Place::Skip, nullptr, false, {20, 23},
       {{0x2, 20 * 4096 + 2048, 0, nullptr}, {0x2, 23 * 4096 + 2048, 0, nullptr}},
       "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#23 found within the block#20~#23 is not allowed\n",
       "BBMgr_Skip_RGB: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_MLC", 0x62, Mlc(), {}, {{{1}, {}, {0}, {4, 5}}}, 13, 13, Place::Skip,
       [](int, u32 L, u32 p) { return NotBlock0Pages(kMlcPages, L, p); }, false, {},
       {{0x4, 0, 1, "Block 0 is bad on Skt2"}}, nullptr, "BBMgr_Skip_MLC: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_PRA", 0x6b, Spare64(), {{"Blocks of Private Area", 30}}, {{{}, {}, {}, {29}}}, 30, 30, Place::Skip,
       nullptr, false, {}, {}, "Blocks of Private Area=#30\n", "BBMgr_Skip_PRA: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_MLC2", 0x8a, Mlc(), {}, {{{}, {3}, {}, {}}}, 13, 13, Place::Skip,
       [](int, u32 L, u32 p) { return NotBlock0Pages(kMlc2Pages, L, p); }, false, {}, {}, nullptr,
       "BBMgr_Skip_MLC2: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_MLC4", 0xb0, Mlc(), {}, {{{}, {3}, {}, {}}}, 13, 13, Place::Skip,
       [](int, u32 L, u32 p) { return NotBlock0Pages(kMlc2Pages, L, p); }, false, {}, {}, nullptr,
       "BBMgr_Skip_MLC4: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_MLC5", 0xba, Mlc(), {}, {{{}, {3}, {}, {}}}, 13, 13, Place::Skip,
       [](int, u32 L, u32 p) { return NotBlock0Pages(kMlc2Pages, L, p); }, false, {}, {}, nullptr,
       "BBMgr_Skip_MLC5: dtor\nBadBlockMgr: dtor\n"},
      {"Skip_MLC3, no blank page", 0x8b, Small(), {}, chains, 58, 58, Place::Skip, nullptr, false, {}, {}, nullptr,
       "BBMgr_Skip_MLC3: dtor\nBadBlockMgr: dtor\n"},
      {"Magellan", 0x96, Byte(), {}, chains, 58, 58, Place::Skip, nullptr, false, {}, {}, nullptr,
       "BBMgr_Magellan_Nav_Skip: dtor\nBadBlockMgr: dtor\n"},
      {"Monahans ECC", 0xc0, Small(), {}, chains, 58, 58, Place::Skip, nullptr, false, {}, {}, nullptr,
       "BBMgr_Skip_Monahans_ECC: dtor\nBadBlockMgr: dtor\n"},
      // Only block 0 is selected; the count keeps no allowance.
      {"Block 0 Only", 0xd1, WithImage(Small(), 62), {}, {{{}, {3}, {}, {}}}, 62, 62, Place::Skip,
       [](int, u32 L, u32) { return L == 0; }, false, {}, {}, "BBMgr_Block0OnlyType: construct\n",
       "BBMgr_Block0OnlyType: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
      {"Skip BCH24-EC", 0xfb, Small(), {}, chains, 58, 58, Place::Skip, nullptr, false, {}, {}, nullptr,
       "BBMgr_Skip_BCH24EC: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
      {"Skip MTK8636", 0x122, Mtk(), {}, {{{}, {1, 2}, {}, {7}}}, 28, 28, Place::Skip, nullptr, false, {}, {},
       "BBMgr_Skip_MTK8636: Ctor\n", "BBMgr_Skip_MTK8636: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
      {"EMP SDKR2A", 0x92, Small(), {}, {{{}, {1}, {5}, {}}}, 58, 58, Place::Skip, nullptr, false, {},
       {{0x2, 0, 0, "\tIFBS block of DUT2\tis bad\n"}}, nullptr, "BBMgr_EMP_SDKR2A:\tdtor\nBadBlockMgr: dtor\n"},
      // Block 0 stays as the factory marked it on the socket that lists it.
      {"Check image ECC, block 0 bad", 0xfe, Small(), {}, {{{0, 4}, {}, {}, {1}}}, 58, 58, Place::Pinned0,
       [](int s, u32 L, u32) { return s != 0 || L != 0; }, false, {}, {}, nullptr, "BBMgr_Skip_with_Check_image_ECC: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
      {"OMAP4FX7500, block 0 bad", 0xe4, Small(), {}, {{{0, 4}, {}, {}, {1}}}, 58, 58, Place::Pinned0, nullptr, false,
       {}, {{0x1, 0, 1, "Block 0 is bad on Skt4"}}, nullptr,
       "BBMgr_SKIP_OMAP4FX7500: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
  };
}

// Expects listed to hold only the blocks the scheme really skips; the caller removes the unlisted
// ones first.
u32 ExpectedPhys(Place place, const std::set<u32>& listed, u32 L) {
  switch (place) {
    case Place::Skip:
      return NthGoodBlock(listed, L);
    case Place::Pinned0:
      // Logical 0 does not use up a good block when block 0 is listed. With {0, 4}, logical 0
      // stays on 0, but logical 1 is the second good block, 2, so good block 1 is left unused;
      // logical 3 then lands on 5.
      return L == 0 ? 0 : NthGoodBlock(listed, L);
    case Place::Identity:
      return L;
    case Place::Dropped:
      // In the None_IgnoreBB row, logical 3 on socket 0 and logical 7 on socket 2 both give 0.
      // Their pages are also expected to be absent, so block 0 does not receive a second block's
      // data.
      return L != 0 && listed.count(L) ? 0 : L;
    case Place::Shift10:
      return L + 10;
  }
  // Every Place value returns inside the switch; this gives the function a result on the path
  // after it.
  return 0;
}

}  // namespace

TEST(PlainLayouts, EveryEntry) {
  for (const Entry& e : Entries()) {
    SCOPED_TRACE(e.what);
    // A new kit for each row keeps settings, host records and allocations from leaking into the
    // next one.
    SchemeKit kit(e.geo);
    // Settings go in before Build because schemes read and check them while being built; Refusals
    // shows Build raising when one is missing.
    Apply(kit, e.settings);
    ASSERT_NE(kit.Build(e.id), nullptr);
    // Holds for the Skip_BBMark row too, although it sets a marker offset of 3: that offset goes
    // into the scheme's mark table instead.
    EXPECT_EQ(kit.mark_offset, 0u);
    // Drops what the host recorded during Build, so the reports counted below come from power-up
    // alone. The debug text must survive until it is searched, because rows such as Block 0 Only
    // look for a line written at construction.
    kit.host.ClearRecords();
    // Power-up returns 0 even in rows where sockets fail; those failures show up only as host
    // reports.
    EXPECT_EQ(kit.PowerUp(e.bad), 0);

    // Failed sockets, in order, with the lines posted before them.
    ASSERT_EQ(kit.host.fail_reports.size(), e.fails.size());
    std::vector<std::string> posts;
    for (size_t i = 0; i < e.fails.size(); ++i) {
      const SimHost::FailReport& r = kit.host.fail_reports[i];
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
      EXPECT_EQ(r.mask, e.fails[i].mask);
      EXPECT_EQ(r.address, e.fails[i].address);
      EXPECT_EQ(r.value, e.fails[i].value);
      if (e.fails[i].post) posts.push_back(e.fails[i].post);
    }
    EXPECT_TRUE(PostedInOrder(kit.host.evt_log, posts));

    EXPECT_EQ(kit.scheme->NumBlocksProgGet(), e.prog);
    EXPECT_EQ(kit.scheme->NumBlocksReadGet(), e.read);

    const KitLayout prog = kit.Walk(KitOp::Program);
    const KitLayout read = kit.Walk(KitOp::Read);
    // The counts must agree before the loops start, since prog.blocks bounds the lookups into both
    // layouts.
    ASSERT_EQ(prog.blocks, e.prog);
    ASSERT_EQ(read.blocks, e.read);
    const u32 ppb = e.geo.pages_per_block;
    // Sockets that failed at power-up are not left out: their layout is still checked. In the
    // Skip_MLC row socket 2 is failed for a bad block 0, yet its logical 0 must still map to block
    // 1.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      std::set<u32> listed(e.bad[s].begin(), e.bad[s].end());
      // In the Skip_RGB row socket 1 reports 19, 20, 23 and 24. Removing 20 and 23 leaves {19,
      // 24}, so logical 19 lands on block 20, inside the required good area, instead of skipping
      // past it.
      for (u32 b : e.unlisted) listed.erase(b);
      for (u32 L = 0; L < prog.blocks; ++L) {
        // A block that is not selected must be missing from the program walk, and it has no layout
        // to compare, so the checks below are passed over.
        if (!kit.host.BlockSelected(1, L)) {
          ASSERT_FALSE(prog.Walked(L)) << L;
          continue;
        }
        // The position is checked even for blocks whose pages are all absent, such as logical 5 of
        // the first ReadBack row. A mismatch ends the whole test, so later rows are not run.
        ASSERT_EQ(prog.Phys(s, L), ExpectedPhys(e.place, listed, L)) << "socket " << s << " block " << L;
        ASSERT_EQ(read.Phys(s, L), prog.Phys(s, L));
        for (u32 p = 0; p < ppb; ++p) {
          // An empty Present means that all pages carry data; it has to be tested first, because
          // calling an empty std::function throws.
          const bool want = !e.present || e.present(s, L, p);
          // The image is laid out by logical page and keeps a slot for withheld pages, so bad
          // blocks and absent pages never shift the offset. With 64 pages per block, block 2 page
          // 3 is image page 131. The cast comes before the multiplication by the page size, which
          // keeps the byte offset from wrapping at 32 bits.
          const s64 image_at = (s64)(L * ppb + p) * kit.PageBytes();
          const KitPage& pp = prog.Page(s, L, p);
          ASSERT_EQ(pp.present, want) << "socket " << s << " block " << L << " page " << p;
          if (want) {
            ASSERT_EQ(pp.image_offset, image_at);
          }
          const KitPage& rp = read.Page(s, L, p);
          // Two kinds of scheme meet here. Skip_MLC withholds page 2 of block 0 when programming
          // but must supply it when reading, while ReadBack leaves its bad logical 5 out of both
          // walks.
          const bool read_want = e.read_as_program ? want : true;
          ASSERT_EQ(rp.present, read_want) << "read: socket " << s << " block " << L << " page " << p;
          if (read_want) {
            ASSERT_EQ(rp.image_offset, image_at);
          }
        }
      }
    }
    if (e.debug) {
      EXPECT_TRUE(kit.debug.Contains(e.debug)) << kit.debug.Text();
    }
    // Must come after the search above and before Destroy, so that the text compared next holds
    // only what destruction writes.
    kit.debug.Clear();
    kit.Destroy();
    // Exact equality also fixes the order: the derived class reports first and BadBlockMgr last,
    // with BBMgr_Skip between them for schemes built on it.
    EXPECT_EQ(kit.debug.Text(), e.dtor);
    // Destroying the scheme must give back all the host memory it took, mark tables included.
    EXPECT_EQ(kit.host.LiveAllocations(), 0u);
  }
}

// Set-ups each scheme refuses, with the text and the raising file.
TEST(PlainLayouts, Refusals) {
  // For accepted rows code is 0 and message and file are null, so those two may be used only after
  // code has been checked.
  struct Case {
    const char* what;
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    Settings settings;
    bool no_memory;
    u32 code;  // 0: accepted
    const char* message;
    const char* file;
  };
  // Each geometry below alters an otherwise usable one just enough to trip a single check, so the
  // expected message is not hidden by another refusal.
  BadBlockMgr::BB_SCHEME_PARAMS bus32 = Small();
  bus32.bus_width = 32;
  BadBlockMgr::BB_SCHEME_PARAMS small_page8 = Byte();
  small_page8.page_main_words = 512;
  small_page8.page_spare_words = 16;
  BadBlockMgr::BB_SCHEME_PARAMS mtk_spare = Mtk();
  mtk_spare.page_spare_words = 128;
  BadBlockMgr::BB_SCHEME_PARAMS mtk16 = Mtk();
  mtk16.bus_width = 16;
  BadBlockMgr::BB_SCHEME_PARAMS big_page = Small();
  big_page.page_main_words = 2048;
  // These are compared character by character with what the schemes raise, so their spelling must
  // stay as it is. The EMP row spells out its own text because that one contains tabs.
  const char* kLarge = "Only Large page devices supportted by this BBM now";
  const char* kWidth = "device data width specified niether 16 nor 8!?";
  const char* kMemory = "Not Enough Available Memory.";
  // Limits are tested from both sides where they matter: a private area of 58 passes and 59 is
  // refused, and marker offset 31 passes while 32 is refused. The Magellan rows also fix which
  // check wins: a 32-bit bus gets the general width message, a 16-bit bus the one asking for an 8
  // bit device.
  const Case cases[] = {
      {"PRA, 4 spare words", 0x6b, Small(), {}, false, 553, kLarge, "BBMgr_Skip_PrivateArea"},
      {"PRA, no setting", 0x6b, Spare64(), {}, false, 553, "Missed Special Feature 'Blocks of Private Area'",
       "BBMgr_Skip_PrivateArea"},
      {"PRA, device less allowance", 0x6b, Spare64(), {{"Blocks of Private Area", 58}}, false, 0, nullptr, nullptr},
      {"PRA, one more", 0x6b, Spare64(), {{"Blocks of Private Area", 59}}, false, 553,
       "the value of 'Blocks of Private Area' is over range!", "BBMgr_Skip_PrivateArea"},
      {"Inventec, 4 spare words", 0x58, Small(), {}, false, 553, kLarge, "BBMgr_Skip_Inventec"},
      {"Inventec, 32-bit bus", 0x58, [] {
         BadBlockMgr::BB_SCHEME_PARAMS p = Spare64();
         p.bus_width = 32;
         return p;
       }(), {}, false, 553, kWidth, "BBMgr_Skip_Inventec"},
      {"RGB, 4 spare words", 0x5e, Small(), {}, false, 553, kLarge, "BBMgr_Skip_RGB"},
      {"RGB, no start", 0x5e, Spare64(), {{"Required good block area: Number of blocks", 2}}, false, 553,
       "Missed Special Feature 'Required good block area: Start block'", "BBMgr_Skip_RGB"},
      {"RGB, no count", 0x5e, Spare64(), {{"Required good block area: Start block", 2}}, false, 553,
       "Missed Special Feature 'Required good block area: Number of blocks'", "BBMgr_Skip_RGB"},
      {"BBMark, no offset", 0x3c, Small(), {}, false, 553, "Missing parameter: Bad Block Marker Offset",
       "BBMgr_Skip_BBMark"},
      {"BBMark, offset 31", 0x3c, Small(), {{"Bad Block Marker Offset", 31}}, false, 0, nullptr, nullptr},
      {"BBMark, offset past the table", 0x3c, Small(), {{"Bad Block Marker Offset", 32}}, false, 553,
       "the value of 'Bad Block Marker Offset' is over range!", "BBMgr_Skip_BBMark"},
      {"BBMark, 32-bit bus", 0x3c, bus32, {{"Bad Block Marker Offset", 1}}, false, 553, kWidth, "BBMgr_Skip_BBMark"},
      {"BBMark, no host memory", 0x3c, Small(), {{"Bad Block Marker Offset", 1}}, true, 553, kMemory,
       "BBMgr_Skip_BBMark"},
      {"Magellan, 16-bit bus", 0x96, Small(), {}, false, 553, "Current only support 8 bit device.",
       "BBMgr_Magellan_Nav_Skip"},
      {"Magellan, 32-bit bus", 0x96, bus32, {}, false, 553, kWidth, "BBMgr_Magellan_Nav_Skip"},
      {"Magellan, no host memory", 0x96, Byte(), {}, true, 553, kMemory, "BBMgr_Magellan_Nav_Skip"},
      {"MTK, 16-bit bus", 0x122, mtk16, {}, false, 553, "Current only support 8 bit device.", "BBMgr_Skip_MTK8636"},
      {"MTK, 512 + 16", 0x122, small_page8, {}, false, 553, "Current only support 2048+64 8bit.",
       "BBMgr_Skip_MTK8636"},
      {"MTK, 2048 + 128", 0x122, mtk_spare, {}, false, 553, "Current only support 2048+64 8bit.",
       "BBMgr_Skip_MTK8636"},
      {"EMP, 32-bit bus", 0x92, bus32, {}, false, 553, "device\tdata width specified niether 16\tnor\t8!?",
       "BBMgr_EMP_SDKR2A"},
      {"EMP, no host memory", 0x92, Small(), {}, true, 553, kMemory, "BBMgr_EMP_SDKR2A"},
      {"EMP, 8-bit bus", 0x92, Byte(), {}, false, 0, nullptr, nullptr},
      {"ReadBack, style without location", 0x8c, Small(), {{"BBM RB: BB Mark Style", 3}}, false, 553,
       "'BBM RB: BB Mark Location' missed", "BBMgr_ReadBack"},
      {"ReadBack, location at the spare size", 0x8c, Small(),
       {{"BBM RB: BB Mark Style", 3}, {"BBM RB: BB Mark Location", 4}}, false, 553,
       "'BBM RB: BB Mark Location' has bad value", "BBMgr_ReadBack"},
      {"ReadBack, style, no host memory", 0x8c, Small(),
       {{"BBM RB: BB Mark Style", 3}, {"BBM RB: BB Mark Location", 3}}, true, 553, kMemory, "BBMgr_ReadBack"},
      {"ReadBack, style 0 needs no location", 0x8c, Small(), {{"BBM RB: BB Mark Style", 0}}, false, 0, nullptr,
       nullptr},
      {"IgnoreBB, marker offset 1 on 16-word pages", 0x111, Small(), {{"Bad Block Marker Offset", 1}}, false, 553,
       "Invalid setting for \"BB Marker Offset\"", "BBMgr_None_IgnoreBB"},
      {"IgnoreBB, no host memory", 0x111, Small(), {}, true, 553, kMemory, "BBMgr_None_IgnoreBB"},
      {"IgnoreBB, marker offset 1 on 2048-word pages", 0x111, big_page, {{"Bad Block Marker Offset", 1}}, false, 0,
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geo);
    Apply(kit, c.settings);
    // Switched on after the kit exists and before Build, so the scheme's own requests are the ones
    // that fail.
    if (c.no_memory) kit.host.MemExhaustAlways();
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Build(c.id); }, &msg), c.code);
    // Accepted rows stop here: their message and file are null and no raise was recorded to look
    // at.
    if (c.code == 0) continue;
    EXPECT_EQ(msg, c.message);
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_FALSE(kit.host.raises.empty());
    EXPECT_EQ(kit.host.raises.back().file, c.file);
  }
}

// The marker offset of value 1 reaches the engine before Initialize.
TEST(PlainLayouts, IgnoreBBMarkerOffset) {
  // Pages of 2048 words are needed because this scheme refuses marker offset 1 on the 16-word
  // pages of Small().
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.page_main_words = 2048;
  for (u32 value : {0u, 1u, 2u}) {
    SchemeKit kit(p);
    kit.Set("Bad Block Marker Offset", value);
    // Construct is used instead of Build so that the offset is read before Initialize has run.
    kit.Construct(0x111);
    // The setting acts as a switch, not as the offset itself: 1 gives 48, while 0 and 2 both leave
    // 0.
    EXPECT_EQ(kit.scheme->GetBadBlockMarkOffset(), value == 1 ? 48u : 0u);
  }
}
