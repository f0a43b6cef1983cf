// Whole jobs of the version 2.1 partitions behind a one-block image header, and
// of the NComputing variant: which physical block holds each data block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flash_tables/JobCheck.h"
#include "JobRig.h"

namespace {

const u32 kWordsPerBlock = 64 * (1024 + 32);

// Header block 0, partition 0 at 0..99 (90 data blocks), partition 1 at 100..199 (50).
struct V21Job : JobRig {
  explicit V21Job(u32 id) {
    Set("Bad block handling type", id);
    Set("QMP Max Partitions", 2);
    Set("QMP Data Offset", kWordsPerBlock);
    const u32 parts[2][3] = {{0, 99, 90}, {100, 199, 50}};
    for (u32 i = 0; i < 2; ++i) {
      const std::string n = "QMP Partition " + std::to_string(i) + " ";
      Set(n + "Start", parts[i][0]);
      Set(n + "End", parts[i][1]);
      Set(n + "Length", parts[i][2]);
    }
    MakeImage(200, id);
  }
  // Program and verify the whole image, then a second job on the same devices.
  void Run(const std::vector<u32> (&bad)[4], const std::vector<u32> (&data)[4][2]) {
    Up(bad);
    ASSERT_TRUE(host().fail_reports.empty());
    for (int pass = 0; pass < 2; ++pass) {
      ImagePageInfo w = Window();
      if (pass == 0) {
        ASSERT_EQ(e->Program(w), OP_PASS);
      }
      ASSERT_EQ(e->Verify(w), OP_PASS);
      ASSERT_TRUE(host().raises.empty());
      for (unsigned d = 0; d < 4; ++d) {
        for (u32 i = 0; i < 2; ++i)
          for (u32 j = 0; j < data[d][i].size(); ++j) ExpectImageBlock(*this, d, data[d][i][j], 1 + 100 * i + j);
        for (u32 b : bad[d]) ExpectUnwritten(*this, d, b);
      }
      NextJob(*this, 0);
      ASSERT_TRUE(host().fail_reports.empty());
    }
  }
};

// Data block j of a partition from Start on the (j + 1)-th unlisted block at or after Start.
std::vector<u32> Skipping(u32 start, u32 count, const std::vector<u32>& bad) {
  std::vector<u32> r;
  for (u32 p = start; r.size() < count; ++p)
    if (std::find(bad.begin(), bad.end(), p) == bad.end()) r.push_back(p);
  return r;
}

TEST(V21Job, DataBehindTheHeaderSkipTheBadBlocksFromStart) {
  const std::vector<u32> bad[4] = {{}, {5, 6, 7}, {3, 120}, {99, 105}};
  for (u32 id : {0x73u, 0x10au, 0x125u}) {
    SCOPED_TRACE(id);
    V21Job job(id);
    std::vector<u32> data[4][2];
    for (unsigned d = 0; d < 4; ++d) {
      data[d][0] = Skipping(0, 90, bad[d]);
      data[d][1] = Skipping(100, 50, bad[d]);
    }
    job.Run(bad, data);
  }
}

// The variant: partition 0 block for block one block down, the later ones from
// Start - 1 past the listed blocks the cursor covers, and never onto a bad block.
TEST(V21Job, VariantKeepsItsPlacementAndPassesBadBlocks) {
  const std::vector<u32> bad[4] = {{}, {99}, {99, 105}, {120}};
  V21Job job(0xb6);
  std::vector<u32> data[4][2];
  for (unsigned d = 0; d < 4; ++d) data[d][0] = Skipping(0, 90, {});
  data[0][1] = Skipping(100, 50, {});
  data[1][1] = Skipping(100, 50, {});  // bad 99 below the partition: no shift
  data[2][1] = Skipping(101, 50, {105});  // 99 took the cursor: from 101, past 105
  data[3][1] = Skipping(100, 50, {120});
  job.Run(bad, data);
}

}  // namespace
