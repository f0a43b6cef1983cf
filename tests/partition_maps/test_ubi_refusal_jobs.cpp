// UBI partition tables the image carries in block 0: entries whose data do not
// follow one another, or whose physical ranges overlap, stop the job at its
// start; a consistent table runs.
#include <gtest/gtest.h>

#include <vector>

#include "../flash_tables/JobCheck.h"
#include "HostRaise.h"
#include "JobRig.h"

namespace {

// A 32-bit table field as this 16-bit device's image holds it.
void PutField(u8* p, u32 v) {
  p[0] = (u8)(v >> 8);
  p[1] = (u8)v;
  p[2] = (u8)(v >> 24);
  p[3] = (u8)(v >> 16);
}

SimHost::Raise StartWithTable(u32 id, const std::vector<std::vector<u32>>& entries) {
  JobRig job;
  job.Set("Bad block handling type", id);
  job.MakeImage(120, id);
  std::vector<u8>& img = job.host().image;
  std::fill(img.begin(), img.begin() + JobRig::kBlockBytes, 0xFF);
  img[4] = (u8)entries.size(), img[5] = img[6] = img[7] = 0;
  for (u32 i = 0; i < entries.size(); ++i) {
    for (u32 f = 0; f < 4; ++f) PutField(&img[512 + 16 * i + 4 * f], entries[i][f]);
    img[752 + i] = 1;
  }
  SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
  EXPECT_TRUE(r.code != 0 || job.host().fail_reports.empty());
  return r;
}

TEST(UbiRefusalJob, TableEntriesMustFollowAndStayApart) {
  for (u32 id : {0xFAu, 0x11Au}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(StartWithTable(id, {{0, 10, 0, 20}, {10, 30, 20, 50}}).code, 0u);
    SimHost::Raise r = StartWithTable(id, {{0, 10, 0, 20}, {5, 30, 20, 50}});
    EXPECT_EQ(r.code, 553u);
    EXPECT_EQ(r.message, "Image Error: partition data do not follow each other.");
    r = StartWithTable(id, {{0, 10, 0, 20}, {10, 30, 19, 50}});
    EXPECT_EQ(r.code, 553u);
    EXPECT_EQ(r.message, "Image Error: partition ranges overlap.");
  }
}

}  // namespace
