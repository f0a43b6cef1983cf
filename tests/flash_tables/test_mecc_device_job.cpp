// Whole jobs of the table-partition scheme with an image that covers the device:
// the table partition's blocks around the moved table block and the bad blocks,
// and a device swapped between two power-ups of one job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobCheck.h"
#include "JobRig.h"
#include "RsCodes.h"

namespace {

struct FullMecc : JobRig {
  explicit FullMecc(u32 id = 0xea) {
    Set("Bad block handling type", id);
    Set("bad block detection", 2);
    Set("BBT Enabled", 0);
    SetQmpSlots(*this, {{0, 99, 90}, {100, 1023, 4}});
    MakeImage(1024, id);
  }
};

// The primary table page as it stands on a 16-bit device with the given bad blocks.
std::vector<u8> PrimaryPage(const std::vector<u32>& bad) {
  std::vector<u8> p(JobRig::kPageBytes, 0xFF);
  for (u32 b : bad) p[(b / 4) ^ 1] &= (u8)~(3u << (2 * (b % 4)));
  const u8 head[7] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xC8};
  std::copy(head, head + 7, p.begin() + 512);
  u8 code[9];
  ecc::BBMgr_GMPF_NFC_IMX25_BBT::ComputeNFC_ECC_IMX25(p.data(), code, 0);
  std::copy(code, code + 9, p.begin() + 519);
  ecc::BBMgr_GMPF_NFC_IMX25_BBT::ComputeNFC_ECC_IMX25(p.data(), code, 528);
  std::copy(code, code + 9, p.begin() + 528 + 519);
  return p;
}

const std::vector<u32> kBad[4] = {{}, {1022, 1023}, {5, 1021}, {50, 1020}};

TEST(MeccDeviceJob, TablePartitionBlocksStayOffBadAndTableBlocks) {
  FullMecc job;
  ASSERT_NO_FATAL_FAILURE(UpProgramVerify(job, kBad));

  // Logical 1023 (table) on the highest good block, 1022 .. 1020 on the good
  // blocks below it; partition 0 skips its bad blocks.
  const u32 table[4][4] = {{1023, 1022, 1021, 1020}, {1021, 1020, 1019, 1018},
                           {1023, 1022, 1020, 1019}, {1023, 1022, 1021, 1019}};
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(job.DevicePage(d, table[d][0], 0), PrimaryPage(kBad[d]));
    std::vector<u8> mirror = job.DevicePage(d, table[d][1], 0);
    EXPECT_EQ(std::vector<u8>(mirror.begin() + 512, mirror.begin() + 518),
              (std::vector<u8>{0x74, 0x31, 0x42, 0x62, 0xFF, 0x01}));  // "1tbB", pair-swapped
    for (u32 k = 0; k < 4; ++k) {
      ExpectImageBlock(job, d, table[d][k], 1023 - k);
      if (k >= 2) ExpectImagePage0(job, d, table[d][k], 1023 - k);
    }
    for (u32 b : kBad[d]) ExpectUnwritten(job, d, b);
    ExpectImageBlock(job, d, 4, 4);
    ExpectImageBlock(job, d, d == 2 ? 6 : 5, 5);
    ExpectImageBlock(job, d, d >= 2 ? 51 : 50, 50);
    ExpectImageBlock(job, d, d >= 2 ? 90 : 89, 89);
    if (d < 2) ExpectUnwritten(job, d, 90);
  }
  EXPECT_TRUE(Logged(job, "Mapped socket: 3  BB/PP-table blocks to: 1021 "));

  // Next job from the tables: the same placement, verify passes.
  NextJob(job, 1);
  EXPECT_TRUE(job.host().fail_reports.empty());
  ASSERT_TRUE(job.host().raises.empty());
  for (const char* line : {"SKT:3, Blocks mapped 1023 --> 1021", "SKT:3, Blocks mapped 1022 --> 1020",
                           "SKT:2, Blocks mapped 1021 --> 1020", "SKT:1, Blocks mapped 1020 --> 1019"})
    EXPECT_TRUE(Logged(job, line)) << line;
  ImagePageInfo w2 = job.Window();
  EXPECT_EQ(job.e->Verify(w2), OP_PASS);
}

// The same skeleton in the other table forms: placement and read-back.
TEST(MeccDeviceJob, SiblingFormsPlaceTheTablePartitionAlike) {
  const u32 table[4][4] = {{1023, 1022, 1021, 1020}, {1021, 1020, 1019, 1018},
                           {1023, 1022, 1020, 1019}, {1023, 1022, 1021, 1019}};
  for (u32 id : {0xdcu, 0x121u, 0x123u}) {
    SCOPED_TRACE(id);
    FullMecc job(id);
    job.Up(kBad);
    ASSERT_TRUE(job.host().fail_reports.empty());
    ImagePageInfo w = job.Window();
    ASSERT_EQ(job.e->Program(w), OP_PASS);
    ASSERT_EQ(job.e->Verify(w), OP_PASS);
    for (unsigned d = 0; d < 4; ++d) {
      for (u32 k = 0; k < 4; ++k) ExpectImageBlock(job, d, table[d][k], 1023 - k);
      for (u32 b : kBad[d]) ExpectUnwritten(job, d, b);
    }
    // 0x121 and 0x123 read no table back: their next job scans the marks again.
    NextJob(job, id == 0xdc ? 1 : 2);
    EXPECT_TRUE(job.host().fail_reports.empty());
    ImagePageInfo w2 = job.Window();
    EXPECT_EQ(job.e->Verify(w2), OP_PASS);
  }
}

TEST(MeccDeviceJob, FreshDeviceSwappedInAfterATablePowerUpFailsAsMixed) {
  for (u32 id : {0xeau, 0xdcu, 0xfcu}) {
    SCOPED_TRACE(id);
    FullMecc job(id);
    job.Up(kBad);
    ImagePageInfo w = job.Window();
    ASSERT_EQ(job.e->Program(w), OP_PASS);
    job.Down();
    job.Up();  // every socket shows its table
    ASSERT_TRUE(job.host().fail_reports.empty());

    // Socket index 2 gets a fresh device with its own factory bad block.
    job.board.Dut(2).EraseAll();
    job.board.Dut(2).SetBadBlock(7);
    job.host().evt_log.clear();
    job.e->PowerUp();
    EXPECT_TRUE(Logged(job, "Fresh and Reprogram devices are mixed 3"));
    std::vector<SimHost::FailReport> r = ReportsOf(job, 2);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].address, 0x4242u);
    EXPECT_EQ(r[0].value, 1u);
    for (unsigned d : {0u, 1u, 3u}) EXPECT_TRUE(ReportsOf(job, d).empty()) << d;
    ImagePageInfo w2 = job.Window();
    EXPECT_EQ(job.e->Program(w2), OP_PASS);
    ExpectUnwritten(job, 2, 7);
  }
}

}  // namespace
