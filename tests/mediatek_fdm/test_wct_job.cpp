// Whole jobs of the MTK WCT scheme under FMD5 (0xb2) on the simulated board: the
// region record and table of the image place the file-system blocks, and image
// fields past the device or the image are refused before any search runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusWord.h"
#include "HostJob.h"
#include "HostRaise.h"
#include "JobRig.h"

namespace {

const u32 kPageBytes = 2112, kBlockBytes = 64 * kPageBytes, kMain = 2048;

// Ex-header mode: header blocks 0..1 with the map table in block 1, boot 2..3,
// partition 1 at 4..5, list block 6, partition 3 at 7..8, block-address
// partition 9..10, one FS region at image blocks 12..16 (record, mapping-table
// block 13, data 14..16) whose table names blocks 100..107.
class Fmd5Job : public JobRig {
 public:
  explicit Fmd5Job(u32 phys_num = 8, u32 scheme = 0xb2, u32 image_blocks = 17) {
    Set("Bad block handling type", scheme);
    Set("FMD Version", 0x500);
    Set("Feature set", 1);
    Set("Map Table Offset", 64 * kMain);
    Set("Ex-Header Block", 4 | (5u << 16));
    Set("Ex-Header Addr", 448);
    Set("Max Partitions", 6);
    const u32 parts[6][3] = {{2, 2, 0}, {4, 2, 0}, {6, 1, 0}, {7, 2, 0}, {9, 2, 1}, {12, 5, 4}};
    for (u32 i = 0; i < 6; ++i) {
      const std::string pre = "MTK Partition " + std::to_string(i) + " ";
      Set(pre + "Start", parts[i][0]);
      Set(pre + "Size", parts[i][1]);
      Set(pre + "Attribute", parts[i][2]);
      Set(pre + "Max Blks", 0);
    }
    MakeImage(image_blocks, 0x500b2);
    for (u32 j = 0; j < 40; ++j) Put(kBlockBytes + 4 + 4 * j, j < 2 ? j : j + 8);
    const size_t rec = (size_t)12 * kBlockBytes;
    const u32 words[12] = {1, 2, phys_num, 3, 0, 5, 0, 64, 0, 0, 0, 0};
    for (u32 w = 0; w < 12; ++w) Put(rec + 4 * w, words[w]);
    const u32 table[8] = {100 << 8, 101 << 8 | 1, 102 << 8, 103 << 8 | 1, 104 << 8, 105 << 8 | 1, 106 << 8, 107 << 8};
    for (u32 i = 0; i < 8; ++i) Put(rec + 48 + 4 * i, table[i]);
  }
  void Put(size_t at, u32 x) { mtkjob::PutBusWord(host().image, at, x); }

  // What a host does before the next job on the same devices: every socket
  // back in, every block selected.
  void NextJob() {
    Down();
    for (u32 s = 1; s <= 4; ++s) host().SocketStateSet(1, s);
    for (u32 b = 0; b < 1024; ++b) host().SetBlockSelected(0, b, true), host().SetBlockSelected(1, b, true);
  }
};

TEST(MtkWctJob, Fmd5RegionOnFourSockets) {
  Fmd5Job job;
  const std::vector<u32> bad[4] = {{}, {11, 101}, {107}, {50}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  // Data blocks 14..16 at the table's blocks 100..102; a bad 101 takes the next
  // group-1 reserve entry from index 5 (105). The mapping-table block takes the
  // top group-0 entry that is good (107, or 106 where 107 is bad).
  const u32 data[4][3] = {{100, 101, 102}, {100, 105, 102}, {100, 101, 102}, {100, 101, 102}};
  for (unsigned d = 0; d < 4; ++d)
    for (u32 i = 0; i < 3; ++i)
      for (u32 p : {0u, 63u}) EXPECT_EQ(job.DevicePage(d, data[d][i], p), job.ImagePage(14 + i, p)) << d << ":" << i;
  EXPECT_FALSE(job.board.Dut(2).IsBlockErased(106));
  EXPECT_FALSE(job.board.Dut(0).IsBlockErased(107));
  EXPECT_TRUE(job.board.Dut(0).IsBlockErased(106));
}

// An image longer than its partitions (20 blocks, the FS partition ends at
// 16): blocks 17..19 lie in no partition and no region, so no map places them
// and they are not programmed. Block 1023 stays as it was on every socket (on
// DUT0 factory-bad), and the mapping-table block keeps the image's block 13.
// A second job on the same devices finds the same bad blocks and places the
// image the same way.
TEST(MtkWctJob, Fmd5ImagePastThePartitionsIsNotProgrammed) {
  for (u32 scheme : {0xb2u, 0xb9u}) {
    SCOPED_TRACE(scheme);
    Fmd5Job job(8, scheme, 20);
    const std::vector<u32> bad[4] = {{1023}, {11, 101}, {107, 500}, {19, 1000}};
    // Data blocks 14..16 at the table's 100..102 (DUT1: bad 101 takes the
    // group-1 reserve entry 105); the mapping-table block on the top good
    // group-0 entry (DUT2: 107 is bad, 106).
    const u32 data[4][3] = {{100, 101, 102}, {100, 105, 102}, {100, 101, 102}, {100, 101, 102}};
    const u32 table[4] = {107, 107, 106, 107};
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass ? "second job" : "first job");
      if (pass == 0) {
        job.Up(bad);
      } else {
        job.NextJob();
        job.Up();
      }
      ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
      ASSERT_TRUE(job.host().fail_reports.empty());
      for (unsigned d = 0; d < 4; ++d)
        EXPECT_EQ(job.e->m_bb_mgr_p->m_bb_listed[d], (u32)bad[d].size()) << d;
      ImagePageInfo w = job.Window();
      if (pass == 1) {
        ASSERT_EQ(job.e->Erase(), OP_PASS);
      }
      ASSERT_EQ(job.e->Program(w), OP_PASS);
      ASSERT_EQ(job.e->Verify(w), OP_PASS);
      EXPECT_TRUE(job.host().fail_reports.empty());
      const std::vector<u16> erased(1056, 0xFFFF);
      for (unsigned d = 0; d < 4; ++d) {
        SimNandDevice& dut = job.board.Dut(d);
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(job.DevicePage(d, data[d][i], 5), job.ImagePage(14 + i, 5)) << d;
        EXPECT_EQ(job.DevicePage(d, table[d], 1), job.ImagePage(13, 1)) << d;
        EXPECT_EQ(dut.ReadWord(1023, 0, 1024), d == 0 ? 0x0000 : 0xFFFF) << d;
        for (u32 p = 1; p < 64; ++p) EXPECT_EQ(dut.PageData(1023, p), erased) << d << ":" << p;
        for (u32 b = 0; b < 1024; ++b) {
          if (dut.IsBlockErased(b)) continue;
          const std::vector<u8> page = job.DevicePage(d, b, 0);
          for (u32 l = 17; l < 20; ++l) EXPECT_NE(page, job.ImagePage(l, 0)) << d << ": block " << b << " holds " << l;
        }
        for (const SimDamage& x : dut.Damage()) ADD_FAILURE() << "DUT" << d << " damage: " << x.Describe();
      }
    }
  }
}

// Sizes past the device and region tables past the image end the job with the
// image-error raise instead of running a search of 2^32 steps.
TEST(MtkWctJob, Fmd5FieldsPastTheDeviceRaise553) {
  for (u32 scheme : {0xb2u, 0xb9u}) {
    SCOPED_TRACE(scheme);
    {
      Fmd5Job job(8, scheme);
      job.Set("MTK Partition 0 Size", 0xFFFFFFFFu);
      const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
      EXPECT_EQ(r.code, 553u);
      EXPECT_EQ(r.message, "Partition Size exceeds device size.");
    }
    for (u32 phys_num : {0xFFFFFFFFu, 1025u, 0x7A3C91E5u}) {
      Fmd5Job job(phys_num, scheme);
      const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
      EXPECT_EQ(r.code, 553u) << phys_num;
      EXPECT_EQ(r.message, "Image Error: FS region table exceeds the image.");
    }
    {
      // A table of 1000 entries runs past the image's end.
      Fmd5Job job(1000, scheme);
      job.host().image.resize((size_t)12 * kBlockBytes + 48 + 4 * 999);
      EXPECT_EQ(RaiseOf(job.host(), [&] { job.Up(); }).code, 553u);
    }
  }
}

// Region table of the reserve jobs: data blocks at 100, 101 (group 1) and 102;
// reserve entries from 4: 104 of group 1, then 105..107 of group 0, the top
// ones for the mapping-table block.
void ReserveRegion(Fmd5Job& job) {
  const size_t rec = (size_t)12 * kBlockBytes;
  const u32 words[12] = {1, 2, 8, 3, 0, 4, 0, 64, 0, 0, 0, 0};
  for (u32 w = 0; w < 12; ++w) job.Put(rec + 4 * w, words[w]);
  const u32 table[8] = {100 << 8, 101 << 8 | 1, 102 << 8, 103 << 8 | 1, 104 << 8 | 1, 105 << 8, 106 << 8, 107 << 8};
  for (u32 i = 0; i < 8; ++i) job.Put(rec + 48 + 4 * i, table[i]);
}

// Where a socket holds the image of the reserve jobs. Partition 0 (2..3) on
// 0, 1; the later code blocks on the map-table entries after the one naming
// block 1 (entry 2 on, entry j naming j + 8), partition 3 five entries further
// on; a bad 11 (entry 3) moves the blocks after it one entry on. The region:
// mapping-table block 13 on `table`, data blocks 14..16 on `data`.
mtkjob::Placement ReservePlaces(bool bad11, u32 table, const u32 (&data)[3]) {
  mtkjob::Placement at;
  const u32 code[9][2] = {{2, 0}, {3, 1}, {4, 10}, {5, 11}, {6, 12}, {7, 18}, {8, 19}, {9, 20}, {10, 21}};
  for (const auto& c : code) at.blocks[c[0]] = c[1] + (bad11 && c[0] >= 5 ? 1 : 0);
  at.blocks[13] = table;
  for (u32 i = 0; i < 3; ++i) at.blocks[14 + i] = data[i];
  // Boot patch, ex-header pages, list block, block-address page, mapping table.
  at.generated = {{2, 0}, {4, 0}, {5, 0}, {6, 0}, {6, 1}, {6, 2}, {9, 0}, {13, 0}};
  return at;
}

// The main bytes of the region's mapping-table page: the image's, with the
// slot of a replaced data block (2j) and its group's tail value (48 + 2g).
std::vector<u8> MappingTable(Fmd5Job& job, int j, u32 g, u16 slot, u16 tail) {
  std::vector<u8> m = job.ImagePage(13, 0);
  m.resize(kMain);
  if (j >= 0) {
    m[2 * j] = (u8)(slot >> 8), m[2 * j + 1] = (u8)slot;
    m[48 + 2 * g] = (u8)(tail >> 8), m[48 + 2 * g + 1] = (u8)tail;
  }
  return m;
}

// The mapping-table block searches the reserve down from the top entry: DUT2's
// bad 102 took entry 5 (the first group-0 reserve entry), so entries 6 and 7
// are left; its top entry 107 is bad and entry 6 (106) takes the block. The
// socket passes with the others, and a second job on the same devices places
// everything the same way.
TEST(MtkWctJob, Fmd5MappingTableBlockTakesTheLastFreeReserveEntry) {
  for (u32 scheme : {0xb2u, 0xb9u}) {
    SCOPED_TRACE(scheme);
    Fmd5Job job(8, scheme);
    ReserveRegion(job);
    const std::vector<u32> bad[4] = {{}, {101, 500}, {102, 107}, {11, 1000}};
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
    // DUT1: bad 101 (group 1) takes entry 4 (104); DUT2: bad 102 takes entry 5 (105).
    const u32 data[4][3] = {{100, 101, 102}, {100, 104, 102}, {100, 101, 105}, {100, 101, 102}};
    const u32 table[4] = {107, 107, 106, 107};
    const mtkjob::Placement at[4] = {ReservePlaces(false, 107, data[0]), ReservePlaces(false, 107, data[1]),
                                     ReservePlaces(false, 106, data[2]), ReservePlaces(true, 107, data[3])};
    // Records: DUT1 data block 1, group 1, entry 4: slot 4 / 2, tail 4 / 2 + 1;
    // DUT2 data block 2, group 0, entry 5: slot 5 / 2, tail 5 / 2 + 1.
    const int rec_j[4] = {-1, 1, 2, -1};
    const u32 rec_g[4] = {0, 1, 0, 0};
    const u16 rec_slot[4] = {0, 2, 2, 0}, rec_tail[4] = {0, 3, 3, 0};
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass ? "second job" : "first job");
      mtkjob::ExpectJob(mtkjob::HostJob(job), -1);
      for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(job.e->m_bb_mgr_p->m_bb_listed[d], (u32)bad[d].size()) << d;
      for (unsigned d = 0; d < 4; ++d) {
        mtkjob::ExpectPlaced(job, d, at[d]);
        std::vector<u8> page = job.DevicePage(d, table[d], 0);
        page.resize(kMain);
        EXPECT_EQ(page, MappingTable(job, rec_j[d], rec_g[d], rec_slot[d], rec_tail[d])) << d;
      }
    }
  }
}

// When the bad entries run the search below the reserve entries still free,
// the reserve has run out: DUT1's bad 102 took entry 5, its entries 6 and 7
// are bad, and entry 5 is the data block's. That socket fails at power-up with
// the line and is left out; the others are programmed.
TEST(MtkWctJob, Fmd5MappingTableBlockFailsWhenTheReserveRunsOut) {
  for (u32 scheme : {0xb2u, 0xb9u}) {
    SCOPED_TRACE(scheme);
    Fmd5Job job(8, scheme);
    ReserveRegion(job);
    const std::vector<u32> bad[4] = {{300}, {106, 102, 107}, {}, {101}};
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
    mtkjob::ExpectJob(mtkjob::HostJob(job), 1, "Found too many bad blocks on DUT3, Can not allocate FS remap block \n");
    const u32 none[3] = {100, 101, 102}, dut3[3] = {100, 104, 102};
    mtkjob::ExpectPlaced(job, 0, ReservePlaces(false, 107, none));
    mtkjob::ExpectUntouched(job, 1);
    mtkjob::ExpectPlaced(job, 2, ReservePlaces(false, 107, none));
    mtkjob::ExpectPlaced(job, 3, ReservePlaces(false, 107, dut3));
  }
}

// FMD4 with "Feature set" 3 or 2: header blocks 0..1 (the pattern page at
// block 1 page 0, the map table from page 1), boot partition 2..5, list
// partition 6, partition 2 at 7..9; the file system from image block 10: four
// data blocks and region 0's pattern block 14, on one region of 256 physical
// blocks from "FielSystem Start Physical Block" 9.
class Fmd4Job : public JobRig {
 public:
  explicit Fmd4Job(u32 feature) {
    Set("Bad block handling type", 0xb2);
    Set("FMD Version", 0x400);
    Set("Feature set", feature);
    Set("Map Table Offset", kBlockBytes + kPageBytes);
    Set("FielSystem Start Block", 10);
    Set("FielSystem Start Physical Block", 9);
    Set("FileSystem Physical number of Blocks", 256);
    Set("Max Partitions", 3);
    const u32 parts[3][2] = {{2, 4}, {6, 1}, {7, 3}};
    for (u32 i = 0; i < 3; ++i) {
      const std::string pre = "MTK Partition " + std::to_string(i) + " ";
      Set(pre + "Start", parts[i][0]);
      Set(pre + "Size", parts[i][1]);
      Set(pre + "Attribute", 0);
      Set(pre + "Max Blks", 0);
    }
    MakeImage(15, 0x400b2 + feature);
    const size_t map = kBlockBytes + kPageBytes;
    mtkjob::PutBusWord(host().image, map, 4);
    for (u32 j = 0; j < 4; ++j) mtkjob::PutBusWord(host().image, map + 4 + 4 * j, j);
  }
};

// The code blocks 2..9 take the good blocks from 0; the file system's region
// starts at physical 9 with its pattern block (the first good block there) and
// the data follow in the next good blocks. DUT1's bad 3 and 5 put the last
// code block on 9 itself, where the pattern block goes: that socket fails at
// power-up with the line and is left out of the job; DUT2's bad 4 puts it on
// 8, just before the region, and passes.
TEST(MtkWctJob, Fmd4LastCodeBlockOnTheFileSystemStartFails) {
  for (u32 feature : {3u, 2u}) {
    SCOPED_TRACE(feature);
    Fmd4Job job(feature);
    const std::vector<u32> bad[4] = {{}, {3, 5}, {4}, {11, 600}};
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
    mtkjob::ExpectJob(mtkjob::HostJob(job), 1, "FS Image start after 9, on DUT3, currently 9 \n");
    // Image blocks 2..9, then the data blocks 10..13 and the pattern block 14.
    const u32 phys[4][13] = {
        {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 9},
        {},
        {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 9},
        {0, 1, 2, 3, 4, 5, 6, 7, 10, 12, 13, 14, 9},
    };
    const u32 region_bad[4] = {0, 0, 0, 1};
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      if (d == 1) {
        mtkjob::ExpectUntouched(job, d);
        continue;
      }
      mtkjob::Placement at;
      for (u32 i = 0; i < 13; ++i) at.blocks[2 + i] = phys[d][i];
      // Boot patch, the list pages of partition 1 (F 3: its last page; F 2:
      // list header, space and list page), region 0's pattern page.
      at.generated = {{2, 0}, {14, 0}};
      if (feature == 3) at.generated.insert({6, 63});
      else at.generated.insert({{6, 0}, {6, 1}, {6, 2}});
      mtkjob::ExpectPlaced(job, d, at);
      // The pattern page: the image's pattern page with the region's bad
      // blocks + 12 at bytes 64 and 320.
      std::vector<u8> want = job.ImagePage(1, 0), got = job.DevicePage(d, 9, 0);
      want.resize(kMain);
      got.resize(kMain);
      for (u32 at_byte : {64u, 320u}) mtkjob::PutBusWord(want, at_byte, 12 + region_bad[d]);
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
