// A whole job of the table-partition scheme on the simulated board: fresh devices
// scanned by factory marks, the table block programmed ahead beyond the image,
// then a second power-up that takes the bad blocks from the tables on flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BBMgr_MPF_MECC.h"
#include "JobCheck.h"
#include "JobRig.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes;
const u32 kImageBlocks = 100;

struct MeccJob : JobRig {
  MeccJob() {
    Set("Bad block handling type", 0xea);
    Set("bad block detection", 2);
    SetQmpSlots(*this, {{0, 99, 90}, {100, 1023, 4}});
    MakeImage(kImageBlocks, 0xea);
  }
};

TEST(MeccWholeJob, TableBlockWrittenAheadAndReadBackAtTheNextPowerUp) {
  MeccJob job;
  job.board.Dut(1).SetBadBlock(1023);
  job.board.Dut(2).SetBadBlock(10);
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  ASSERT_TRUE(job.host().raises.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());

  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const u32 table = d == 1 ? 1022 : 1023;  // below the bad last block on socket 1
    std::vector<u8> p = job.DevicePage(d, table, 0);
    ASSERT_EQ(p.size(), kPageBytes);
    // 16-bit device: signature and version pair-swapped.
    EXPECT_EQ(std::vector<u8>(p.begin() + 512, p.begin() + 519),
              (std::vector<u8>{0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xC8}));
    EXPECT_EQ(p[3], d == 2 ? 0xCF : 0xFF);    // block 10: byte 2, pair-swapped
    EXPECT_EQ(p[254], d == 1 ? 0x3F : 0xFF);  // block 1023: byte 255, pair-swapped
    // Image data went where the skip map put it.
    const u32 phys = d == 2 ? 11 : 10;
    const std::vector<u8> want(job.host().image.begin() + (size_t)10 * kBlockBytes,
                               job.host().image.begin() + (size_t)10 * kBlockBytes + kPageBytes);
    EXPECT_EQ(job.DevicePage(d, phys, 0), want);
  }
  EXPECT_NE(std::find(job.host().evt_log.begin(), job.host().evt_log.end(), "PreProgram (BB-table) Block # 1023 "),
            job.host().evt_log.end());

  // Next job: bad blocks only from the tables on flash.
  NextJob(job, 1);
  EXPECT_TRUE(job.host().fail_reports.empty());
  ASSERT_TRUE(job.host().raises.empty());
  const std::vector<std::string>& log = job.host().evt_log;
  for (const char* line : {"BB-Signature found in device: 4  block: 1023  index: 3",
                           "BB-Signature found in device: 3  block: 1022  index: 2",
                           "SKT:2, Blocks mapped 10 --> 11", "SKT:3, Blocks mapped 1023 --> 1022"})
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

}  // namespace
