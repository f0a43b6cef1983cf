// Two jobs on the same devices with the host's short image: erase, program and
// verify the whole image, check each device, power down and up again.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "JobRig.h"

// The GBBM2 family's layout on this device: N = 1024, R = 1000, C = 24, U = 2,
// unlocked area from 300, no OS area.
inline void Gbbm2Layout(JobRig& job, u32 id) {
  job.Set("Bad block handling type", id);
  job.Set("RBA area: Start block", 1000);
  job.Set("RBA area: Number of blocks", 24);
  job.Set("UBA area: Start block", 2);
  job.Set("Unlocked area: Start block", 300);
  job.Set("OS: Start block", 0);
  job.Set("OS: Number of blocks", 0);
}

inline void TwoShortJobs(JobRig& job, const std::function<void(unsigned)>& check) {
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(job.e->Erase(), OP_PASS);
    ImagePageInfo w = job.Window();
    ASSERT_EQ(job.e->Program(w), OP_PASS);
    ASSERT_EQ(job.e->Verify(w), OP_PASS);
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    EXPECT_TRUE(job.host().fail_reports.empty());
    for (unsigned d = 0; d < 4; ++d) check(d);
    job.Down();
    job.Up();
    ASSERT_TRUE(job.host().fail_reports.empty());
  }
}
