// "1000 Logical Block Skip": a socket the zone check fails leaves the job, and
// the other sockets go on.
#include "PlainJob.h"

using namespace plainjob;

namespace {
class ZoneSkipJob : public PlainPath {};
PLAIN_PATHS(ZoneSkipJob);
}  // namespace

// 25 bad blocks in zone 0 on one socket (allowed 30 in all), reaching the zone's
// end: only that socket fails, at every power-up; the others hold the image.
TEST_P(ZoneSkipJob, ASocketFailedByTheZoneCheckStopsNothing) {
  const u32 kBlocks = 24;
  std::vector<u32> crowded = {2};
  for (u32 b = 990; b < 1014; ++b) crowded.push_back(b);
  const std::vector<u32> bad[4] = {{3, 4}, crowded, {1023}, {}};
  PlainJob job(0x15, kBlocks, GetParam());
  job.Set("BB: max allowed", 30);
  job.Bad(bad);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const JobRun r = job.Job();
    ExpectClean(r);
    ASSERT_EQ(r.up.size(), 1u);
    EXPECT_EQ(r.up[0].op, AlgorithmTypes::READ);
    EXPECT_EQ(r.up[0].mask, 0x2u);
    EXPECT_EQ(r.up[0].address, 0u);
    EXPECT_EQ(r.up[0].value, 1u);
    const auto& log = job.host().evt_log;
    EXPECT_NE(std::find(log.begin(), log.end(), "Too many bad blocks in DUT2 (Zone 0: 25 blks)"), log.end());
    EXPECT_EQ(r.enabled, 0xD);
    for (unsigned d : {0u, 2u, 3u}) {
      SCOPED_TRACE(d);
      for (u32 l = 0; l < kBlocks; ++l) EXPECT_TRUE(job.Holds(d, SkipPhys(bad[d], l), l)) << "logical " << l;
      for (u32 b : bad[d]) EXPECT_TRUE(job.Marked(d, b)) << "block " << b;
    }
    for (u32 b : crowded) EXPECT_TRUE(job.Marked(1, b)) << "block " << b;
    EXPECT_EQ(job.board.Dut(1).Stats().page_programs, 0u);
  }
}
