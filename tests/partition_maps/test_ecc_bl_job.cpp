// The ECC boot-loader table on this 16-bit device: block 0 page 0's code bytes
// would stand in the first spare word, the device's bad-block mark, so the job
// is refused at its start.
#include <gtest/gtest.h>

#include "../flash_tables/JobCheck.h"
#include "HostRaise.h"
#include "JobRig.h"

namespace {

TEST(EccBlJob, RefusedOnThisSixteenBitDevice) {
  JobRig job;
  job.Set("Bad block handling type", 0x105);
  SetQmpSlots(job, {{0, 99, 90}, {100, 1023, 900}});
  job.MakeImage(100, 0x105);
  const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
  EXPECT_EQ(r.code, 553u);
  EXPECT_EQ(r.message, "The block 0 ECC lies on the bad-block mark of a 16-bit device.");
}

}  // namespace
