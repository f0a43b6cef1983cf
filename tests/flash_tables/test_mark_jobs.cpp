// A whole job of the table-partition schemes with a further mark word ("Special
// BB Mark Valid" 1, "Bad Block Marker Offset" on word 7): a fresh device marked in spare
// word 0 alone, or with a block of all 0x00, has those blocks skipped; the next
// power-ups of the programmed devices, by marks and by the tables on flash, lose
// no good block.
#include <gtest/gtest.h>

#include <vector>

#include "JobCheck.h"
#include "JobRig.h"

// The i.MX25 table scheme (0xfc) counts its offset in bytes: 14 names word 7.
class MpfTableMarkJob : public ::testing::TestWithParam<u32> {};
INSTANTIATE_TEST_SUITE_P(Schemes, MpfTableMarkJob, ::testing::Values(0xeau, 0xfcu));

TEST_P(MpfTableMarkJob, FactoryMarkInWordZeroOnlyAndZeroBlocks) {
  const u32 id = GetParam();
  JobRig job;
  job.Set("Bad block handling type", id);
  job.Set("bad block detection", 2);
  SetQmpSlots(job, {{0, 99, 90}, {100, 1023, 4}});
  job.Set("Special BB Mark Valid", 1);
  job.Set("Bad Block Marker Offset", id == 0xfc ? 14 : 7);
  job.MakeImage(100, id * 16 + 7);
  UnmarkImageSpare(job);
  PlantWordZeroMarks(job);
  const std::vector<u32>(&bad)[4] = kWordZeroBad;

  UpProgramVerify(job, {{}, {}, {}, {}});
  for (u32 detection : {2u, 0u, 2u}) {
    SCOPED_TRACE(detection);
    for (unsigned d = 0; d < 4; ++d) {
      // Data block i of partition 0 on its (i + 1)-th good block.
      const std::vector<u32> goods = GoodBlocks(bad[d], 0, 99);
      for (u32 i = 0; i < 90; i += 7) ExpectImageBlock(job, d, goods[i], i);
      ExpectImageBlock(job, d, goods[89], 89);
    }
    ExpectWordZeroMarks(job);
    NextJob(job, detection);
    EXPECT_TRUE(job.host().fail_reports.empty());
    EXPECT_TRUE(job.host().raises.empty());
    ImagePageInfo w = job.Window();
    EXPECT_EQ(job.e->Verify(w), OP_PASS);
    // Every socket lists just its factory bad blocks.
    for (unsigned d = 0; d < 4; ++d) {
      std::vector<u32> listed;
      for (u32 i = 0; i < job.e->m_bb_mgr_p->m_bb_listed[d]; ++i) listed.push_back(job.e->m_bb_mgr_p->m_bb_list[d][i].dwBlock);
      EXPECT_EQ(listed, bad[d]) << d;
    }
  }
}
