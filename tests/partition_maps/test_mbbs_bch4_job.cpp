// Whole jobs of the BCH4 table scheme with an image that ends far below the
// table blocks: both copies are programmed ahead on every socket, and the next
// job takes the bad blocks from them ("bad block detection" 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flash_tables/JobCheck.h"
#include "JobRig.h"

namespace {

struct Bch4Job : JobRig {
  Bch4Job() {
    Set("Bad block handling type", 0xf9);
    Set("bad block detection", 2);
    const u32 slots[2][3] = {{0, 6, 6}, {6, 150, 200}};  // Start, Length, Size
    for (u32 j = 0; j < 2; ++j) {
      const std::string n = "ALG_MBBS: Partition " + std::to_string(j) + " ";
      Set(n + "Start", slots[j][0]);
      Set(n + "Length", slots[j][1]);
      Set(n + "Size", slots[j][2]);
    }
    MakeImage(160, 0xf9);
  }
};

// Table copies on the first two good blocks from 1023 down.
const std::vector<u32> kBad[4] = {{}, {1023}, {10, 1022}, {1, 1023, 1021}};
const u32 kCopies[4][2] = {{1023, 1022}, {1022, 1021}, {1023, 1021}, {1022, 1020}};

// Signature and version of a copy as it stands on this 16-bit device.
void ExpectCopy(JobRig& job, unsigned d, u32 block, const u8 sig[4], u8 version, const std::vector<u32>& bad) {
  const std::vector<u8> p = job.DevicePage(d, block, 0);
  EXPECT_EQ(std::vector<u8>(p.begin() + 2104, p.begin() + 2108), std::vector<u8>(sig, sig + 4)) << block;
  EXPECT_EQ(p[2109], version) << block;
  std::vector<u8> entries(256, 0xFF);
  for (u32 b : bad) entries[(b / 4) ^ 1] &= (u8)~(3u << (2 * (b % 4)));
  EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 256), entries) << block;
  ExpectUnwritten(job, d, block);
}

TEST(Bch4Job, ShortImageStillGetsBothTablesAndTheNextJobReadsThem) {
  const u8 primary[4] = {0x62, 0x42, 0x30, 0x74}, mirror[4] = {0x74, 0x31, 0x42, 0x62};
  Bch4Job job;
  ASSERT_NO_FATAL_FAILURE(UpProgramVerify(job, kBad));
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    ExpectCopy(job, d, kCopies[d][0], primary, 0xFF, kBad[d]);
    ExpectCopy(job, d, kCopies[d][1], mirror, 0xFF, kBad[d]);
    // Boot group 0..2 keeps its good blocks in place; slot 1 skips.
    ExpectImageBlock(job, d, 0, 0);
    ExpectImageBlock(job, d, 9, 9);
    ExpectImageBlock(job, d, d == 2 ? 11 : 10, 10);
    for (u32 b : kBad[d]) ExpectUnwritten(job, d, b);
  }

  // Re-programming job: the tables supply the bad blocks, written again as version 00.
  ASSERT_NO_FATAL_FAILURE(ReprogramJob(job, 1));
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    ExpectCopy(job, d, kCopies[d][0], primary, 0x00, kBad[d]);
    ExpectCopy(job, d, kCopies[d][1], mirror, 0x00, kBad[d]);
    for (u32 b : kBad[d]) ExpectUnwritten(job, d, b);
  }
}

}  // namespace
