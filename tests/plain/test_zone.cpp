// Zone skip, three-partition skip, boot-area replacement and 32-partition placement
// schemes through the scheme test kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BBMgr_MTK_MTD_MP.h"
#include "LM_Phapi.h"
#include "SchemeKit.h"

// Failing nothrow array allocations on request: the n-th call from now answers null.
static int g_nothrow_fail_in = 0;
// A countdown of 1 fails the next call and 3 fails the third. The counter then rests at 0, so
// later calls succeed until a test sets it again. The replacement holds for the whole program, not
// just this file's tests.
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (g_nothrow_fail_in > 0 && --g_nothrow_fail_in == 0) return nullptr;
  try {
    // The memory comes from the ordinary throwing form. The function is noexcept, so a bad_alloc
    // that got past the catch below would end the program instead of giving the null answer
    // callers test for.
    return ::operator new[](n);
  } catch (...) {
    return nullptr;
  }
}

namespace {

// A vector, not a map, so the settings reach the kit in the order the table lists them.
typedef std::vector<std::pair<std::string, u32>> Settings;

// Starts from the kit's small geometry and replaces six fields; whatever else the parameter struct
// holds keeps the kit's value. Four of the six arguments are plain block or word counts of the
// same type, so a swapped pair would still compile.
BadBlockMgr::BB_SCHEME_PARAMS Geo(u32 dev, u32 img, u32 ppb, u32 max_bad, u32 main, u32 spare) {
  BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::SmallGeometry();
  p.dev_blocks = dev;
  p.img_blocks = img;
  p.pages_per_block = ppb;
  p.max_bad_blocks = max_bad;
  p.page_main_words = main;
  p.page_spare_words = spare;
  return p;
}

// Zone devices: one page of 16 + 4 words per block keeps walks small.
BadBlockMgr::BB_SCHEME_PARAMS Zone(u32 dev, u32 img = 0) { return Geo(dev, img ? img : dev, 1, 60, 16, 4); }
// One page per block, as for the zone devices, keeps the whole-image walk in Layouts cheap even
// with 1024 blocks.
BadBlockMgr::BB_SCHEME_PARAMS Palm(u32 img = 1024) { return Geo(1024, img, 1, 20, 16, 4); }
// 2048-word pages of 64 pages: boot area 512 blocks, reserve 32.
BadBlockMgr::BB_SCHEME_PARAMS Pan(u32 dev = 1024) { return Geo(dev, 480, 64, 40, 2048, 64); }
// This module's device (128 KiB blocks) with a 16-block image.
BadBlockMgr::BB_SCHEME_PARAMS Mtk(u32 img = 16) {
  BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
  p.img_blocks = img;
  return p;
}

// kBlock is the block size in bytes (131072) that the 0xd5 rows use, because that scheme's
// partition settings are given in bytes and not in blocks.
const u32 KiB = 1024, MiB = 1024 * 1024, kBlock = 128 * KiB;

// Both ends are included: Range(10, 41) is 32 blocks and Range(10, 42) is 33, which is how the
// tables step from a full reserve to one block too many. A first above last gives an empty list.
std::vector<u32> Range(u32 first, u32 last) {
  std::vector<u32> v;
  for (u32 b = first; b <= last; ++b) v.push_back(b);
  return v;
}
// Takes its first list by value, so the caller's list is left as it was. The order is kept, which
// matters where the result is compared with the recorded order of deselections.
std::vector<u32> Join(std::vector<u32> a, const std::vector<u32>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Reads back the list the scheme itself holds for socket k, not the bad blocks the case asked for,
// so the expected placement rests on what the scheme detected. The set drops duplicates and gives
// quick lookups.
std::set<u32> Listed(const BadBlockMgr* s, int k) {
  std::set<u32> out;
  for (u32 i = 0; i < s->m_bb_listed[k]; ++i) out.insert(s->m_bb_list[k][i].dwBlock);
  return out;
}

// The n-th (from 0) block at or after `first` that is not bad.
u32 NthGood(const std::set<u32>& bad, u32 first, u32 n) {
  // The index n drops only on good blocks. With block 3 bad, first 0 and n 5, the walk counts 0,
  // 1, 2, 4, 5 and answers 6. There is no device limit here, so the answer can lie at or past the
  // last block; the refusal rows cover what the schemes do then.
  for (u32 p = first;; ++p) {
    if (bad.count(p)) continue;
    if (n-- == 0) return p;
  }
}

// Each scheme's placement stated plainly, from the lists the scheme kept.
u32 Expected(u32 id, const SchemeKit& kit, int s, u32 L) {
  // A second, direct statement of the placement rules. It searches from the start for each block
  // and shares no tables with the schemes, apart from their bad block lists and, for 0xd5, the
  // partition starts. It takes no account of which sockets were failed, so failed ones are checked
  // as well.
  const BadBlockMgr* m = kit.scheme;
  const std::set<u32> bad = Listed(m, s);
  switch (id) {
    case 0x15:  // zone 0: blocks 0..1000; zone z: 1000z + 1 .. 1000z + 1000 from 1024z
      // Zone 0 holds one logical block more than the others, hence the L - 1 below. L = 1000 is
      // still zone 0, while L = 1001 gives zone (1000 / 1000) = 1 with index 0, so block 1024. L =
      // 2000 gives index 999, so block 2023 if nothing before it is bad.
      if (L <= 1000) return NthGood(bad, 0, L);
      return NthGood(bad, 1024 * ((L - 1) / 1000), (L - 1) % 1000);
    case 0x36:
      // Zones here hold 1000 logical blocks each, so L = 1000 is the first of zone 1. A zone with
      // 25 bad blocks overruns its 24 spare ones: L = 999 then lands on 1024, the same block as L
      // = 1000.
      return NthGood(bad, 1024 * (L / 1000), L % 1000);
    case 0x5d: {
      const u32 bmax = kit.host.sf_values.at("PMP: BootCode Parition MaxBB");
      const u32 tmax = kit.host.sf_values.at("PMP: Tokens Parition MaxBB");
      const u32 ts = kit.host.sf_values.at("PMP: Tokens Parition Physical Block starts");
      const u32 os = kit.host.sf_values.at("PMP: OS Image Parition Physical Block starts");
      // Tests for the last bmax blocks below the tokens start and the last tmax below the OS image
      // start. With 2, 3, 100 and 300 these are 98, 99 and 297 to 299. The subtractions are
      // unsigned, so they rely on the allowances fitting below the starts, which Initialize
      // enforces by refusing other settings.
      if ((L >= ts - bmax && L < ts) || (L >= os - tmax && L < os)) {
        std::set<u32> any;
        for (int k = 0; k < 4; ++k) {
          const std::set<u32> b = Listed(m, k);
          any.insert(b.begin(), b.end());
        }
        // Reserve blocks share one physical target: the highest block that is good on all four
        // sockets at once. With 1023 bad on one socket, the answer is 1022 for each of the
        // sockets, including those where 1023 is good.
        u32 top = kit.params.dev_blocks - 1;
        while (any.count(top)) --top;
        return top;
      }
      // Counting starts at the partition's own first block, so bad blocks in one partition don't
      // shift the next. With 100 bad, L = 296 has index 196 from 100 and lands on 297, the first
      // block of the tokens reserve.
      const u32 first = L < ts ? 0 : L < os ? ts : os;
      return NthGood(bad, first, L - first);
    }
    case 0x7f:
    case 0xa9: {  // the i-th bad data block takes the i-th good boot block from the top
      // The boot area is 512 blocks and its top 32 are the reserve, so data blocks are 0 to 479.
      // Good data blocks, reserve blocks and blocks past the area map to themselves.
      const u32 B = 512, R = 32;
      if (!bad.count(L) || L >= B - R) return L;
      // The rank of L among the bad blocks, counted from 0. It picks the matching good reserve
      // block, so two bad blocks can't share one replacement.
      const u32 i = (u32)std::count_if(bad.begin(), bad.end(), [&](u32 b) { return b < L; });
      u32 seen = 0;
      // The decrement sits in the condition, so the body sees 511 down to 480. With 5, 7 and 511
      // bad, L = 7 has i = 1: 511 is skipped, 510 is counted for block 5, and 509 is returned.
      for (u32 p = B; p-- > B - R;)
        if (!bad.count(p) && seen++ == i) return p;
      return L;  // none left: the block keeps its own entry
    }
    case 0xd5: {
      // The partition starts are read from the scheme's own fields, so a wrong partition table
      // would mislead this value too. The hand-written points and the log lines in the table are
      // what check it.
      const BBMgr_MTK_MTD_MP* mtk = dynamic_cast<const BBMgr_MTK_MTD_MP*>(m);
      const int part = mtk->PartitionOf(L);
      // The search begins at block 0 and not at the partition's start, so bad blocks below a
      // partition move it as well. With block 3 bad, L = 8 in a partition at physical 32 and data
      // start 8 asks for good block 32, which is 33.
      return NthGood(bad, 0, mtk->m_dwPartPhyStart[part] + L - mtk->m_dwPartDataStart[part]);
    }
  }
  // Reached for an id without a case above. The failure is recorded without stopping the test, so
  // a value still has to be returned.
  ADD_FAILURE() << "no placement for id " << id;
  return 0;
}

// Sockets count from 0 here, while some expected messages count from 1: in the 0x15 rows socket 0
// is reported as DUT1, but in the 0x5d rows as DUT0.
struct Point {
  int socket;
  u32 logical, phys;
};

// The rows are filled by position, so a new field belongs at the end with a default, as unselected
// has; anywhere else it would shift the values of each row. The failed mask has bit s set for
// socket s, and includes sockets failed for a bad block 0.
struct LayoutCase {
  const char* what;
  u32 id;
  BadBlockMgr::BB_SCHEME_PARAMS geometry;
  Settings settings;
  SocketBlocks bad;
  u32 count;
  std::vector<Point> points;
  std::vector<std::string> judgement;  // event-log lines of the judgement (list report left out)
  u32 failed;                          // sockets reported failed (op 6, address 0, value 1)
  std::vector<u32> deselected;         // BlockEnableSet(1, b, 0) at Initialize, in order
  u32 updates;                         // BlockEnableUpdate calls at Initialize
  std::vector<std::string> init_log;   // event-log lines of Initialize
  std::vector<u32> unselected = {};    // blocks the host had not selected beforehand
};

// Allowances of 2 and 3 with starts at 100 and 300. The numbers are chosen so that boot data is 0
// to 97, tokens data is 100 to 296 and the OS image runs from 300.
const Settings kPalm = {{"PMP: BootCode Parition MaxBB", 2},
                        {"PMP: Tokens Parition MaxBB", 3},
                        {"PMP: Tokens Parition Physical Block starts", 100},
                        {"PMP: OS Image Parition Physical Block starts", 300}};
// Follows from kPalm: the last 2 blocks before 100 and the last 3 before 300. Change both
// together, since the layouts compare this list with the host's recorded deselections in order.
const std::vector<u32> kPalmReserves = {98, 99, 297, 298, 299};
const std::vector<std::string> kMtkNotes = {
    "Please note data blocks should be continuously allocated, NO padding data!!!!\n",
    "Please note FW >= 5.35.00 required!!!!\n"};

// The partition lines come first and the notes last, matching the order in which the scheme logs
// them; the log is compared as a whole.
std::vector<std::string> WithNotes(std::vector<std::string> lines) {
  lines.insert(lines.end(), kMtkNotes.begin(), kMtkNotes.end());
  return lines;
}

// The points are worked out by hand, to catch an error that Expected might share with a scheme. In
// the first row socket 1 has 980 to 999 bad, so logical 1000 moves by 20 to 1020. In the 0xd5 row
// with partitions 0, 1, 2 and 31, partition 1 has a size but no start: its 3 data blocks are
// deselected yet still take room, so partition 2's data starts at 5. Its start and size are both
// rounded down to whole blocks.
const LayoutCase kLayouts[] = {
    // ---- "1000 Logical Block Skip" ----
    {"0x15 two zones, bad blocks at the zone edges",
     0x15,
     Zone(2048),
     {},
     {{{1, 1023}, Range(980, 999), {1024, 1025}, {2047}}},
     2001,
     {{0, 1, 2}, {0, 1000, 1001}, {0, 1001, 1024}, {1, 1000, 1020}, {1, 1001, 1024}, {2, 1000, 1000},
      {2, 1001, 1026}, {3, 2000, 2023}},
     {},
     0,
     {},
     0,
     {}},
    {"0x15 22 bad blocks in a zone pass, 23 fail the socket",
     0x15,
     Zone(2048),
     {},
     {{Range(1, 23), Range(1024, 1045), Join(Range(1, 23), Range(1024, 1046)), Range(1025, 1047)}},
     2001,
     {{1, 1001, 1046}, {1, 2000, 2045}, {0, 1000, 1023}},
     {"Too many bad blocks in DUT1 (Zone 0: 23 blks)", "Too many bad blocks in DUT3 (Zone 0: 23 blks)",
      "Too many bad blocks in DUT4 (Zone 1: 23 blks)"},
     0xD,
     {},
     0,
     {}},
    {"0x15 one zone: a chain, a full zone reserve, the last block",
     0x15,
     Zone(1024),
     {},
     {{{5, 6}, Range(978, 999), {}, {1023}}},
     1001,
     {{0, 4, 4}, {0, 5, 7}, {1, 1000, 1022}, {2, 0, 0}, {2, 1, 1}, {2, 1000, 1000}, {3, 1000, 1000}},
     {},
     0,
     {},
     0,
     {}},
    {"0x15 image smaller than the zone", 0x15, Zone(1024, 500), {}, {}, 500, {{0, 499, 499}}, {}, 0, {}, 0, {}},
    {"0x15 trailing partial zone",
     0x15,
     Zone(1536),
     {},
     {{{}, {}, {1023}, {}}},
     1513,
     {{0, 1001, 1024}, {0, 1512, 1535}, {2, 1000, 1000}},
     {},
     0,
     {},
     0,
     {}},
    // ---- "1000 Logical Block Skip 2.0" ----
    {"0x36 two zones: edges and full reserves",
     0x36,
     Zone(2048),
     {},
     {{{999}, Range(1000, 1023), {1024}, Range(100, 123)}},
     2000,
     {{0, 999, 1000}, {0, 1000, 1024}, {1, 999, 999}, {1, 1000, 1024}, {2, 1000, 1025}, {2, 1999, 2024},
      {3, 999, 1023}, {3, 1000, 1024}},
     {},
     0,
     {},
     0,
     {}},
    {"0x36 one more than the reserve while the next zone holds image blocks",
     0x36,
     Zone(2048),
     {},
     {{{}, Range(100, 124), {}, {0}}},
     2000,
     {{1, 999, 1024}, {1, 1000, 1024}, {3, 0, 1}},
     {"Block 0 is bad on Skt1", "Too many bad blocks in DUT2 (Zone 0: 25 blks)"},
     0xA,
     {},
     0,
     {}},
    {"0x36 zone 0 overflows, but zone 1 holds no image blocks",
     0x36,
     Zone(2048, 1000),
     {},
     {{{}, Range(100, 124), {}, {}}},
     1000,
     {{1, 999, 1024}},
     {},
     0,
     {},
     0,
     {}},
    {"0x36 one zone", 0x36, Zone(1024), {}, {}, 1000, {{0, 999, 999}}, {}, 0, {}, 0, {}},
    // ---- "Palm MultiPartition" ----
    {"0x5d partitions and reserves, bad blocks at partition edges",
     0x5d,
     Palm(),
     kPalm,
     {{{3}, {1, 97}, {100, 300}, {1023}}},
     1009,
     {{0, 5, 6}, {1, 96, 98}, {1, 97, 99}, {1, 100, 100}, {2, 100, 101}, {2, 296, 297}, {2, 300, 301},
      {0, 98, 1022}, {3, 99, 1022}, {1, 297, 1022}, {2, 299, 1022}, {3, 1008, 1008}},
     {},
     0,
     kPalmReserves,
     1,
     {}},
    {"0x5d one more than each reserve",
     0x5d,
     Palm(),
     kPalm,
     {{{1, 2, 3}, {100, 150, 296, 299}, {1, 2, 97, 100, 101, 102, 103}, {99, 100, 101, 299}}},
     1009,
     {{0, 97, 100}, {3, 98, 1023}},
     {"There are too many bad blocks#3 in bootcode partition on DUT0 \n",
      "There are too many bad blocks#4 in tokens partition on DUT1 \n",
      "There are too many bad blocks#3 in bootcode partition on DUT2 \n"},
     0x7,
     kPalmReserves,
     1,
     {}},
    {"0x5d a boot reserve as large as the boot partition",
     0x5d,
     Palm(500),
     {{"PMP: BootCode Parition MaxBB", 100},
      {"PMP: Tokens Parition MaxBB", 3},
      {"PMP: Tokens Parition Physical Block starts", 100},
      {"PMP: OS Image Parition Physical Block starts", 300}},
     {},
     500,
     {{0, 0, 1023}, {0, 100, 100}, {0, 499, 499}},
     {},
     0,
     Join(Range(0, 99), {297, 298, 299}),
     1,
     {}},
    // ---- "PAN No Map style" ----
    {"0x7f bad blocks 5 and 7 on one socket",
     0x7f,
     Pan(),
     {},
     {{{}, {5, 7}, {}, {}}},
     480,
     {{1, 5, 511}, {1, 6, 6}, {1, 7, 510}, {0, 5, 5}, {2, 7, 7}},
     {},
     0,
     Range(480, 1023),
     0,
     {}},
    {"0x7f bad reserve blocks, a bad block in the reserve only, block 0",
     0x7f,
     Pan(),
     {},
     {{{5, 7, 511}, {}, {500}, {0}}},
     480,
     {{0, 5, 510}, {0, 7, 509}, {2, 5, 5}, {3, 0, 511}},
     {"Block 0 is bad on Skt1"},
     0x8,
     Range(480, 1023),
     0,
     {}},
    {"0x7f a full reserve, one more, and bad blocks past the boot area",
     0x7f,
     Pan(),
     {},
     {{Range(10, 41), Range(10, 42), Range(600, 632), {}}},
     480,
     {{0, 10, 511}, {0, 41, 480}, {1, 41, 480}, {1, 42, 42}, {2, 10, 10}},
     {"Too many bad blocks in SKT3 (33 bad blks)", "Too many bad blocks in SKT2 (33 bad blks)"},
     0x6,
     Range(480, 1023),
     0,
     {}},
    // ---- "PAN No Map Config style" ----
    {"0xa9 the same bad blocks: only the boot area counts",
     0xa9,
     Pan(),
     {},
     {{Range(10, 41), Range(10, 42), Range(600, 632), {}}},
     480,
     {{0, 10, 511}, {0, 41, 480}, {1, 42, 42}, {2, 10, 10}},
     {"Too many bad blocks in Boot Storage Area of SKT3 (33 bad blks)"},
     0x2,
     Range(480, 1023),
     0,
     {}},
    {"0xa9 an allowance of 10",
     0xa9,
     Pan(),
     {{"# of Allowable Bad Blocks in Boot Area", 10}},
     {{Range(10, 19), Range(10, 20), Join(Range(10, 19), {700}), {}}},
     480,
     {{0, 19, 502}, {1, 20, 501}},
     {"Too many bad blocks in Boot Storage Area of SKT3 (11 bad blks)"},
     0x2,
     Range(480, 1023),
     0,
     {}},
    // ---- "MTK_MTD_MP" ----
    {"0xd5 two partitions, bad blocks below and inside them",
     0xd5,
     Mtk(),
     {{"Partition 0 Physical Start", 0},
      {"Partition 0 Data Size", 1 * MiB},
      {"Partition 1 Physical Start", 4 * MiB},
      {"Partition 1 Data Size", 256 * KiB}},
     {{{}, {3}, {32}, {7, 8}}},
     16,
     {{0, 0, 0}, {0, 7, 7}, {0, 8, 32}, {0, 9, 33}, {1, 3, 4}, {1, 7, 8}, {1, 8, 33}, {1, 9, 34}, {2, 8, 33},
      {2, 9, 34}, {3, 7, 9}, {3, 8, 34}},
     {},
     0,
     {10, 11, 13, 14, 15},
     1,
     WithNotes({"Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#8\n",
                "Partition #1: PhyStartBlock#32, DataStartBlock#8, DataBlocks#2\n"}),
     {12}},
    {"0xd5 an unused partition between, an unaligned start, partition 31",
     0xd5,
     Mtk(10),
     {{"Partition 0 Physical Start", 0},
      {"Partition 0 Data Size", 2 * kBlock},
      {"Partition 1 Data Size", 3 * kBlock},
      {"Partition 2 Physical Start", 40 * kBlock + 100},
      {"Partition 2 Data Size", 2 * kBlock + kBlock - 1},
      {"Partition 31 Physical Start", 100 * kBlock},
      {"Partition 31 Data Size", 1 * kBlock}},
     {{{}, {20}, {}, {}}},
     10,
     {{0, 1, 1}, {0, 5, 40}, {0, 6, 41}, {0, 7, 100}, {1, 5, 41}, {1, 6, 42}, {1, 7, 101}},
     {},
     0,
     {2, 3, 4, 8, 9},
     1,
     WithNotes({"Partition #0: PhyStartBlock#0, DataStartBlock#0, DataBlocks#2\n",
                "Partition #2: PhyStartBlock#40, DataStartBlock#5, DataBlocks#2\n",
                "Partition #31: PhyStartBlock#100, DataStartBlock#7, DataBlocks#1\n"})},
    {"0xd5 no partition settings: nothing is programmed", 0xd5, Mtk(), {}, {}, 16, {}, {}, 0, Range(0, 15), 1,
     kMtkNotes},
};

// A line of the list report: its start, or a piece of a long one.
bool IsListReport(const std::string& line) {
  // A judgement line that began with a space would be dropped here too, so expected judgement
  // texts must start with another character.
  return line.find(" bad blocks= ") != std::string::npos || (!line.empty() && line[0] == ' ');
}

}  // namespace

// Per socket, where every logical block goes, with the counts, the host's selection
// and the sockets the judgement fails.
TEST(PlainSchemes2, Layouts) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.what);
    // A fresh kit for each row, so host records, settings and bad blocks don't carry over.
    SchemeKit kit(c.geometry);
    for (const auto& s : c.settings) kit.Set(s.first, s.second);
    // Must come before the scheme is set up, which skips blocks the host has already dropped. In
    // the first 0xd5 row block 12 is such a block, so the recorded list goes from 11 straight to
    // 13.
    for (u32 b : c.unselected) kit.host.SetBlockSelected(1, b, false);
    ASSERT_NE(kit.Construct(c.id), nullptr);
    // Clears what construction recorded, so the deselections, update count and log compared below
    // belong to the set-up alone.
    kit.host.ClearRecords();
    kit.Adopt(kit.scheme);

    std::vector<u32> deselected;
    for (const auto& e : kit.host.block_enable_sets) {
      EXPECT_EQ(e.kind, 1u);
      EXPECT_FALSE(e.on);
      deselected.push_back(e.block);
    }
    EXPECT_EQ(deselected, c.deselected);
    EXPECT_EQ(kit.host.block_enable_updates, c.updates);
    EXPECT_EQ(kit.host.evt_log, c.init_log);

    // Starts the records afresh, so that the set-up's log lines aren't taken for judgement lines.
    kit.host.ClearRecords();
    // The answer stays 0 even in rows where sockets fail, because the host accepts the fail
    // reports here. HostAsksToStop covers the other answer.
    EXPECT_EQ(kit.PowerUp(c.bad), 0);
    std::vector<std::string> judgement;
    for (const auto& line : kit.host.evt_log)
      if (!IsListReport(line)) judgement.push_back(line);
    EXPECT_EQ(judgement, c.judgement);
    u32 failed = 0;
    for (const auto& r : kit.host.fail_reports) {
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
      EXPECT_EQ(r.address, 0u);
      EXPECT_EQ(r.value, 1u);
      // Several reports can arrive for one power-up, from the base's block 0 check and from the
      // scheme, so their masks are merged before the comparison.
      failed |= r.mask;
    }
    EXPECT_EQ(failed, c.failed);

    BadBlockMgr* s = kit.scheme;
    // An assert, because the loops below take their bounds from this count.
    ASSERT_EQ(s->NumBlocksProgGet(), c.count);
    EXPECT_EQ(s->NumBlocksReadGet(), c.count);
    // The points may name deselected blocks, such as the 0x5d reserves, which the loop below
    // passes over.
    for (const Point& p : c.points) EXPECT_EQ(kit.Translate(p.logical)[p.socket], p.phys) << p.socket << ":" << p.logical;
    for (u32 b = 0; b < c.count; ++b) {
      // A deselected 0xd5 block may belong to no partition, and translating it would raise. In the
      // row without partition settings, all 16 blocks are skipped for this reason.
      if (!kit.host.BlockSelected(1, b)) continue;
      const auto t = kit.Translate(b);
      for (int k = 0; k < 4; ++k) ASSERT_EQ(t[k], Expected(c.id, kit, k, b)) << "socket " << k << " block " << b;
    }

    // The program pass over the whole image: selected blocks only, image pages as they are.
    if (kit.ImageBytes() > 4 * MiB) continue;
    // Reached for images of at most 4 MiB. The boot-area rows, with 480 blocks of 64 pages, are
    // far larger and are checked by translation alone.
    const KitLayout l = kit.Walk();
    ASSERT_EQ(l.count, c.count);
    for (u32 b = 0; b < l.blocks; ++b) {
      const bool selected = kit.host.BlockSelected(1, b);
      for (int k = 0; k < 4; ++k) {
        // A deselected block must be absent from the walk, which differs from being placed
        // wrongly; kNotWalked stands for that.
        ASSERT_EQ(l.Phys(k, b), selected ? Expected(c.id, kit, k, b) : KitLayout::kNotWalked) << k << ":" << b;
        // A block that wasn't walked has no page to look at.
        if (!selected) continue;
        const KitPage& pg = l.Page(k, b, l.pages_per_block - 1);
        // The offset follows the logical block, so deselected blocks still take up room in the
        // image and bad blocks don't shift it. With 64 pages per block, the last page of block 1
        // is page 127 of the image. Checking the last page also shows that the block was walked to
        // its end.
        ASSERT_EQ(pg.image_offset, (s64)((b + 1) * l.pages_per_block - 1) * kit.PageBytes());
        ASSERT_EQ(pg.words, c.geometry.page_main_words + c.geometry.page_spare_words);
      }
    }
  }
}

namespace {

// Names the step that must raise. The steps before it have to pass, so a refusal that moves to an
// earlier step fails the test.
enum class At { Construct, Initialize, PowerUp, Translate };

// The fields from bad onwards have defaults, so rows that stop at construction or set-up can leave
// them out.
struct RefusalCase {
  const char* what;
  u32 id;
  BadBlockMgr::BB_SCHEME_PARAMS geometry;
  Settings settings;
  At at;
  u32 code;
  const char* message;  // nullptr: a raise with no message
  const char* file;
  SocketBlocks bad = {};
  u32 block = 0;             // the block translated
  // The mask can change which class raises. With 1021 bad and a partition starting at 1020,
  // logical 3 lands on 1024 on socket 1. If socket 1 is active the raise comes from BadBlockMgr;
  // with only socket 0 active it comes from the scheme, after a debug line.
  u16 active = 0xF;          // active DUTs while translating
  const char* debug = "";    // a debug line the raise follows
};

// Works on its own copy, so kPalm stays complete for the other rows. A name that matches nothing
// leaves the list unchanged.
Settings Without(Settings s, const std::string& name) {
  s.erase(std::remove_if(s.begin(), s.end(), [&](const std::pair<std::string, u32>& e) { return e.first == name; }),
          s.end());
  return s;
}
// All four settings are present, so a refusal comes from how the values relate and not from a
// missing one. The limits differ at equality: a tokens allowance of 200 in a partition of 200
// blocks is refused, while the layouts accept a boot allowance of 100 with a start of 100.
Settings PalmWith(u32 bmax, u32 tmax, u32 ts, u32 os) {
  return {{"PMP: BootCode Parition MaxBB", bmax},
          {"PMP: Tokens Parition MaxBB", tmax},
          {"PMP: Tokens Parition Physical Block starts", ts},
          {"PMP: OS Image Parition Physical Block starts", os}};
}

// Every block of the device listed on one socket or another.
SocketBlocks EveryBlockSomewhere() {
  // Deals the 1024 blocks out in turn, 256 to each socket, which is why the row using it raises
  // the geometry's bad block limit to 256. No block is then good on all four sockets, so no shared
  // target for the reserves can be found.
  SocketBlocks b;
  for (u32 x = 0; x < 1024; ++x) b[x % 4].push_back(x);
  return b;
}

// The bad blocks in the translation rows are picked to land exactly one block past the end. For
// 0x36, logical 1999 has index 999 in zone 1; with 1024 to 1048 bad, counting starts at 1049 and
// reaches 2048. For 0x5d, logical 1008 with 1000 to 1015 bad reaches 1024. The 0xa9 row with an
// allowance of 40 accepts 33 bad blocks, but the reserve has only 32 to give.
const RefusalCase kRefusals[] = {
    {"0x15 fewer than 1024 blocks", 0x15, Zone(1023), {}, At::Initialize, 553,
     "Device does not contain the correct number of blocks for this method", "BBMgr_1000_Logical_Block_Skip"},
    {"0x36 fewer than 1024 blocks", 0x36, Zone(1023), {}, At::Initialize, 553,
     "Device does not contain the correct number of blocks for this method", "BBMgr_1000_Logical_Block_Skip_2"},
    {"0x15 marker offset 1 without 2048-word pages", 0x15, Zone(1024), {{"Bad Block Marker Offset", 1}},
     At::Construct, 553, "Invalid setting for \"BB Marker Offset\"", "BBMgr_1000_Logical_Block_Skip"},
    {"0x15 a partial zone at the device end runs past it", 0x15, Zone(1536), {}, At::Translate, 40, nullptr,
     "BBMgr_1000_Logical_Block_Skip", {{{}, {1530}, {}, {}}}, 1512, 0x0},
    {"0x36 one zone: logical 1000 lies past the device", 0x36, Zone(1024, 1100), {}, At::Translate, 40, nullptr,
     "BBMgr_1000_Logical_Block_Skip_2", {}, 1000},
    {"0x36 the last zone overflows into the device end", 0x36, Zone(2048), {}, At::Translate, 40, nullptr,
     "BBMgr_1000_Logical_Block_Skip_2", {{{}, {}, Range(1024, 1048), {}}}, 1999},
    {"0x5d boot-code allowance missing", 0x5d, Palm(), Without(kPalm, "PMP: BootCode Parition MaxBB"),
     At::Initialize, 553, "Missed Special Feature 'PMP: BootCode Parition MaxBB'", "BBMgr_Palm_MultiPartition"},
    {"0x5d tokens allowance missing", 0x5d, Palm(), Without(kPalm, "PMP: Tokens Parition MaxBB"), At::Initialize,
     553, "Missed Special Feature 'PMP: Tokens Parition MaxBB'", "BBMgr_Palm_MultiPartition"},
    {"0x5d tokens start missing", 0x5d, Palm(), Without(kPalm, "PMP: Tokens Parition Physical Block starts"),
     At::Initialize, 553, "Missed PMP: Tokens Parition Physical Block starts'", "BBMgr_Palm_MultiPartition"},
    {"0x5d OS image start missing", 0x5d, Palm(), Without(kPalm, "PMP: OS Image Parition Physical Block starts"),
     At::Initialize, 553, "Missed PMP: OS Image Parition Physical Block starts'", "BBMgr_Palm_MultiPartition"},
    {"0x5d boot-code allowance above the tokens start", 0x5d, Palm(), PalmWith(101, 3, 100, 300), At::Initialize,
     553, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock", "BBMgr_Palm_MultiPartition"},
    {"0x5d tokens allowance fills the tokens partition", 0x5d, Palm(), PalmWith(2, 200, 100, 300), At::Initialize,
     553, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock", "BBMgr_Palm_MultiPartition"},
    {"0x5d OS image start below the tokens start", 0x5d, Palm(), PalmWith(2, 3, 300, 100), At::Initialize, 553,
     "ERROR: m_dwOSImagePhyStartBlock<m_dwTokensPhyStartBlock", "BBMgr_Palm_MultiPartition"},
    {"0x5d OS image start past the device", 0x5d, Palm(), PalmWith(2, 3, 100, 1024), At::Initialize, 553,
     "ERROR: m_dwOSImagePhyStartBlock>=m_dev_blocks", "BBMgr_Palm_MultiPartition"},
    {"0x5d no block above the programmed range is good on every socket", 0x5d, Palm(), kPalm, At::Translate, 553,
     "Too many BadBlocks ERROR: Please use another chip to load!", "BBMgr_Palm_MultiPartition",
     {{Range(1009, 1012), Range(1013, 1016), Range(1017, 1020), Range(1021, 1023)}}, 98},
    {"0x5d every block listed somewhere: the search ends at the programmed range", 0x5d,
     Geo(1024, 1024, 1, 256, 16, 4), kPalm, At::Translate, 553,
     "Too many BadBlocks ERROR: Please use another chip to load!", "BBMgr_Palm_MultiPartition", EveryBlockSomewhere(),
     299},
    {"0x5d a partition's last blocks run past the device", 0x5d, Palm(), kPalm, At::Translate, 40, nullptr,
     "BBMgr_Palm_MultiPartition", {{{}, {}, {}, Range(1000, 1015)}}, 1008, 0x0},
    {"0x7f geometry not in the table", 0x7f, Geo(1024, 480, 64, 40, 1024, 32), {}, At::Construct, 40,
     "Device with these parameters is not found in table", "BBMgr_PAN_No_Map"},
    {"0xa9 geometry not in the table", 0xa9, Geo(1024, 480, 32, 40, 2048, 64), {}, At::Construct, 40,
     "Device with these parameters is not found in table", "BBMgr_PAN_No_Map_Config"},
    {"0x7f device smaller than the boot area", 0x7f, Pan(511), {}, At::Initialize, 553,
     "Device has fewer blocks than the boot area", "BBMgr_PAN_No_Map"},
    {"0xa9 device smaller than the boot area", 0xa9, Pan(500), {}, At::Initialize, 553,
     "Device has fewer blocks than the boot area", "BBMgr_PAN_No_Map_Config"},
    {"0xa9 an allowance above the reserve: the reserve runs out", 0xa9, Pan(),
     {{"# of Allowable Bad Blocks in Boot Area", 40}}, At::PowerUp, 40, "Too many bad blocks in Device",
     "BBMgr_PAN_No_Map_Config", {{{}, {}, Range(10, 42), {}}}},
    {"0x7f a block past the boot area", 0x7f, Pan(), {}, At::Translate, 40, nullptr, "BBMgr_PAN_No_Map", {}, 512},
    {"0xd5 a block of no partition", 0xd5, Mtk(),
     {{"Partition 0 Physical Start", 0}, {"Partition 0 Data Size", 2 * kBlock}}, At::Translate, 40, nullptr,
     "BBMgr_MTK_MTD_MP", {}, 2, 0xF, "blk = #2, doesn't belongs to any partition!\n"},
    {"0xd5 past the device on an active socket", 0xd5, Mtk(),
     {{"Partition 0 Physical Start", 1020 * kBlock}, {"Partition 0 Data Size", 8 * kBlock}}, At::Translate, 40,
     nullptr, "BadBlockMgr", {{{}, {1021}, {}, {}}}, 3, 0x2},
    {"0xd5 past the device on an inactive socket", 0xd5, Mtk(),
     {{"Partition 0 Physical Start", 1020 * kBlock}, {"Partition 0 Data Size", 8 * kBlock}}, At::Translate, 40,
     nullptr, "BBMgr_MTK_MTD_MP", {{{}, {1021}, {}, {}}}, 3, 0x1,
     "blk = #3, dut = #1, translated_block_nums#1024 OVER RANGE as >= #1024 blcks\n"},
};

}  // namespace

TEST(PlainSchemes2, Refusals) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.what);
    SchemeKit kit(c.geometry);
    for (const auto& s : c.settings) kit.Set(s.first, s.second);
    std::string msg;
    // RaiseCode gives 0 when nothing was raised. For a row refused at construction this is the
    // last step run, and the checks at the bottom apply directly.
    u32 code = SchemeKit::RaiseCode([&] { kit.Construct(c.id); }, &msg);
    if (c.at != At::Construct) {
      ASSERT_EQ(code, 0u) << msg;
      kit.host.ClearRecords();
      code = SchemeKit::RaiseCode([&] { kit.Adopt(kit.scheme); }, &msg);
    }
    if (c.at == At::Initialize) {
      // A refused set-up must leave the host's block selection untouched, so the settings have to
      // be checked before the first deselection.
      EXPECT_TRUE(kit.host.block_enable_sets.empty());
    }
    if (c.at == At::PowerUp || c.at == At::Translate) {
      // The step before must have passed, or the code tested at the end could stem from the wrong
      // step.
      ASSERT_EQ(code, 0u) << msg;
      code = SchemeKit::RaiseCode([&] { kit.PowerUp(c.bad); }, &msg);
    }
    if (c.at == At::Translate) {
      ASSERT_EQ(code, 0u) << msg;
      // Set after power-up, so the whole of detection and judgement runs with the kit's own
      // sockets and only the translation sees the row's mask.
      kit.SetActiveDuts(c.active);
      kit.debug.Clear();
      code = SchemeKit::RaiseCode([&] { kit.Translate(c.block); }, &msg);
      // An empty text means that the debug output isn't compared, not that it must be empty.
      if (*c.debug) {
        EXPECT_EQ(kit.debug.Text(), c.debug);
      }
    }
    EXPECT_EQ(code, c.code);
    // An assert, since back() on an empty list is undefined.
    ASSERT_FALSE(kit.host.raises.empty());
    const SimHost::Raise& r = kit.host.raises.back();
    // Keeps a raise without a message apart from one whose message is empty.
    EXPECT_EQ(r.has_message, c.message != nullptr);
    if (c.message) {
      EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(r.file, c.file);
  }
}

// Debug lines of construction, set-up and destruction, and the mark offset each
// class hands the engine.
TEST(PlainSchemes2, LifecycleTextsAndMarkOffset) {
  struct Case {
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geometry;
    Settings settings;
    const char* ctor;
    std::vector<std::string> init;  // debug lines Initialize writes, in order, among others
    const char* dtor;
    // Of these rows, only 0x15 with the setting at 1 hands over a nonzero offset. Setting 2 gives
    // 0, and 0x36 gives 0 even at 1. The first row uses 2048-word pages because 0x15 refuses
    // setting 1 without them.
    u32 mark_offset;
  } cases[] = {
      {0x15, Geo(1024, 1024, 1, 20, 2048, 64), {{"Bad Block Marker Offset", 1}}, "", {},
       "BBMgr_1000_Logical_Block_Skip: dtor\n", 53},
      {0x15, Zone(1024), {{"Bad Block Marker Offset", 2}}, "", {}, "BBMgr_1000_Logical_Block_Skip: dtor\n", 0},
      {0x36, Zone(1024), {{"Bad Block Marker Offset", 1}}, "", {}, "BBMgr_2_1000_LogBlock_Skip: dtor\n", 0},
      {0x5d, Palm(), kPalm, "BBMgr_PalmMP: contruct\n",
       {"BBMgr_PalmMP::Initialize ()", "BCPMAXBB=#2, TPMAXBB=#3,TPBS=#100,OPBS=#300"}, "BBMgr_PalmMP: dtor\n", 0},
      {0x7f, Pan(), {}, "", {}, "BBMgrPAN_No_Map: dtor\n", 0},
      {0xa9, Pan(), {}, "", {}, "BBMgrPAN_No_Map_Config: dtor\n", 0},
      {0xd5, Mtk(), {}, "BBMgr_MTK_MTD_MP: ctor\n", {"BBMgr_MTK_MTD_MP::Initialize()"}, "BBMgr_MTK_MTD_MP: dtor\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SchemeKit kit(c.geometry);
    for (const auto& s : c.settings) kit.Set(s.first, s.second);
    kit.debug.Clear();
    ASSERT_NE(kit.Construct(c.id), nullptr);
    EXPECT_EQ(kit.debug.Text(), c.ctor);
    kit.debug.Clear();
    kit.Adopt(kit.scheme);
    EXPECT_EQ(kit.mark_offset, c.mark_offset);
    std::vector<std::string> lines = kit.debug.Lines(), init;
    // Picks out the expected lines and keeps their order and repeats, so one that is missing,
    // written twice or out of order fails, while other debug lines are ignored.
    for (const auto& l : lines)
      if (std::find(c.init.begin(), c.init.end(), l) != c.init.end()) init.push_back(l);
    EXPECT_EQ(init, c.init);
    kit.debug.Clear();
    kit.Destroy();
    // The derived destructor's body runs before the base's, so the base line comes last. Its
    // presence also shows that the whole object was destroyed.
    EXPECT_EQ(kit.debug.Text(), std::string(c.dtor) + "BadBlockMgr: dtor\n");
  }
}

// A false answer to a fail report tells the engine to stop. The zone and partition
// schemes return the base's stop at once; the boot-area schemes go on with every
// socket's check and map.
TEST(PlainSchemes2, HostAsksToStop) {
  struct Case {
    u32 id;
    BadBlockMgr::BB_SCHEME_PARAMS geometry;
    Settings settings;
    SocketBlocks bad;
    // Tells who was asked. With block 0 bad on socket 0 and an overflow on socket 1, one report
    // means that the scheme's own check never ran, and two that it did. In the last row sockets 1
    // and 2 both overflow and both are reported, so a false answer doesn't cut the scheme's own
    // loop short.
    u32 reports;  // fail reports made
  } cases[] = {
      {0x15, Zone(1024), {}, {{{0}, Range(1, 23), {}, {}}}, 1},
      {0x36, Zone(2048), {}, {{{0}, Range(1, 25), {}, {}}}, 1},
      {0x5d, Palm(), kPalm, {{{0}, {1, 2, 3}, {}, {}}}, 1},
      {0x7f, Pan(), {}, {{{0}, Range(10, 42), {}, {}}}, 2},
      {0xa9, Pan(), {}, {{{0}, Range(10, 42), {}, {}}}, 2},
      // Without the base's stop the scheme's own report answers.
      {0x15, Zone(1024), {}, {{{}, Range(1, 23), {}, {}}}, 1},
      {0x5d, Palm(), kPalm, {{{}, {1, 2, 3}, {101, 102, 103, 104}, {}}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SchemeKit kit(c.geometry);
    for (const auto& s : c.settings) kit.Set(s.first, s.second);
    kit.Build(c.id);
    // Set after Build, so the refusal can affect only the reports made during power-up.
    kit.host.report_false_always = true;
    EXPECT_EQ(kit.PowerUp(c.bad), 1);
    EXPECT_EQ(kit.host.fail_reports.size(), c.reports);
  }
}

// The boot-area maps come from the language's allocator: a refusal is raised, and
// what was taken is given back.
TEST(PlainSchemes2, BootMapAllocationRefused) {
  for (u32 id : {0x7fu, 0xa9u}) {
    // Fails the first to the fourth allocation in turn, so the clean-up is tried with none, one,
    // two and three earlier allocations to give back.
    for (int nth = 1; nth <= 4; ++nth) {
      SCOPED_TRACE(nth);
      SchemeKit kit(Pan());
      // Counted after the kit exists, so the comparison at the end covers just what the failed
      // construction took.
      const int pool = LM_Phapi::AlignedBufCount();
      std::string msg;
      // Set immediately before the construction, because other nothrow array allocations would use
      // up the count.
      g_nothrow_fail_in = nth;
      EXPECT_EQ(SchemeKit::RaiseCode([&] { kit.Construct(id); }, &msg), 553u);
      // If construction made fewer calls than nth, the count would still be running and would fail
      // an allocation elsewhere in the program.
      g_nothrow_fail_in = 0;
      EXPECT_EQ(msg, "No enough memory for boot area maps");
      // The kit must not be left holding a scheme whose constructor raised, since later use or
      // destruction would touch an object that doesn't exist.
      EXPECT_EQ(kit.scheme, nullptr);
      EXPECT_EQ(LM_Phapi::AlignedBufCount(), pool);
    }
  }
}
