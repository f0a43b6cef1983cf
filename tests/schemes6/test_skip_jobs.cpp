// Whole jobs of the partition-skip and boot-structure schemes on the simulated
// board: four devices with different factory bad blocks, program and verify,
// then a second power-up of the same devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "HostException.h"
#include "JobRig.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112;

struct Job : JobRig {
  explicit Job(u32 scheme) { Set("Bad block handling type", scheme); }

  void Image(u32 blocks, u32 seed) {
    MakeImage(blocks, seed);
    host().params[18] = std::to_string(host().image.size());
  }
  void Smp(const std::vector<std::array<u32, 3>>& parts) {  // blocks: first, last, data blocks
    Set("SMP Partition Number", (u32)parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
      Set(n + "Start", parts[i][0] * kPages);
      Set(n + "End", parts[i][1] * kPages + kPages - 1);
      Set(n + "Length", parts[i][2] * kPages);
    }
  }
  bool Holds(unsigned d, u32 phys, u32 logical, u32 page) { return DevicePage(d, phys, page) == ImagePage(logical, page); }
  // Failure reports of socket index d.
  std::vector<SimHost::FailReport> FailsOf(unsigned d) {
    std::vector<SimHost::FailReport> v;
    for (const SimHost::FailReport& f : host().fail_reports)
      if (f.mask == 1u << d) v.push_back(f);
    return v;
  }
  // The code of the raise f made, 0 when none.
  u32 RaiseOf(const std::function<void()>& f) {
    const size_t before = host().raises.size();
    try {
      f();
    } catch (const HostException&) {
    }
    return host().raises.size() > before ? host().raises.back().code : 0;
  }
};

std::vector<u32> Range(u32 first, u32 last) {
  std::vector<u32> v;
  for (u32 b = first; b <= last; ++b) v.push_back(b);
  return v;
}

}  // namespace

// A factory bad block outside every partition neither counts nor shifts, and the
// blocks outside the partitions are left alone: blank check, program and verify
// pass on every socket, in the job and after the next power-up.
TEST(SkipJob, PartitionSkipLeavesBlocksOutsidePartitions) {
  for (u32 id : {0x95u, 0x78u}) {
    SCOPED_TRACE(id);
    Job job(id);
    job.Image(24, 0x95 + id);
    job.Smp({{0, 9, 6}, {12, 23, 8}});
    const std::vector<u32> bad[4] = {{2}, {10, 12}, {30, 1000}, {11, 15}};
    job.Up(bad);
    ASSERT_TRUE(job.host().fail_reports.empty());
    ImagePageInfo w = job.Window();
    ASSERT_EQ(job.e->BlankCheck(), OP_PASS);
    ASSERT_EQ(job.e->Program(w), OP_PASS);
    ASSERT_EQ(job.e->Verify(w), OP_PASS);
    EXPECT_TRUE(job.host().fail_reports.empty());
    // Partition 1 of 0x78 holds copies of image block 0 on all its blocks but
    // the last (logical 0 to 8); partition 2 is skipped as usual.
    const std::vector<u32> p1[4] = {{0, 1, 3, 4, 5, 6, 7, 8, 9}, Range(0, 8), Range(0, 8), Range(0, 8)};
    const std::vector<u32> p2[4] = {Range(12, 19), Range(13, 20), Range(12, 19), {12, 13, 14, 16, 17, 18, 19, 20}};
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      std::set<u32> used;
      const u32 first_count = id == 0x78 ? 9 : 6;
      for (u32 i = 0; i < first_count; ++i) {
        used.insert(p1[d][i]);
        for (u32 p : {0u, 63u}) EXPECT_TRUE(job.Holds(d, p1[d][i], id == 0x78 ? 0 : i, p)) << i;
      }
      for (u32 i = 0; i < 8; ++i) {
        used.insert(p2[d][i]);
        for (u32 p : {0u, 63u}) EXPECT_TRUE(job.Holds(d, p2[d][i], 12 + i, p)) << 12 + i;
      }
      for (u32 b = 0; b < 40; ++b) {
        if (!used.count(b) && std::find(bad[d].begin(), bad[d].end(), b) == bad[d].end()) {
          EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << b;
        }
      }
    }
    job.Down();
    job.Up();
    EXPECT_TRUE(job.host().fail_reports.empty());
    EXPECT_EQ(job.e->Verify(w), OP_PASS);
    EXPECT_TRUE(job.host().fail_reports.empty());
  }
}
