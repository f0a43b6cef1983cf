// The board's damage record over whole jobs: what the schemes do to factory-bad
// blocks and what a second power-up finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DamageRecord.h"
#include "JobRig.h"

namespace {

class DamageJob : public JobRig {
 public:
  DamageJob(u32 scheme, u32 blocks) {
    Set("Bad block handling type", scheme);
    MakeImage(blocks, 0x51u + scheme);
  }
  void PowerDown() {
    e->PowerDown();
    Down();
  }
  // A new job on the same devices: every socket in it again, the engine powered up.
  void NextJob() {
    for (u32 s = 1; s <= 4; ++s) host().SocketStateSet(1, s);
    Up();
  }
};

const std::vector<u32> kBad[4] = {{5}, {}, {2, 7}, {0}};  // by DUT index

bool Listed(unsigned dut, u32 block) {
  return std::find(kBad[dut].begin(), kBad[dut].end(), block) != kBad[dut].end();
}

// "None" programs every block one to one, bad or not: the record shows exactly
// the factory-bad blocks written, each page of them. A good block whose mark
// word was written over is found by the next power-up scan.
TEST(DamageRecord, NoneProgramsBadBlocksAndTheNextScanSeesWrittenMarks) {
  DamageJob job(0x0, 8);
  job.Up(kBad);
  ASSERT_EQ(job.e->Erase(), OP_PASS);
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    std::vector<u32> programmed(8, 0);
    for (const SimDamage& r : job.board.Damage(d)) {
      ASSERT_TRUE(r.kind == SimDamage::BAD_BLOCK_PROGRAM_E || r.kind == SimDamage::BAD_BLOCK_ERASE_E) << r.Describe();
      ASSERT_TRUE(Listed(d, r.block)) << r.Describe();
      if (r.kind == SimDamage::BAD_BLOCK_PROGRAM_E && r.block < 8) ++programmed[r.block];
    }
    for (u32 b = 0; b < 8; ++b) EXPECT_EQ(programmed[b], Listed(d, b) ? 64u : 0u) << "block " << b;
  }

  // Between the jobs a good block's mark word is written over.
  job.PowerDown();
  const u16 zero = 0x0000;
  for (unsigned d = 0; d < 4; ++d) {
    job.board.Dut(d).ClearDamage();
    job.board.Dut(d).ProgramRaw(3, 0, 1024, &zero, 1);
  }
  job.NextJob();
  for (unsigned d = 0; d < 4; ++d) {
    ASSERT_EQ(job.board.Damage(d).size(), 1u) << d;
    EXPECT_EQ(job.board.Damage(d)[0].Describe(),
              "power-up scan: good block 3 reads its mark word as 0x0000 (page 0, column 1024)");
  }
}

// "Skip Bad Blocks" never touches a factory-bad block, and its image leaves every
// mark word good: nothing on any socket, in the job or at the next power-up.
TEST(DamageRecord, SkipLeavesNothingOnAnySocket) {
  DamageJob job(0x1, 8);
  job.Up(kBad);
  ASSERT_EQ(job.e->Erase(), OP_PASS);
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  job.PowerDown();
  job.NextJob();
  ImagePageInfo w2 = job.Window();
  ASSERT_EQ(job.e->Verify(w2), OP_PASS);
  const std::vector<std::string> none;
  EXPECT_EQ(DamageLines(job.board), none);
}

}  // namespace
