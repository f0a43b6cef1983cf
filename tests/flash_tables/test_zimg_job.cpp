// Whole ZIMG jobs on this 16-bit device: the tables on the two highest good
// blocks and the block heads, then a re-programming job that takes the bad
// blocks from the tables read back. The ST code bytes stand in the first spare
// word, so the data file's mark check is off and the next power-up reads the
// tables ("bad block detection" 1) instead of the marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobCheck.h"
#include "JobRig.h"

namespace {

struct ZimgJob : JobRig {
  ZimgJob() {
    Set("Bad block handling type", 0x4b);
    Set("bad block detection", 2);
    Set("Check BB Marker In DataFile", 0);
    Set("ZIMG: SwVersion", 0x11);
    Set("ZIMG: TotalBlocks", 2);
    // Heads in partitions 2 (blocks 100..102) and 3 (200..202).
    SetQmpSlots(*this, {{0, 99, 90}, {100, 199, 50}, {200, 299, 50}});
    MakeImage(300, 0x4b);
  }
};

const std::vector<u32> kBad[4] = {{104}, {1023}, {5}, {1022, 1023}};
const u32 kPrimary[4] = {1023, 1022, 1023, 1021}, kMirror[4] = {1022, 1021, 1022, 1020};

TEST(ZimgJob, TablesAndHeadsWrittenThenReadBackByTheNextJob) {
  ZimgJob job;
  ASSERT_NO_FATAL_FAILURE(UpProgramVerify(job, kBad));
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    // The map as it stands, signature and version in spare bytes 8 to 12.
    std::vector<u8> t = job.DevicePage(d, kPrimary[d], 0);
    EXPECT_EQ(t[1], d == 2 ? 0xF3 : 0xFF);
    EXPECT_EQ(t[255], d == 1 || d == 3 ? (d == 1 ? 0x3F : 0x0F) : 0xFF);
    EXPECT_EQ(std::vector<u8>(t.begin() + 2056, t.begin() + 2061), (std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01}));
    EXPECT_EQ(std::vector<u8>(t.begin() + 2051, t.begin() + 2054), (std::vector<u8>{0x41, 0x46, 0x4D}));
    std::vector<u8> m = job.DevicePage(d, kMirror[d], 0);
    EXPECT_EQ(std::vector<u8>(m.begin() + 2056, m.begin() + 2061), (std::vector<u8>{0x31, 0x74, 0x62, 0x42, 0x01}));
    // KFS0 head: version, then the places of logical 103 and 104 from the head.
    const std::vector<u8> head = job.DevicePage(d, 100, 0);
    const u8 second = d == 0 ? 5 : 4;
    EXPECT_EQ(std::vector<u8>(head.begin(), head.begin() + 12),
              (std::vector<u8>{0x11, 0, 0, 0, 3, 0, 0, 0, second, 0, 0, 0}));
    ExpectImageBlock(job, d, d == 2 ? 6 : 5, 5);
    for (u32 b : kBad[d]) ExpectUnwritten(job, d, b);
  }

  // Re-programming job: the bad blocks come from the tables; a verify first
  // shows the devices read back as programmed.
  NextJob(job, 1);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w2 = job.Window();
  EXPECT_EQ(job.e->Verify(w2), OP_PASS);
  ASSERT_NO_FATAL_FAILURE(ReprogramJob(job, 1));
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : kBad[d]) ExpectUnwritten(job, d, b);
}

}  // namespace
