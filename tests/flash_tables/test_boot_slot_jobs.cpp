// Whole jobs of the two schemes whose first partitions keep bad blocks in place
// below a boot limit (DaVinci kernel block, i.MX28 firmware block), with an
// image that covers the device: no bad block gets data, no block two.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JobCheck.h"
#include "JobRig.h"

namespace {

struct Slot {
  u32 start, end, length;
};

// Physical block of each data block of a slot: in place below `keep`, from
// there on the next unlisted block.
std::vector<u32> Placement(const Slot& p, u32 keep, const std::vector<u32>& bad) {
  std::vector<u32> r;
  u32 next = std::max(p.start, keep);
  for (u32 k = p.start; k < p.start + p.length; ++k) {
    if (k < keep) {
      r.push_back(k);
      continue;
    }
    while (std::find(bad.begin(), bad.end(), next) != bad.end()) ++next;
    r.push_back(next++);
  }
  return r;
}

// Programs and verifies the device-wide image, checks every slot's data blocks,
// that bad blocks and the blocks behind each slot's data stay unwritten, then
// verifies again in a second job.
void RunJob(JobRig& job, const std::vector<Slot>& slots, u32 keep, const std::vector<u32> (&bad)[4]) {
  std::vector<std::vector<u32>> parts;
  for (const Slot& p : slots) parts.push_back({p.start, p.end, p.length});
  SetQmpSlots(job, parts);
  ASSERT_NO_FATAL_FAILURE(UpProgramVerify(job, bad));
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    std::vector<bool> used(1024, false);
    for (const Slot& p : slots) {
      const std::vector<u32> at = Placement(p, keep, bad[d]);
      for (u32 i = 0; i < p.length; ++i) {
        const bool bad_in_place = std::find(bad[d].begin(), bad[d].end(), at[i]) != bad[d].end();
        if (!bad_in_place) ExpectImageBlock(job, d, at[i], p.start + i);
        used[at[i]] = !bad_in_place;
      }
    }
    for (u32 b = 0; b < 1024; ++b)
      if (!used[b]) ExpectUnwritten(job, d, b);
  }
  NextJob(job, 0);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w2 = job.Window();
  EXPECT_EQ(job.e->Verify(w2), OP_PASS);
}

TEST(BootSlotJob, DaVinciPassesBadBlocksFromTheKernelBlockOn) {
  JobRig job;
  job.Set("Bad block handling type", 0x11c);
  job.MakeImage(1024, 0x11c);
  // The boot image signature of block 1.
  job.host().image[(size_t)1 * JobRig::kBlockBytes + 1] = 0xED;
  job.host().image[(size_t)1 * JobRig::kBlockBytes + 2] = 0xAC;
  job.host().image[(size_t)1 * JobRig::kBlockBytes + 3] = 0xA1;
  // Kernel block 50 (preset); bad 5 and 45 stay in place, 60 and 150 are passed over.
  const std::vector<u32> bad[4] = {{}, {5}, {60}, {45, 150}};
  RunJob(job, {{0, 39, 30}, {40, 99, 50}, {100, 1023, 800}}, 50, bad);
}

TEST(BootSlotJob, Imx28PassesBadBlocksFromTheFirmwareOnAndKeepsReservesOut) {
  JobRig job;
  job.Set("Bad block handling type", 0x119);
  job.MakeImage(1024, 0x119);
  // Firmware from block 8 (preset), no DBBT: slot 0 is the boot area.
  const std::vector<u32> bad[4] = {{}, {5, 500}, {12, 30}, {7, 1023}};
  RunJob(job, {{0, 19, 16}, {20, 99, 70}, {100, 1023, 900}}, 8, bad);
}

}  // namespace
