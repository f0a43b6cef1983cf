// Whole jobs on the simulated board: the engine built by the module's start-up
// code, factory bad blocks on four devices, program and verify, and the words each
// device holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "JobRig.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes;

class Job : public JobRig {
 public:
  Job(u32 scheme, u32 image_blocks) {
    Set("Bad block handling type", scheme);
    MakeImage(image_blocks, 0x6b6b6b6bu);
  }
  bool PageHolds(unsigned d, u32 phys, u32 logical, u32 page) { return DevicePage(d, phys, page) == ImagePage(logical, page); }
};

u32 RefCrc(const u8* d, u32 n) {
  u32 r = 1;
  for (u32 i = 0; i < n; ++i)
    for (u32 b = 0; b < 8; ++b) r = ((r ^ (d[i] >> b)) & 1u) ? (r >> 1) ^ 0x84088000u : r >> 1;
  return r;
}
u32 RefCheck(const u8* d, u32 n) {
  u32 r = 0;
  for (u32 i = 0; i < n; ++i)
    for (u32 b = 0; b < 8; ++b)
      if ((d[i] >> b) & 1u) r ^= (8 * i + b + 1) * 0xFFFFu;
  return r;
}
u32 Le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | (u32)p[3] << 24; }

}  // namespace

// Two SMP partitions: each skips only its own bad blocks; tails and the blocks
// outside the partitions stay erased.
TEST(WholeJob, PartitionSkipOnFourDevices) {
  Job job(0x42, 24);
  job.Set("SMP Partition Number", 2);
  job.Set("SMP Partition 1 Start", 0);
  job.Set("SMP Partition 1 End", 9 * 64 + 63);
  job.Set("SMP Partition 1 Length", 6 * 64 - 10);
  job.Set("SMP Partition 2 Start", 12 * 64);
  job.Set("SMP Partition 2 End", 23 * 64 + 63);
  job.Set("SMP Partition 2 Length", 8 * 64);
  const std::vector<u32> bad[4] = {{2}, {12, 13}, {}, {20, 1023}};
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  ASSERT_TRUE(job.host().raises.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  const std::vector<u32> phys[4] = {
      {0, 1, 3, 4, 5, 6, 12, 13, 14, 15, 16, 17, 18, 19},
      {0, 1, 2, 3, 4, 5, 14, 15, 16, 17, 18, 19, 20, 21},
      {0, 1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19},
      {0, 1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19},
  };
  const u32 logical[14] = {0, 1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17, 18, 19};
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    std::set<u32> used(phys[d].begin(), phys[d].end());
    for (u32 i = 0; i < 14; ++i)
      for (u32 p : {0u, 31u, 63u}) EXPECT_TRUE(job.PageHolds(d, phys[d][i], logical[i], p)) << logical[i] << "/" << p;
    EXPECT_EQ(job.board.Dut(d).Stats().page_programs, 14u * kPages);
    for (u32 b = 0; b < 30; ++b)
      if (!used.count(b) && std::find(bad[d].begin(), bad[d].end(), b) == bad[d].end()) {
        EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << b;
      }
  }
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());
}

// The HCC EFFS table page lands in the last page of block 0 on every device,
// each with its own list; the rest of the image is skipped as usual.
TEST(WholeJob, HccEffsTablePageOnFlash) {
  Job job(0xa6, 8);
  const std::vector<u32> bad[4] = {{3}, {}, {5, 300}, {}};
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const std::vector<u8> p = job.DevicePage(d, 0, 63);
    ASSERT_EQ(p.size(), kPageBytes);
    EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 4), (std::vector<u8>{0x42, 0x23, 0x1A, 0xBB}));
    EXPECT_EQ(p[8] | p[9] << 8, (int)bad[d].size());
    for (size_t i = 0; i < bad[d].size(); ++i) EXPECT_EQ(p[10 + 2 * i] | p[11 + 2 * i] << 8, (int)bad[d][i]);
    for (u32 i = 10 + 2 * (u32)bad[d].size(); i < 2052; ++i) ASSERT_EQ(p[i], 0xFF) << i;
    EXPECT_EQ(Le32(&p[4]), RefCrc(p.data() + 8, 2040));
    EXPECT_EQ(Le32(&p[2052]), RefCheck(p.data(), 2048));
    EXPECT_EQ(std::vector<u8>(p.begin() + 2056, p.begin() + 2060), (std::vector<u8>{0x53, 0x74, 0x98, 0x78}));
    EXPECT_TRUE(job.PageHolds(d, 0, 0, 62));
    const u32 phys7 = d == 0 ? 8 : d == 2 ? 8 : 7;
    EXPECT_TRUE(job.PageHolds(d, phys7, 7, 10));
  }
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());
}

// Block 0 of every device holds its own logical map, one 16-bit word per entry.
TEST(WholeJob, SkipBbtMapInBlockZero) {
  Job job(0xf7, 8);
  const std::vector<u32> bad[4] = {{5}, {}, {1, 2, 900}, {}};
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const std::vector<u16> p0 = job.board.Dut(d).PageData(0, 0);
    ASSERT_EQ(p0.size(), kPageBytes / 2);
    const u32 valid = 1004 - (u32)bad[d].size();
    for (u32 i = 0; i < 1056; ++i) {
      u32 want = 0xFFFF;
      if (i < valid) {
        // The skip count: i plus the bad blocks at or below the result, until stable.
        want = i;
        u32 prev;
        do {
          prev = want;
          want = i;
          for (u32 b : bad[d])
            if (b <= prev) ++want;
        } while (want != prev);
      }
      ASSERT_EQ(p0[i], want) << i;
    }
    for (u16 v : job.board.Dut(d).PageData(0, 1)) ASSERT_EQ(v, 0xFFFF);
    const u32 phys1 = d == 2 ? 3 : 1;
    EXPECT_TRUE(job.PageHolds(d, phys1, 1, 5));
  }
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());
}
