// Table schemes with an image that ends long before their table blocks: the
// tables are written on every socket all the same, and a re-programming job on
// the same devices reads them and writes them again.
#include <gtest/gtest.h>

#include <vector>

#include "JobCheck.h"
#include "JobRig.h"

namespace {

const u8 kClear[4] = {0xFC, 0xF3, 0xCF, 0x3F};

std::vector<u8> At(const std::vector<u8>& p, u32 from, u32 n) {
  return std::vector<u8>(p.begin() + from, p.begin() + from + n);
}

// U-Boot tables: unmapped in the last two blocks, signature at the first spare
// byte (512 after the sector layout), two bits per block in byte b / 4.
void ExpectUbootTables(JobRig& job, const std::vector<u32> (&bad)[4]) {
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    std::vector<u8> t = job.DevicePage(d, 1023, 0);
    EXPECT_EQ(At(t, 512, 5), (std::vector<u8>{'B', 'b', 't', '0', 0x01}));
    std::vector<u8> m = job.DevicePage(d, 1022, 0);
    EXPECT_EQ(At(m, 512, 5), (std::vector<u8>{'1', 't', 'b', 'B', 0x01}));
    std::vector<u8> map(256, 0xFF);
    for (u32 b : bad[d]) map[b / 4] &= kClear[b % 4];
    EXPECT_EQ(At(t, 0, 256), map);
    EXPECT_EQ(At(m, 0, 256), map);
    ExpectUnwritten(job, d, 1023);
    ExpectUnwritten(job, d, 1022);
  }
}

TEST(ShortImageTables, UbootTablesWrittenPastAnEightBlockImage) {
  JobRig job;
  job.Set("Bad block handling type", 0xb8);
  job.Set("bad block detection", 1);
  SetQmpSlots(job, {{0, 99, 90}, {100, 1019, 800}});
  job.MakeImage(8, 0xb8);
  const std::vector<u32> bad[4] = {{}, {7}, {150, 151}, {1019}};
  ASSERT_NO_FATAL_FAILURE(UpProgramVerify(job, bad));
  ExpectUbootTables(job, bad);
  for (unsigned d = 0; d < 4; ++d) ExpectImageBlock(job, d, 6, 6);
  ASSERT_NO_FATAL_FAILURE(ReprogramJob(job, 1));
  const char* lines[] = {"Skt4 bad blocks= < 0>", "Skt3 bad blocks= < 1> 7,", "Skt2 bad blocks= < 2> 150, 151,",
                         "Skt1 bad blocks= < 1> 1019,"};
  for (const char* l : lines) EXPECT_TRUE(Logged(job, l)) << l;
  ExpectUbootTables(job, bad);
}

// i.MX25 tables: primary on logical D - 1, mirror on D - 2, each on the next
// good block below; the page pair-swapped on this 16-bit device.
void ExpectImx25Tables(JobRig& job, const std::vector<u32> (&bad)[4], const u32 (&primary)[4]) {
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    std::vector<u8> t = job.DevicePage(d, primary[d], 0);
    EXPECT_EQ(At(t, 512, 4), (std::vector<u8>{'b', 'B', '0', 't'}));
    std::vector<u8> m = job.DevicePage(d, primary[d] - 1, 0);
    EXPECT_EQ(At(m, 512, 4), (std::vector<u8>{'t', '1', 'B', 'b'}));
    std::vector<u8> map(256, 0xFF);
    for (u32 b : bad[d]) map[(b / 4) ^ 1] &= kClear[b % 4];
    EXPECT_EQ(At(t, 0, 256), map);
    EXPECT_EQ(At(m, 0, 256), map);
    ExpectUnwritten(job, d, primary[d]);
    ExpectUnwritten(job, d, primary[d] - 1);
  }
}

TEST(ShortImageTables, Imx25TablesWrittenPastAnEightBlockImage) {
  JobRig job;
  job.Set("Bad block handling type", 0xfc);
  SetQmpSlots(job, {{0, 999, 900}, {1016, 1023, 4}});
  job.MakeImage(8, 0xfc);
  const std::vector<u32> bad[4] = {{}, {5}, {1023}, {300}};
  const u32 primary[4] = {1023, 1023, 1022, 1023};
  ASSERT_NO_FATAL_FAILURE(UpProgramVerify(job, bad));
  ExpectImx25Tables(job, bad, primary);
  for (unsigned d = 0; d < 4; ++d) ExpectImageBlock(job, d, d == 1 ? 7 : 6, 6);
  ASSERT_NO_FATAL_FAILURE(ReprogramJob(job, 1));
  ExpectImx25Tables(job, bad, primary);
  for (unsigned d = 0; d < 4; ++d) ExpectImageBlock(job, d, d == 1 ? 7 : 6, 6);
}

}  // namespace
