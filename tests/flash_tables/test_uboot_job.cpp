// Whole U-Boot table jobs on this 16-bit device: the scheme's own mark test
// finds the factory marks in the first spare word, the tables stand unmapped in
// the last two blocks, and the next job's mark test loses no good block.
#include <gtest/gtest.h>

#include <vector>

#include "JobCheck.h"
#include "JobRig.h"

namespace {

TEST(UbootJob, FactoryMarksFoundAndTablesReadAgainAsGood) {
  JobRig job;
  job.Set("Bad block handling type", 0xb8);
  job.Set("bad block detection", 1);
  SetQmpSlots(job, {{0, 99, 90}, {100, 1019, 800}});
  job.MakeImage(1024, 0xb8);
  const std::vector<u32> bad[4] = {{}, {7}, {150, 151}, {1019}};
  ASSERT_NO_FATAL_FAILURE(UpProgramVerify(job, bad));
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 b : bad[d]) ExpectUnwritten(job, d, b);
    ExpectImageBlock(job, d, d == 1 ? 8 : 7, 7);
    ExpectImageBlock(job, d, d == 2 ? 152 : 150, 150);
    ExpectImageBlock(job, d, d == 2 ? 901 : 899, 899);
    ExpectUnwritten(job, d, d == 2 ? 902 : 900);
    // Table pages: map, signature and version, no pair exchange.
    std::vector<u8> t = job.DevicePage(d, 1023, 0);
    EXPECT_EQ(std::vector<u8>(t.begin() + 512, t.begin() + 517), (std::vector<u8>{0x42, 0x62, 0x74, 0x30, 0x01}));
    EXPECT_EQ(t[1], d == 1 ? 0x3F : 0xFF);  // block 7
    EXPECT_EQ(t[254], d == 3 ? 0x3F : 0xFF);  // block 1019
    std::vector<u8> m = job.DevicePage(d, 1022, 0);
    EXPECT_EQ(std::vector<u8>(m.begin() + 512, m.begin() + 516), (std::vector<u8>{0x31, 0x74, 0x62, 0x42}));
  }
  NextJob(job, 1);
  EXPECT_TRUE(job.host().fail_reports.empty());
  const char* lines[] = {"Skt4 bad blocks= < 0>", "Skt3 bad blocks= < 1> 7,", "Skt2 bad blocks= < 2> 150, 151,",
                         "Skt1 bad blocks= < 1> 1019,"};
  for (const char* l : lines) EXPECT_TRUE(Logged(job, l)) << l;
  ImagePageInfo w = job.Window();
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
}

}  // namespace
