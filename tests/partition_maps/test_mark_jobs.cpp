// Whole jobs of the QMP pattern with a further mark word ("Special BB Mark
// Valid" 1, "Bad Block Marker Offset" 7): a fresh device marked in spare word 0
// alone, or with a block of all 0x00, has those blocks skipped; a second job
// erases, programs and verifies the same devices and loses no good block.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../flash_tables/JobCheck.h"
#include "JobRig.h"

TEST(QmpMarkJob, FactoryMarkInWordZeroOnlyAndZeroBlocks) {
  // MarvellMPF (0x11b) reads the same slots as "MMP" settings and no mark
  // settings; its second mark word (45) lies past this device's spare area.
  for (u32 id : {0x1au, 0xbeu, 0xddu, 0xd9u, 0x11bu}) {
    SCOPED_TRACE(id);
    JobRig job;
    job.Set("Bad block handling type", id);
    SetQmpSlots(job, {{0, 9, 6}, {12, 23, 8}});
    if (id == 0x11b) {
      const std::map<std::string, u32> qmp = job.host().sf_values;
      for (const auto& kv : qmp)
        if (kv.first.rfind("QMP Partition ", 0) == 0) job.Set("MMP" + kv.first.substr(3), kv.second);
    }
    job.Set("Special BB Mark Valid", 1);
    job.Set("Bad Block Marker Offset", 7);
    job.MakeImage(24, 0x700 + id);
    UnmarkImageSpare(job);
    PlantWordZeroMarks(job);
    const std::vector<u32>(&bad)[4] = kWordZeroBad;

    UpProgramVerify(job, {{}, {}, {}, {}});
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      if (pass) ReprogramJob(job, 0);
      for (unsigned d = 0; d < 4; ++d) {
        const std::vector<u32> p1 = GoodBlocks(bad[d], 0, 9), p2 = GoodBlocks(bad[d], 12, 23);
        for (u32 i = 0; i < 6; ++i) ExpectImageBlock(job, d, p1[i], i);
        for (u32 i = 0; i < 8; ++i) ExpectImageBlock(job, d, p2[i], 12 + i);
      }
      ExpectWordZeroMarks(job);
    }
  }
}
