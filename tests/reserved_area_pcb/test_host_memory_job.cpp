// Host memory of the GBBM v2.2 schemes: the EPIA texts the host hands out are
// given back, on a job that runs and on one that stops at its settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRaise.h"
#include "JobRig.h"

namespace {

TEST(Gbbm22HostMemory, NothingLeftAfterTheEngineGoes) {
  for (u32 id : {0x5fu, 0x70u})
    for (u32 uba : {0u, 1020u}) {  // 1020: the UBA starts inside the RBA, refused
      SCOPED_TRACE(std::to_string(id) + " " + std::to_string(uba));
      JobRig job;
      job.Set("Bad block handling type", id);
      job.Set("RBA area: Start block", 1000);
      job.Set("RBA area: Number of blocks", 24);
      job.Set("UBA area: Start block", uba);
      job.Set("Unlocked area: Start block", 500);
      job.Set("NumOfPartEntry", 0);
      job.Set("EPIAID", 0x1234);
      job.Set("EPIASize", 0x200);
      job.host().sf_strings["EPIAInf1"] = "first";
      job.host().sf_strings["EPIAInf2"] = std::string(300, 'z');
      job.MakeImage(4, 0x5f70 + uba);
      const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
      EXPECT_EQ(r.code, uba ? 553u : 0u) << r.message;
      job.Down();
      EXPECT_EQ(job.host().LiveAllocations(), 0u);
    }
}

}  // namespace
