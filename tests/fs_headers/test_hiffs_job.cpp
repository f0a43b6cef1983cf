// "MTK_MTD_MP" (HiFFS map sectors) as a whole job on the simulated board.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HiffsSector.h"
#include "Job11.h"

namespace {

using job11::Bytes;
using job11::Job;
const u32 kPageBytes = JobRig::kPageBytes;

// Page 0 of a map block: the 512-byte sector (22 reserved blocks from 1002), the
// rest 0xFF.
Bytes SectorPage(u32 seq, const std::map<u32, Bytes>& entries) {
  Bytes s = ExpectedSector(seq, 22, entries);
  s.resize(kPageBytes, 0xFF);
  return s;
}

// Reserved area 1002..1023 ("BB: max allowed" 20): the map blocks and the
// replacements, and no image block programmed into it beyond the map blocks.
TEST(HiFFSJob, ReservedAreaKeepsItsBlocks) {
  Job job(0xd6, 18);
  job.Set("BB: max allowed", 20);
  const std::vector<u32> bad[4] = {{}, {5}, {7, 1023}, {300, 1002}};
  job.Up(bad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  // Logical 0..9, two reserved-area blocks after the map blocks, and 298..301;
  // the map blocks 1002/1003 lie past the image and are programmed ahead of the windows.
  ImagePageInfo head = job.Window(0, 10, 0), top = job.Window(12, 2, 1004), mid = job.Window(14, 4, 298);
  for (ImagePageInfo* w : {&head, &top, &mid}) ASSERT_EQ(job.e->Program(*w), OP_PASS);
  for (ImagePageInfo* w : {&head, &top, &mid}) ASSERT_EQ(job.e->Verify(*w), OP_PASS);

  const Bytes kMap = {0xFC, 0xFF, 0xFF, 0x00}, kBad = {0xF9, 0xFF, 0xFF, 0x00};
  struct Want {
    u32 map1, map2;  // sequence 0 and 1
    std::map<u32, Bytes> entries;
    std::vector<std::pair<u32, u32>> moved;  // logical, physical
  } want[4] = {
      {1003, 1002, {{0, kMap}, {1, kMap}}, {}},
      {1003, 1002, {{0, kMap}, {1, kMap}, {21, {5, 0, 0, 0}}}, {{5, 1023}}},
      {1003, 1002, {{0, kMap}, {1, kMap}, {21, kBad}, {20, {7, 0, 0, 0}}}, {{7, 1022}}},
      {1004, 1003, {{0, kBad}, {1, kMap}, {2, kMap}, {21, {0x2C, 1, 0, 0}}}, {{300, 1023}}},
  };
  const Bytes erased(kPageBytes, 0xFF);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    auto phys = [&](u32 l) {
      for (auto& m : want[d].moved)
        if (m.first == l) return m.second;
      return l;
    };
    for (u32 l = 0; l < 10; ++l) EXPECT_EQ(job.DevicePage(d, phys(l), 2), job.ImagePage(l, 2)) << l;
    for (u32 l = 298; l < 302; ++l) EXPECT_EQ(job.DevicePage(d, phys(l), 2), job.ImagePage(l - 284, 2)) << l;
    EXPECT_EQ(job.DevicePage(d, want[d].map1, 0), SectorPage(0, want[d].entries));
    EXPECT_EQ(job.DevicePage(d, want[d].map2, 0), SectorPage(1, want[d].entries));
    // Pages 1.. of the map blocks: no image data for them.
    EXPECT_EQ(job.DevicePage(d, want[d].map1, 1), erased);
    EXPECT_EQ(job.DevicePage(d, want[d].map2, 1), erased);
    // Logical 1004 and 1005 are not programmed; reserved blocks keep their contents.
    for (u32 b : {1005u, 1021u})
      for (u32 p : {0u, 1u}) EXPECT_EQ(job.DevicePage(d, b, p), erased) << b;
    if (d != 3) {
      EXPECT_EQ(job.DevicePage(d, 1004, 1), erased);
    }
  }
  EXPECT_EQ(job.DevicePage(0, 1023, 1), erased);
}

// An image that reaches past the map blocks into the reserved area is refused.
TEST(HiFFSJob, ImageIntoTheReservedAreaRefused) {
  for (u32 blocks : {1004u, 1005u}) {
    Job job(0xd6, 1);
    job.Set("BB: max allowed", 20);
    job.host().params[18] = std::to_string((u64)blocks * JobRig::kBlockBytes);
    std::string msg;
    const u32 code = Job::RaiseOf([&] { job.Up(); }, &msg);
    EXPECT_EQ(code, blocks == 1004 ? 0u : (u32)EXC_DATA_SIZE) << blocks << " " << msg;
  }
}

}  // namespace
