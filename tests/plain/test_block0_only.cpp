// "Block 0 Only": block 0 and, where the host selected it and the image reaches
// it, the last block are programmed; bad blocks on any socket stop nothing.
#include "PlainJob.h"

using namespace plainjob;

namespace {
class Block0OnlyJob : public PlainPath {};
PLAIN_PATHS(Block0OnlyJob);

// Erase, blank check, then program and verify of two windows: image block 0 as
// logical 0 and image block 1 as logical 1023 (the host selects every block).
JobRun TwoWindows(PlainJob& job) {
  JobRun run;
  job.host().SetBlockDefault(0, true);
  job.host().SetBlockDefault(1, true);
  job.host().fail_reports.clear();
  job.host().raises.clear();
  try {
    job.Up();
    run.up = job.host().fail_reports;
    job.host().fail_reports.clear();
    run.erase = job.e->Erase();
    run.blank = job.e->BlankCheck();
    ImagePageInfo w0 = job.Window(0, 1, 0), wl = job.Window(1, 1, 1023);
    job.host().current_op[0] = 3;
    run.program = job.e->Program(w0);
    if (run.program == OP_PASS) run.program = job.e->Program(wl);
    job.host().current_op[0] = 5;
    run.verify = job.e->Verify(w0);
    if (run.verify == OP_PASS) run.verify = job.e->Verify(wl);
    job.host().current_op[0] = 0;
    run.ops = job.host().fail_reports;
    job.host().fail_reports.clear();
    job.e->PowerDown();
    run.down = job.host().fail_reports;
  } catch (const HostException&) {
  }
  run.raises = job.host().raises;
  run.enabled = job.host().EnabledDutMask();
  job.Down();
  return run;
}
}  // namespace

// Bad blocks early, at the device's end and none: every socket passes twice; the
// last block goes only where the walk leaves it on the device.
TEST_P(Block0OnlyJob, BadBlocksOnAnySocketLeaveTheLastBlockOut) {
  const std::vector<u32> bad[4] = {{3}, {1023}, {}, {5, 9}};
  PlainJob job(0xd1, 2, GetParam());
  job.Bad(bad);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const JobRun r = TwoWindows(job);
    ExpectClean(r);
    EXPECT_TRUE(r.up.empty());
    EXPECT_EQ(r.enabled, 0xF);
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      EXPECT_TRUE(job.Holds(d, 0, 0));
      for (u32 b : bad[d]) EXPECT_TRUE(job.Marked(d, b)) << "block " << b;
      if (bad[d].empty()) {
        EXPECT_TRUE(job.Holds(d, 1023, 1));
      } else if (!job.Marked(d, 1023)) {
        EXPECT_TRUE(job.board.Dut(d).IsBlockErased(1023));
      }
      for (u32 b = 1; b < 1023; ++b) {
        if (!job.Marked(d, b)) {
          ASSERT_TRUE(job.board.Dut(d).IsBlockErased(b)) << "block " << b;
        }
      }
    }
  }
}

// The full image window: only block 0 is programmed, with bad blocks on three sockets.
TEST(Block0OnlyShortImage, OnlyBlock0OnFourSockets) {
  const std::vector<u32> bad[4] = {{3}, {1023}, {}, {1, 2}};
  PlainJob job(0xd1, 24);
  job.Bad(bad);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const JobRun r = job.Job();
    ExpectClean(r);
    EXPECT_EQ(r.enabled, 0xF);
    for (unsigned d = 0; d < 4; ++d) {
      EXPECT_TRUE(job.Holds(d, 0, 0)) << d;
      for (u32 b : bad[d]) EXPECT_TRUE(job.Marked(d, b)) << d << ":" << b;
      for (u32 b = 1; b < 24; ++b) {
        if (!job.Marked(d, b)) {
          EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << d << ":" << b;
        }
      }
    }
  }
}
