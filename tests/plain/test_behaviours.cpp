// Behaviour of single plain schemes beyond their layouts: blank-page skipping,
// block selection, read windows, the required-good reports, the page check and the
// judgements of blocks 0 and 1.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "BBMgr_Block0Only.h"
#include "BBSchemeCommon.h"
#include "BBMgr_EMP_SDKR2A.h"
#include "BBMgr_Skip_BBMark.h"
#include "BBMgr_Skip_MLC.h"
#include "BBMgr_Skip_MLC2.h"
#include "BBMgr_Skip_MLC3.h"
#include "BBMgr_Skip_MLC4.h"
#include "BBMgr_Skip_MLC5.h"
#include "BBMgr_Skip_Monahans_ECC.h"
#include "BBMgr_Skip_PrivateArea.h"
#include "BBMgr_Skip_with_Check_image_ECC.h"
#include "BBMgr_SKIP_OMAP4FX7500.h"
#include "BBMgr_None_IgnoreBB.h"
#include "BBMgr_ReadBack.h"
#include "BBMgr_Skip_Inventec.h"
#include "BBMgr_Skip_MTK8636.h"
#include "BBMgr_Skip_RGB.h"
#include "LM_Phapi.h"
#include "PlainKit.h"

using namespace plain;

namespace {
typedef void (*ThreeArgs)(BadBlockMgr*, u32, u32*, u32);
// The first-block form each class declares for itself.
template <class T>
ThreeArgs Three() {
  return [](BadBlockMgr* s, u32 b, u32* t, u32 first) { dynamic_cast<T*>(s)->BlockNumTranslate(b, t, first); };
}
}  // namespace

// Every scheme with a skip translation of its own checks the range on all sockets,
// active or not, and raises in its own file.
TEST(PlainSkip, TranslationPastTheDeviceOnAnInactiveSocket) {
  struct Case {
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geo;
    Settings settings;
    const char* file;
    ThreeArgs three;  // the first-block form; null: the class has none
  } cases[] = {
      {0x17, Small(), {}, "BBMgr_Thales_Nav_Skip", nullptr},
      {0x3c, Small(), {{"Bad Block Marker Offset", 0}}, "BBMgr_Skip_BBMark", Three<BBMgr_Skip_BBMark>()},
      {0x58, Spare64(), {}, "BBMgr_Skip_Inventec", Three<BBMgr_Skip_Inventec>()},
      {0x5e, Spare64(), {{"Required good block area: Start block", 0}, {"Required good block area: Number of blocks", 0}},
       "BBMgr_Skip_RGB", Three<BBMgr_Skip_RGB>()},
      {0x62, Small(), {}, "BBMgr_Skip_MLC", Three<BBMgr_Skip_MLC>()},
      {0x6b, Spare64(), {{"Blocks of Private Area", 58}}, "BBMgr_Skip_PrivateArea", Three<BBMgr_Skip_PRA>()},
      {0x8a, Small(), {}, "BBMgr_Skip_MLC2", Three<BBMgr_Skip_MLC2>()},
      {0x8b, Small(), {}, "BBMgr_Skip_MLC3", Three<BBMgr_Skip_MLC3>()},
      {0x96, Byte(), {}, "BBMgr_Magellan_Nav_Skip", nullptr},
      {0xb0, Small(), {}, "BBMgr_Skip_MLC4", Three<BBMgr_Skip_MLC4>()},
      {0xba, Small(), {}, "BBMgr_Skip_MLC5", Three<BBMgr_Skip_MLC5>()},
      {0xc0, Small(), {}, "BBMgr_Skip_Monahans_ECC", Three<BBMgr_Skip_Monahans_ECC>()},
      {0xfb, Small(), {}, "BBMgr_Skip", Three<BBMgr_Skip>()},
      {0x122, Mtk(), {}, "BBMgr_Skip", Three<BBMgr_Skip>()},
      {0x92, Small(), {}, "BBMgr_EMP_SDKR2A", nullptr},
      {0xfe, Small(), {}, "BBMgr_Skip_with_Check_image_ECC", Three<BBMgr_Skip_with_Check_image_ECC>()},
      {0xe4, Small(), {}, "BBMgr_SKIP_OMAP4FX7500", Three<BBMgr_SKIP_OMAP4FX7500>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SchemeKit kit(c.geo);
    Apply(kit, c.settings);
    BadBlockMgr* s = kit.Build(c.id);
    const u32 dev = c.geo.dev_blocks, k = c.geo.max_bad_blocks;
    // Socket index 3 lists k blocks from 10 on, unsorted, and leaves the job.
    s->NewDevicesNotify();
    for (u32 i = 0; i < k; ++i) s->ReportBadBlock(0x8, 10 + (i * 5) % k);
    kit.SetActiveDuts(0x7);
    const auto last = kit.Translate(dev - k - 1);
    EXPECT_EQ(last[0], dev - k - 1);
    EXPECT_EQ(last[3], dev - 1);
    std::string msg = "x";
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Translate(dev - k); }, &msg), 40u);
    EXPECT_EQ(msg, "");
    EXPECT_EQ(kit.host.raises.back().file, c.file);
    if (!c.three) continue;
    // Counted from a first block past the bad ones, nothing is skipped.
    u32 t[4] = {};
    EXPECT_EQ(SchemeKit::RaiseCode([&] { c.three(s, dev - k, t, 10 + k); }), 0u);
    EXPECT_EQ(t[3], dev - k);
    EXPECT_EQ(SchemeKit::RaiseCode([&] { c.three(s, dev - k, t, 0); }), 40u);
  }
}

// Pages that are all 0xFF are left out only while the host programs.
TEST(PlainSkipMlc3, BlankPagesLeftOutWhileProgramming) {
  struct Case {
    u32 op;
    int spoil;  // byte of the blank page set to 0x00; -1: none
    bool dropped;
  } cases[] = {{3, -1, true}, {3, 39, false}, {3, 0, false}, {5, -1, false}, {13, -1, false}, {0, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op * 100 + c.spoil);
    SchemeKit kit;
    kit.Build(0x8b);
    kit.PowerUp({{{}, {1}, {}, {}}});
    kit.MakeImage();
    const u32 pb = kit.PageBytes();
    // Image block 2, page 1 is blank.
    std::memset(&kit.host.image[(2 * 4 + 1) * pb], 0xFF, pb);
    if (c.spoil >= 0) kit.host.image[(2 * 4 + 1) * pb + c.spoil] = 0x00;
    kit.host.current_op[0] = c.op;
    const KitLayout l = kit.Walk(KitOp::Program);
    for (int s = 0; s < 4; ++s) {
      EXPECT_EQ(l.Page(s, 2, 1).present, !c.dropped);
      EXPECT_TRUE(l.Page(s, 2, 0).FromImage());
      EXPECT_TRUE(l.Page(s, 2, 2).FromImage());
    }
    EXPECT_EQ(kit.debug.Contains("Page Skip on Blk = 2, Page = 1\n"), c.dropped);
    EXPECT_EQ(kit.debug.Count("Page Skip on Blk"), c.dropped ? 1u : 0u);
    // Reads always get the image page.
    EXPECT_TRUE(kit.Walk(KitOp::Read).Page(0, 2, 1).FromImage());
  }
}

namespace {
// "*******StdNand was built at hh:mm:ss*******************\n" somewhere in the text.
bool BuiltAtLine(const std::string& text) {
  const std::string head = "*******StdNand was built at ";
  const std::string tail = std::string(19, '*') + "\n";
  const size_t at = text.find(head);
  if (at == std::string::npos || text.size() < at + head.size() + 8 + tail.size()) return false;
  const std::string t = text.substr(at + head.size(), 8);
  for (size_t i = 0; i < 8; ++i)
    if (i == 2 || i == 5 ? t[i] != ':' : !isdigit((unsigned char)t[i])) return false;
  return text.compare(at + head.size() + 8, tail.size(), tail) == 0;
}
}  // namespace

// Block 0 selected, blocks 1 to m_dev_blocks - 2 deselected, one update; the
// last block keeps the host's selection.
TEST(PlainBlock0Only, SelectsOnlyBlock0) {
  for (u32 dev : {1024u, 3u, 2u, 1u}) {
    SCOPED_TRACE(dev);
    BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
    p.dev_blocks = p.img_blocks = dev;
    p.max_bad_blocks = 0;
    SchemeKit kit(p);
    kit.Build(0xd1);
    const auto& sets = kit.host.block_enable_sets;
    ASSERT_EQ(sets.size(), dev >= 2 ? dev - 1 : 1u);
    EXPECT_EQ(sets[0].kind, 1u);
    EXPECT_EQ(sets[0].block, 0u);
    EXPECT_TRUE(sets[0].on);
    for (u32 i = 1; i < sets.size(); ++i) {
      EXPECT_EQ(sets[i].kind, 1u);
      EXPECT_EQ(sets[i].block, i);
      EXPECT_FALSE(sets[i].on);
    }
    EXPECT_EQ(kit.host.block_enable_updates, 1u);
    EXPECT_TRUE(BuiltAtLine(kit.debug.Text()));
  }
  // No allowance in the counts, bad blocks or not.
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.Build(0xd1);
  kit.PowerUp({{{5, 6}, {}, {}, {}}});
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 1024u);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 1024u);
}

// The read window from the settings, with the fall-backs of out-of-range values.
TEST(PlainReadBack, ReadWindowSettings) {
  struct Case {
    const char* what;
    bool move;
    s64 from, total;  // -1: not set
    u32 img;
    u32 start, count, prog;
  } cases[] = {
      {"defaults", false, -1, -1, 1024, 0, 1024, 1024},
      {"in place", false, 100, 50, 1024, 100, 50, 1024},
      {"moved", true, 100, 50, 1024, 100, 50, 50},
      {"in place, start beyond the count", false, 1000, 50, 900, 0, 50, 900},
      {"moved, start below the device", true, 1000, 20, 900, 1000, 20, 20},
      {"moved, start at the device end", true, 1024, 20, 1024, 0, 20, 20},
      {"in place, total 0", false, 100, 0, 1024, 100, 924, 1024},
      {"in place, total past the count", false, 100, 925, 1024, 100, 924, 1024},
      {"in place, total wraps with the start", false, 100, 0xFFFFFFF0, 1024, 100, 924, 1024},
      {"moved, total wraps with the start", true, 100, 0xFFFFFFF0, 1024, 100, 924, 924},
      {"moved, total above the image", true, 100, 600, 500, 100, 500, 500},
      {"moved, total past the device", true, 600, 500, 1024, 600, 424, 424},
      {"moved, no total", true, 100, -1, 1024, 100, 924, 924},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
    p.img_blocks = c.img;
    SchemeKit kit(p);
    if (c.move) kit.Set("BBM RB: Move Read Blocks", 1);
    if (c.from >= 0) kit.Set("BBM RB: Read Chip Blocks From", (u32)c.from);
    if (c.total >= 0) kit.Set("BBM RB: Total Read Blocks", (u32)c.total);
    kit.Build(0x8c);
    auto* rb = kit.As<BBMgr_ReadBack>();
    EXPECT_EQ(rb->m_read_start_block, c.start);
    EXPECT_EQ(rb->m_read_block_count, c.count);
    EXPECT_EQ(rb->NumBlocksProgGet(), c.prog);
    EXPECT_EQ(rb->NumBlocksReadGet(), c.prog);
    // A moved window never reaches past the device.
    if (c.move) {
      EXPECT_LE((u64)c.start + c.count, 1024u);
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "Only blocks #%uth ~ #%uth of the chip will be read and other location of the image file is "
                  "meaningless\n",
                  c.start, c.start + c.count - 1);
    EXPECT_TRUE(PostedInOrder(kit.host.evt_log, {line}));
  }
}

TEST(PlainReadBack, EventLogOfTheSetUp) {
  SchemeKit kit(SchemeKit::DeviceGeometry());
  kit.Set("BBM RB: Move Read Blocks", 1);
  kit.Set("BBM RB: Read Chip Blocks From", 100);
  kit.Set("BBM RB: Total Read Blocks", 50);
  kit.Set("BBM RB: Read Bad Blocks", 1);
  kit.Set("BBM RB: BB Mark Style", 5);
  kit.Set("BBM RB: BB Mark Location", 2);
  kit.Build(0x8c);
  const std::string bangs(58, '!');
  const std::vector<std::string> want = {
      "Bad blocking scheme = BBM_ReadBack",
      "BBMgr_ReadBack::Initialize()\n",
      "\n" + bangs + "\n",
      "This BBM can only be used for 'Load Master' or 'Read Job'\n",
      "If you machine get dead while read or verify, Please ask Tamsolex Algo Engineer\n",
      "wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n",
      "\nAnd, it's prefered to close the 'partial download' feature\n",
      bangs + "\n\n",
      "BB mark located at #2th of spare area, style is 0x5\n",
      "\nAccording the default settings and/or the special feature settings, \n",
      "This BBM will work as below information: \n",
      "As enabled to read the bad block, Please pay attention to the below settings:\n",
      "___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n",
      "___2nd, Verify may have errors because of the error-bits;\n\n",
      "Only blocks #100th ~ #149th of the chip will be read and other location of the image file is meaningless\n",
      "#100th ~ #149th blocks of the chip will located from 0th ~ #49th blocks of the image file.\n",
      "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n",
  };
  EXPECT_EQ(kit.host.evt_log, want);

  SchemeKit still(SchemeKit::DeviceGeometry());
  still.Set("BBM RB: Read Chip Blocks From", 100);
  still.Set("BBM RB: Total Read Blocks", 50);
  still.Build(0x8c);
  EXPECT_TRUE(PostedInOrder(
      still.host.evt_log, {"#100th ~ #149th blocks of the chip will located at the same location of the image file.\n"}));
  EXPECT_FALSE(PostedInOrder(still.host.evt_log, {"___2nd, Verify may have errors because of the error-bits;\n\n"}));
}

// A moved window compares the lists with the chip block read; a page before the
// request's window is refused like one after it.
TEST(PlainReadBack, MovedWindowAndRequestBounds) {
  SchemeKit kit;
  kit.Set("BBM RB: Move Read Blocks", 1);
  kit.Set("BBM RB: Read Chip Blocks From", 10);
  kit.Set("BBM RB: Total Read Blocks", 20);
  kit.Build(0x8c);
  kit.PowerUp({{{2}, {}, {15}, {}}});
  kit.debug.Clear();
  const auto t = kit.Translate(5);
  EXPECT_EQ(t[0], 15u);
  EXPECT_EQ(t[3], 15u);
  EXPECT_EQ(kit.debug.Text(), "BlockNumTranslate Bad block at dut #2, block #15\n");
  kit.Translate(2);  // image block 2 reads chip block 12, which is good
  EXPECT_EQ(kit.debug.Text(), "BlockNumTranslate Bad block at dut #2, block #15\n");

  const KitLayout l = kit.Walk(KitOp::Read);
  EXPECT_TRUE(l.Page(0, 2, 0).FromImage());
  EXPECT_FALSE(l.Page(0, 5, 0).present);

  // A request over image blocks 4 to 7.
  ImagePageInfo win = kit.Window(4, 4);
  u8* p = nullptr;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGetRead(4, 0, p, win); }), 0u);
  EXPECT_EQ(p, win.beg_data_p);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGetRead(7, 3, p, win); }), 0u);
  std::string msg = "x";
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGetRead(3, 3, p, win); }, &msg), 40u);
  EXPECT_EQ(msg, "");
  EXPECT_EQ(kit.host.raises.back().file, "BBMgr_ReadBack");
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGetRead(8, 0, p, win); }), 40u);
  BadBlockMgr::DATA_MODE_E mode;
  u8* pages[4];
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->PageDataGet(3, 0, mode, pages, win); }), 40u);
}

// An image larger than the device: the device's blocks are programmed; a read or
// an image-count verify past the device ends with 40 instead of reading past the maps.
TEST(PlainIgnoreBB, ImageLargerThanTheDevice) {
  BadBlockMgr::BB_SCHEME_PARAMS p = Small();
  p.img_blocks = 80;
  SchemeKit kit(p);
  kit.Build(0x111);
  kit.PowerUp({{{}, {63}, {}, {}}});
  EXPECT_EQ(kit.scheme->NumBlocksProgGet(), 64u);
  EXPECT_EQ(kit.scheme->NumBlocksReadGet(), 80u);
  const KitLayout l = kit.Walk(KitOp::Program);
  EXPECT_EQ(l.blocks, 64u);
  EXPECT_FALSE(l.Page(1, 63, 0).present);
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Walk(KitOp::Read); }), 40u);
  EXPECT_EQ(kit.host.raises.back().file, "BBMgr_None_IgnoreBB");
  kit.host.current_op[0] = 13;
  EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Walk(KitOp::Verify); }), 40u);
}

// Only listed blocks are dropped: past the list's capacity a bad block is programmed.
TEST(PlainIgnoreBB, BlocksPastTheListAreProgrammed) {
  SchemeKit kit;  // 6 allowed: lists of 7
  kit.Build(0x111);
  kit.PowerUp({{{1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, {}}});
  EXPECT_TRUE(kit.host.fail_reports.empty());
  const KitLayout l = kit.Walk(KitOp::Program);
  for (u32 b = 1; b <= 7; ++b) {
    EXPECT_EQ(l.Phys(0, b), 0u);
    EXPECT_FALSE(l.Page(0, b, 2).present);
    EXPECT_EQ(l.mode[b * 4 + 2], BadBlockMgr::DATA_MODE_PER_SOCKET);
    EXPECT_TRUE(l.Page(1, b, 2).FromImage());
  }
  EXPECT_EQ(l.Phys(0, 8), 8u);
  EXPECT_TRUE(l.Page(0, 8, 2).FromImage());
  EXPECT_EQ(l.mode[8 * 4 + 2], BadBlockMgr::DATA_MODE_SINGLE);
  // One line per dropped block and socket, at page 0.
  EXPECT_EQ(kit.debug.Count("   Drop Block "), 7u);
}

// Reports of blocks inside the required range: one report per socket of the mask,
// in socket order; the host's false answer is the call's 1.
TEST(PlainRequiredGood, ReportsInsideTheRange) {
  {
    SchemeKit kit(Spare64());
    BadBlockMgr* s = kit.Build(0x58);
    s->NewDevicesNotify();
    EXPECT_EQ(s->ReportBadBlock(0x5, 3), 0);
    ASSERT_EQ(kit.host.fail_reports.size(), 2u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 0x1u);
    EXPECT_EQ(kit.host.fail_reports[1].mask, 0x4u);
    EXPECT_EQ(kit.host.fail_reports[1].address, 3u * 4096 + 2048);
    EXPECT_EQ(s->m_bb_found[0], 1u);
    EXPECT_EQ(s->m_bb_listed[0], 0u);
    EXPECT_EQ(s->ReportBadBlock(0x4, 10), 0);
    EXPECT_EQ(s->m_bb_listed[2], 1u);
    EXPECT_EQ(s->m_bb_found[2], 2u);
    kit.host.report_false_at = 4;
    EXPECT_EQ(s->ReportBadBlock(0x3, 9), 1);
    EXPECT_EQ(kit.host.fail_reports.size(), 4u);
  }
  {
    // Through the engine's order: a refused report stops the power-up with 553.
    SchemeKit kit(Spare64());
    kit.Build(0x58);
    kit.host.report_false_always = true;
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.PowerUp({{{}, {4}, {}, {}}}); }, &msg), 553u);
    EXPECT_EQ(msg, "Unknown error calling ReportBadBlock");
  }
  {
    // An empty range refuses nothing; a full list counts without storing.
    SchemeKit kit(Spare64());
    kit.Set("Required good block area: Start block", 5);
    kit.Set("Required good block area: Number of blocks", 0);
    BadBlockMgr* s = kit.Build(0x5e);
    s->NewDevicesNotify();
    for (u32 b = 0; b < 9; ++b) EXPECT_EQ(s->ReportBadBlock(0x1, b), 0);
    EXPECT_TRUE(kit.host.fail_reports.empty());
    EXPECT_EQ(s->m_bb_listed[0], 7u);
    EXPECT_EQ(s->m_bb_found[0], 9u);
  }
  {
    // A range reaching past 2^32 still holds its blocks.
    SchemeKit kit(Spare64());
    kit.Set("Required good block area: Start block", 0);
    kit.Set("Required good block area: Number of blocks", 0);
    BadBlockMgr* s = kit.Build(0x5e);
    auto* rgb = kit.As<BBMgr_Skip_RGB>();
    rgb->m_dwReqGoodStart = 0xFFFFFFF0u;
    rgb->m_dwReqGoodBlocks = 0x20;
    s->NewDevicesNotify();
    EXPECT_EQ(s->ReportBadBlock(0x2, 0xFFFFFFF5u), 0);
    EXPECT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(s->ReportBadBlock(0x2, 5), 0);
    EXPECT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(s->m_bb_listed[1], 1u);
  }
  {
    SchemeKit kit(Spare64());
    kit.Construct(0x58);
    std::string msg;
    EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.scheme->ReportBadBlock(1, 3); }, &msg), 32u);
    EXPECT_EQ(msg, "not intialized");
    EXPECT_EQ(kit.host.raises.back().file, "BBMgr_Skip_Inventec");
  }
}

// The debug line names the range from its first to its last block.
TEST(PlainRequiredGood, RgbRangeLine) {
  SchemeKit kit(Spare64());
  kit.Set("Required good block area: Start block", 40);
  kit.Set("Required good block area: Number of blocks", 4);
  kit.Build(0x5e);
  EXPECT_TRUE(kit.debug.Contains("RequiredGood Block start=#40, Number of Required good block=#4\n"));
  kit.PowerUp({{{39, 40, 43, 44}, {}, {}, {}}});
  EXPECT_EQ(kit.host.fail_reports.size(), 2u);
  EXPECT_TRUE(kit.debug.Contains(
      "BBMgr_Skip_RGB::ReportBadBlock() ERROR:  badblk#40 found within the block#40~#43 is not allowed\n"));
  EXPECT_EQ(kit.scheme->m_bb_listed[0], 2u);
  // The refused blocks stay off the list, so the walk does not step over them.
  EXPECT_EQ(kit.Translate(39)[0], 40u);
  EXPECT_EQ(kit.Translate(43)[0], 45u);
}

// The page check: the pages and words it names, what it records per block and socket.
TEST(PlainMtk8636, PageCheck) {
  SchemeKit kit(Mtk());
  BadBlockMgr* s = kit.Build(0x122);
  EXPECT_EQ(s->BB_QueryStyle(), BBMARK_PAGECHECK);
  EXPECT_FALSE(s->HasSpecialBBmark());
  EXPECT_EQ(s->BB_MarkGetNumPages(7), 2);

  const u32 words = 2112;
  std::vector<u16> data(words, 0x1234), mask(words, 0x1234);
  for (int index = 0; index < 2; ++index) {
    int page = 99;
    EXPECT_EQ(s->BB_MarkQueryPage(index, 7, page, data.data(), mask.data()), 1);
    EXPECT_EQ(page, index);
  }
  for (u32 w = 0; w < words; ++w) {
    const bool compared = w == 1024 || w == 1025;
    EXPECT_EQ(data[w], compared ? 0x0000 : 0x1234) << w;
    EXPECT_EQ(mask[w], compared ? 0xFF00 : 0xFFFF) << w;
  }

  // Result words: bit s set = socket s differed from 0x00 under the mask.
  auto result = [&](u16 at1024, u16 at1025) {
    std::vector<u16> r(words, 0x0);
    r[1024] = at1024;
    r[1025] = at1025;
    return r;
  };
  struct Step {
    int index, block;
    u16 w0, w1;
  } steps[] = {
      {0, 7, 0xF, 0xD},   // socket index 1 read 0x00 at byte 1025
      {1, 7, 0xF, 0xF},   // page 1 good everywhere
      {0, 9, 0xB, 0xF},   // socket index 2 inactive: not recorded
      {0, 3, 0xF, 0xF},
      {0, 32, 0x0, 0x0},  // past the device: no entry to write
      {0, -1, 0x0, 0x0},
  };
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  kit.SetActiveDuts(0xB);
  for (const Step& st : steps) {
    std::vector<u16> r = result(st.w0, st.w1);
    EXPECT_EQ(s->BB_MarkAnalyzePageResult(st.index, st.block, r.data()), 0);
  }
  std::vector<u8> scan(33, 0xEE);
  EXPECT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
  for (u32 b = 0; b < 32; ++b) EXPECT_EQ(scan[b], b == 7 ? 0x2 : 0x0) << b;
  EXPECT_EQ(scan[32], 0xEE);  // exactly m_dev_blocks bytes

  // A new scan starts from a cleared table.
  s->BB_InitialHandleBBMark();
  EXPECT_TRUE(s->BB_GetBadBlockInfo(scan.data()));
  EXPECT_EQ(scan[7], 0x0);
}

// Blocks 0 and 1: the base report first, then one per MBBS or IFBS block; a host
// that stops at the base report gets no more.
TEST(PlainEmp, Blocks0And1MustBeGood) {
  struct Case {
    const char* what;
    std::vector<u32> bad;  // socket index 1
    u32 false_at;
    int result;
    std::vector<std::string> posts;
    std::vector<u32> values;  // of the reports, in order
  } cases[] = {
      {"block 1", {1}, 0, 0, {"\tIFBS block of DUT2\tis bad\n"}, {0}},
      {"block 0", {0}, 0, 0, {"Block 0 is bad on Skt3", "\tMBBS block of DUT2\tis bad\n"}, {1, 0}},
      {"blocks 1 and 0", {0, 1}, 0, 0,
       {"Block 0 is bad on Skt3", "\tMBBS block of DUT2\tis bad\n", "\tIFBS block of DUT2\tis bad\n"}, {1, 0, 0}},
      {"stopped at the base report", {0, 1}, 1, 1, {"Block 0 is bad on Skt3"}, {1}},
      {"stopped at IFBS", {1}, 1, 1, {"\tIFBS block of DUT2\tis bad\n"}, {0}},
      {"other blocks", {2, 7}, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SchemeKit kit;
    kit.Build(0x92);
    kit.host.report_false_at = c.false_at;
    SocketBlocks bad;
    bad[1] = c.bad;
    kit.host.evt_log.clear();
    EXPECT_EQ(kit.PowerUp(bad), c.result);
    std::vector<std::string> judged(kit.host.evt_log.begin() + 4, kit.host.evt_log.end());  // after the lists
    EXPECT_EQ(judged, c.posts);
    ASSERT_EQ(kit.host.fail_reports.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(kit.host.fail_reports[i].mask, 0x2u);
      EXPECT_EQ(kit.host.fail_reports[i].address, 0u);
      EXPECT_EQ(kit.host.fail_reports[i].value, c.values[i]);
    }
  }
  // The code forwarder: the inverted SmartMedia code of 512 bytes.
  std::vector<u8> zeros(512, 0), code(3, 0);
  BBMgr_EMP_SDKR2A::LLCalculateECC512(zeros.data(), code.data());
  EXPECT_EQ(code, std::vector<u8>({0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(BBMgr_EMP_SDKR2A::CompareSpareValue(zeros.data(), code.data()));
  zeros[0] = 1;
  EXPECT_FALSE(BBMgr_EMP_SDKR2A::CompareSpareValue(zeros.data(), code.data()));
}

// The two schemes that keep logical block 0 on block 0 differ in their judgement
// of a bad block 0 and in the erase.
TEST(PlainBlock0Rules, JudgementAndErase) {
  struct Case {
    u32 id;
    std::vector<u32> bad;  // socket index 0
    u32 req_start, req_blocks;
    const char* post;  // null: no socket failed
  } cases[] = {
      {0xfe, {0}, 0, 0, nullptr},
      {0xe4, {0}, 0, 0, "Block 0 is bad on Skt4"},
      {0xfe, {0, 1, 2, 3, 4, 5, 6}, 0, 0, "To many bad blocks on Skt4, need:8 blocks"},
      {0xfe, {0, 3}, 0, 4, "Bad block in Required good block area on Skt4"},
      {0xfe, {0, 9}, 0, 4, nullptr},
      {0xe4, {3}, 0, 4, "Bad block in Required good block area on Skt4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.post ? c.post : "none");
    SchemeKit kit;
    kit.Set("Required good block area: Start block", c.req_start);
    kit.Set("Required good block area: Number of blocks", c.req_blocks);
    kit.Build(c.id);
    EXPECT_EQ(kit.scheme->NeedBBMStyleErase(), c.id == 0xfe);
    kit.host.evt_log.clear();
    EXPECT_EQ(kit.PowerUp({{c.bad, {}, {}, {}}}), 0);
    if (!c.post) {
      EXPECT_TRUE(kit.host.fail_reports.empty());
      continue;
    }
    ASSERT_EQ(kit.host.fail_reports.size(), 1u);
    EXPECT_EQ(kit.host.fail_reports[0].mask, 0x1u);
    EXPECT_EQ(kit.host.fail_reports[0].address, 0u);
    EXPECT_EQ(kit.host.fail_reports[0].value, 1u);
    EXPECT_EQ(kit.host.evt_log.back(), c.post);
  }
}

// The shared policies the schemes choose from: a range check of active sockets only,
// and a deselection of selected blocks only, with or without the update.
TEST(PlainHelpers, ActiveOnlyRangeCheckAndSelectedOnlyDeselection) {
  SchemeKit kit;
  BadBlockMgr* s = kit.Build(0x1);
  s->NewDevicesNotify();
  for (u32 b = 10; b < 16; ++b) s->ReportBadBlock(0x4, b);
  u32 t[4];
  kit.SetActiveDuts(0xB);
  EXPECT_EQ(SchemeKit::RaiseCode([&] {
              bbcommon::SkipTranslate(*s, 58, t, 0, bbcommon::CHECK_ACTIVE_SOCKETS, 1, "x");
            }),
            0u);
  EXPECT_EQ(t[2], 64u);
  EXPECT_EQ(t[3], 58u);
  kit.SetActiveDuts(0xF);
  EXPECT_EQ(SchemeKit::RaiseCode([&] {
              bbcommon::SkipTranslate(*s, 58, t, 0, bbcommon::CHECK_ACTIVE_SOCKETS, 7, "x");
            }),
            40u);
  EXPECT_EQ(kit.host.raises.back().line, 7u);

  kit.host.SetBlockSelected(1, 3, false);
  kit.host.ClearRecords();
  bbcommon::DeselectBlocks(*s, 2, 5, true, false);
  ASSERT_EQ(kit.host.block_enable_sets.size(), 2u);
  EXPECT_EQ(kit.host.block_enable_sets[0].block, 2u);
  EXPECT_EQ(kit.host.block_enable_sets[1].block, 4u);
  EXPECT_EQ(kit.host.block_enable_updates, 0u);
  bbcommon::DeselectBlocks(*s, 5, 5, false, true);  // empty range: the update only
  EXPECT_EQ(kit.host.block_enable_sets.size(), 2u);
  EXPECT_EQ(kit.host.block_enable_updates, 1u);
}
