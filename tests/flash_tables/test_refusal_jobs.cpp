// Settings the table schemes refuse at the job's start (553), on the simulated
// board: lengths past the device or the partition, a partition into the fixed
// table blocks, a "BBT Enabled" other than 0 or 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostRaise.h"
#include "JobCheck.h"
#include "JobRig.h"

namespace {

struct Case {
  u32 id;
  std::vector<std::vector<u32>> slots;
  std::vector<std::pair<std::string, u32>> more;
  const char* message;
};

TEST(RefusalJob, LayoutsThatCannotBeProgrammedStopTheJobAtItsStart) {
  const u32 kAll = 0xFFFFFFFFu;
  const Case cases[] = {
      {0x10e, {{0, 99, kAll}, {100, 199, kAll}, {200, 1023, kAll}}, {}, "Partition length exceeds device size."},
      {0xad, {{0, 99, 90}, {100, 1023, 1000}}, {}, "Partition length exceeds device size."},
      // Map partitions (style 3, then 2) longer than their blocks.
      {0x9c, {{0, 9, 0x7FFFFFFF}, {10, 1023, 900}}, {{"QMP Partition 1 Attribute", 0x03}}, "Partition length exceeds partition size."},
      {0x9c, {{0, 99, 90}, {1000, 1009, 20}}, {{"QMP Partition 2 Attribute", 0x02}}, "Partition length exceeds partition size."},
      {0xb8, {{0, 99, 90}, {100, 1022, 800}}, {}, "Partition reaches the BB-table blocks (the last two blocks)."},
      {0xea, {{0, 99, 90}, {100, 1023, 4}}, {{"BBT Enabled", 2}}, "BBT Enabled must be 0 or 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    JobRig job;
    job.Set("Bad block handling type", c.id);
    SetQmpSlots(job, c.slots);
    for (const auto& m : c.more) job.Set(m.first, m.second);
    job.MakeImage(4, c.id);
    const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
    EXPECT_EQ(r.code, 553u);
    EXPECT_EQ(r.message, c.message);
  }
}

}  // namespace
