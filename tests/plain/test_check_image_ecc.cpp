// "Skip with Check image ECC": logical block 0 stays on block 0, a bad block 0
// fails no socket, and the scheme-style erase leaves factory-bad blocks alone.
#include "PlainJob.h"

using namespace plainjob;

class CheckImageEccJob : public PlainPath {};
PLAIN_PATHS(CheckImageEccJob);

// Block 0 bad on two sockets: left unerased and unprogrammed there, every other
// block on the skip layout that counts block 0 as bad (1 -> 2).
TEST_P(CheckImageEccJob, BadBlockZeroKeepsItsMarkAndTheSocketPasses) {
  const u32 kBlocks = 24;
  const std::vector<u32> bad[4] = {{0}, {0, 5}, {3}, {1023}};
  PlainJob job(0xfe, kBlocks, GetParam());
  job.Bad(bad);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const JobRun r = job.Job();
    ExpectClean(r);
    EXPECT_TRUE(r.up.empty());
    EXPECT_EQ(r.enabled, 0xF);
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      for (u32 b : bad[d]) EXPECT_TRUE(job.Marked(d, b)) << "block " << b;
      const bool bad0 = !bad[d].empty() && bad[d][0] == 0;
      if (bad0) {
        EXPECT_EQ(job.DevicePage(d, 0, 1), std::vector<u8>(kPageBytes, 0xFF));
      } else {
        EXPECT_TRUE(job.Holds(d, 0, 0));
      }
      for (u32 l = 1; l < kBlocks; ++l) EXPECT_TRUE(job.Holds(d, SkipPhys(bad[d], l), l)) << "logical " << l;
    }
  }
}
