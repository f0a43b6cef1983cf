// Two jobs on the same devices with the host's short image: erase, program and
// verify the whole image, check each device, power down and up again.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "JobRig.h"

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
