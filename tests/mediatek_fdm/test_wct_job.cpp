// Whole jobs of the MTK WCT scheme under FMD5 (0xb2) on the simulated board: the
// region record and table of the image place the file-system blocks, and image
// fields past the device or the image are refused before any search runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BusWord.h"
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

}  // namespace
