// A whole job of the three-partition scheme on the simulated board: the engine made
// by the module's start-up code, factory bad blocks on four devices, program and
// verify of an image window, and the bytes each device holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "HostException.h"
#include "JobRig.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes;
const u32 kImageBlocks = 24;

class PalmJob : public JobRig {
 public:
  explicit PalmJob(SimBoard::Variant v) : JobRig(v) {
    Set("Bad block handling type", 0x5d);
    // Boot code 0..7 (reserve 6, 7), tokens 8..15 (reserve 14, 15), OS image from 16.
    Set("PMP: BootCode Parition MaxBB", 2);
    Set("PMP: Tokens Parition MaxBB", 2);
    Set("PMP: Tokens Parition Physical Block starts", 8);
    Set("PMP: OS Image Parition Physical Block starts", 16);
    MakeImage(kImageBlocks, 0x5d5d5d5du);
  }

  // Every page of a physical block, main and spare words, equals the image's logical block.
  bool BlockHolds(unsigned d, u32 phys, u32 logical) {
    for (u32 p = 0; p < kPages; ++p) {
      const std::vector<u16> w = board.Dut(d).PageData(phys, p);
      const u8* img = host().image.data() + ((size_t)logical * kPages + p) * kPageBytes;
      if (w.size() * 2 != kPageBytes) return false;
      for (size_t i = 0; i < w.size(); ++i)
        if (w[i] != be16_get(img + 2 * i)) return false;
    }
    return true;
  }
};

struct Dut {
  std::vector<u32> bad;
  std::vector<u32> phys;  // physical block of logical blocks 0..23; 0 for the reserves
};

// Logical blocks 6, 7, 14 and 15 are reserves: deselected, never programmed.
const std::set<u32> kReserves = {6, 7, 14, 15};

struct JobPath {
  const char* name;
  SimBoard::Variant variant;
};
void PrintTo(const JobPath& p, std::ostream* os) { *os << p.name; }

class PalmWholeJob : public ::testing::TestWithParam<JobPath> {};

TEST_P(PalmWholeJob, EachPartitionSkipsItsOwnBadBlocksOnFourSockets) {
  const Dut duts[4] = {
      // A bad block in the boot code moves the rest of it into its reserve.
      {{2}, {0, 1, 3, 4, 5, 6, 0, 0, 8, 9, 10, 11, 12, 13, 0, 0, 16, 17, 18, 19, 20, 21, 22, 23}},
      // The tokens partition's first and last data blocks bad: its reserve is full.
      {{8, 13}, {0, 1, 2, 3, 4, 5, 0, 0, 9, 10, 11, 12, 14, 15, 0, 0, 16, 17, 18, 19, 20, 21, 22, 23}},
      // The OS image partition's first block bad.
      {{16, 20}, {0, 1, 2, 3, 4, 5, 0, 0, 8, 9, 10, 11, 12, 13, 0, 0, 17, 18, 19, 21, 22, 23, 24, 25}},
      // The boot reserve bad as well, and the device's last block.
      {{6, 7, 1023}, {0, 1, 2, 3, 4, 5, 0, 0, 8, 9, 10, 11, 12, 13, 0, 0, 16, 17, 18, 19, 20, 21, 22, 23}},
  };
  PalmJob job(GetParam().variant);
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : duts[d].bad) job.board.Dut(d).SetBadBlock(b);
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  ASSERT_TRUE(job.host().raises.empty());
  EXPECT_EQ(job.host().EnabledDutMask(), 0xF);

  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    std::set<u32> used;
    for (u32 l = 0; l < kImageBlocks; ++l) {
      if (kReserves.count(l)) continue;
      const u32 p = duts[d].phys[l];
      used.insert(p);
      EXPECT_TRUE(job.BlockHolds(d, p, l)) << "logical " << l << " physical " << p;
    }
    // Nothing else was written: the reserves' image data is nowhere, bad blocks keep their marks.
    EXPECT_EQ(job.board.Dut(d).Stats().page_programs, (u64)(kImageBlocks - kReserves.size()) * kPages);
    for (u32 b = 0; b < 32; ++b) {
      if (used.count(b)) continue;
      const bool bad = std::find(duts[d].bad.begin(), duts[d].bad.end(), b) != duts[d].bad.end();
      if (bad) {
        EXPECT_EQ(job.board.Dut(d).ReadWord(b, 0, 1024), 0x0000) << "block " << b;
      } else {
        EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << "block " << b;
      }
    }
  }
  EXPECT_TRUE(job.host().fail_reports.empty());

  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());
  EXPECT_EQ(job.host().EnabledDutMask(), 0xF);
}

// A socket with more bad blocks in a partition than its reserve is failed at power-up
// and takes no part in the job; the others are programmed.
TEST_P(PalmWholeJob, ASocketBeyondItsReserveIsLeftOut) {
  PalmJob job(GetParam().variant);
  for (u32 b : {9u, 10u, 11u}) job.board.Dut(1).SetBadBlock(b);
  job.Up();
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  const SimHost::FailReport& r = job.host().fail_reports[0];
  EXPECT_EQ(r.op, AlgorithmTypes::READ);
  EXPECT_EQ(r.mask, 0x2u);
  EXPECT_EQ(r.address, 0u);
  EXPECT_EQ(r.value, 1u);
  const auto& log = job.host().evt_log;
  EXPECT_NE(std::find(log.begin(), log.end(), "There are too many bad blocks#3 in tokens partition on DUT1 \n"),
            log.end());
  EXPECT_EQ(job.host().EnabledDutMask(), 0xD);

  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_EQ(job.board.Dut(1).Stats().page_programs, 0u);
  for (unsigned d : {0u, 2u, 3u}) {
    for (u32 l = 0; l < kImageBlocks; ++l) {
      if (!kReserves.count(l)) {
        EXPECT_TRUE(job.BlockHolds(d, l, l)) << d << ":" << l;
      }
    }
  }
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, PalmWholeJob,
                         ::testing::Values(JobPath{"Standard", SimBoard::kStandard},
                                           JobPath{"StateMachine", SimBoard::kAccelF116}),
                         [](const ::testing::TestParamInfo<JobPath>& i) { return std::string(i.param.name); });

}  // namespace
