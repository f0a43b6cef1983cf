// The FlashFX 3.0 mark table (spare words 0 and 2 of page 0) on this device,
// whose factory mark is spare word 0: a block marked there alone, or a block of
// all 0x00, is bad on a fresh device and its image block goes to a reserve
// block; a second power-up on the programmed devices loses no good block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Job11.h"

namespace {

using job11::Bytes;
using job11::Job;
const u32 kImageBlocks = 6, kPageBytes = JobRig::kPageBytes;

class MarkTableJob : public ::testing::TestWithParam<u32> {};
INSTANTIATE_TEST_SUITE_P(Schemes, MarkTableJob, ::testing::Values(0x4cu, 0x8eu, 0xd2u, 0xd4u));

}  // namespace

TEST_P(MarkTableJob, WordZeroMarkAndZeroBlockOnTwoJobs) {
  Job job(GetParam(), kImageBlocks);
  job.ClearImageSpare();
  // Word 0 marked alone on sockets 0 and 3; block 2 of socket 1 all 0x00.
  const std::vector<u32> bad[4] = {{4}, {2}, {}, {1, 3}};
  for (unsigned d : {0u, 3u})
    for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
  const std::vector<u16> zeros(1056, 0x0000);
  job.board.Dut(1).ProgramRaw(2, 0, 0, zeros.data(), (u32)zeros.size());
  job.Up();
  ImagePageInfo w = {};
  job.RunWholeImage(w);
  if (HasFatalFailure()) return;

  // The map pair is 1022/1023; replacements are handed out from 1021 down.
  auto check = [&]() {
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      u32 next = 1021;
      for (u32 l = 0; l < kImageBlocks; ++l) {
        const bool is_bad = std::find(bad[d].begin(), bad[d].end(), l) != bad[d].end();
        const u32 phys = is_bad ? next-- : l;
        EXPECT_EQ(job.DevicePage(d, phys, 1), job.ImagePage(l, 1)) << "logical " << l;
        if (is_bad) {
          EXPECT_EQ(job.DevicePage(d, l, 1), Bytes(kPageBytes, 0xFF)) << "bad block " << l;
        }
      }
    }
    EXPECT_EQ(job.board.Dut(1).PageData(2, 0), zeros);
  };
  check();

  job.Again(bad, w);
  check();
}
