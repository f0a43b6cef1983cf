// A whole job of the MTK NAND FDM 4.5 scheme (Version 2 spares, which leave the
// bad-block mark word of this 16-bit device alone) on the simulated board: the
// engine from the module's start-up code, factory bad blocks on four devices,
// program and verify, and the bytes each device holds afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hamming.h"
#include "HostException.h"
#include "JobRig.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes, kMain = 2048;
// Boot 0..2, list 3, mapped code 4 (+1), file system from 8: four data blocks,
// pattern block 12, logical table 13.
const u32 kImageBlocks = 14;

class MtkJob : public JobRig {
 public:
  MtkJob() {
    Set("Bad block handling type", 0x9d);
    Set("Version", 2);
    Set("Feature set", 1);
    const u32 parts[4][4] = {{0, 3, 1, 0}, {3, 1, 1, 0}, {4, 1, 1, 1}, {8, 256, 0, 4}};
    for (u32 n = 0; n < 16; ++n) {
      const std::string pre = "MTK Partition " + std::to_string(n + 1) + " ";
      Set(pre + "Start", n < 4 ? parts[n][0] : 0xFFFFFFFFu);
      Set(pre + "Size", n < 4 ? parts[n][1] : 0);
      Set(pre + "CodeFlag", n < 4 ? parts[n][2] : 1);
      Set(pre + "MRFlag", n < 4 && n < 3 ? parts[n][3] : 0);
      Set(pre + "Max blocks", n == 3 ? parts[n][3] : 0);
    }
    MakeImage(kImageBlocks, 0x63636363u);
    std::vector<u8>& img = host().image;
    for (u32 i = 0; i < 4; ++i) be32_put(&img[(size_t)13 * kBlockBytes + 4 * i], i);
  }
};

// The Version 2 spare of this device (1024-word pages take the one-sector
// form): the ECC2 codes of main bytes 0-255 and 256-511 at spare 8-13, and on a
// file-system page the code of spare 0-7 at 14-15.
std::vector<u8> Ver2Spare(std::vector<u8> p, bool fs) {
  for (u32 h = 0; h < 2; ++h) {
    u8 e[3] = {0xFF, 0xFF, 0xFF};
    ecc::BBMgr_MTK_FDM45::make_ecc_256_ECC2(e, p.data() + 256 * h);
    std::copy_n(e, 3, p.begin() + kMain + 8 + 3 * h);
  }
  if (fs) {
    u8 e[2] = {0xFF, 0xFF};
    ecc::BBMgr_MTK_FDM45::make_ecc_8_ECC2(e, p.data() + kMain);
    std::copy_n(e, 2, p.begin() + kMain + 14);
  }
  return p;
}

TEST(MtkFdm45Job, FourSocketsOnTheBoard) {
  MtkJob job;
  job.board.Dut(1).SetBadBlock(2);
  job.board.Dut(1).SetBadBlock(9);
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  ASSERT_TRUE(job.host().raises.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());

  // Device 1: blocks from 2 up one place; region 0 led by pattern block 8, data from 10.
  struct Block {
    u32 logical, phys[2];
  } blocks[] = {{1, {1, 1}}, {2, {2, 3}}, {4, {4, 5}}, {9, {10, 11}}, {11, {12, 13}}};
  for (const Block& b : blocks)
    for (unsigned d = 0; d < 2; ++d)
      for (u32 p : {1u, 62u}) EXPECT_EQ(job.DevicePage(d, b.phys[d], p), job.ImagePage(b.logical, p)) << d << ":" << b.logical;

  // Boot page: the physical blocks of logical blocks 1 and 2 in every 64-byte group.
  std::vector<u8> boot = job.ImagePage(0, 0);
  for (u32 g = 0; g < 8; ++g)
    for (u32 k = 0; k < 6; ++k) {
      boot[64 * g + 50 + 2 * k] = k == 0 ? 1 : k == 1 ? 3 : 0;
      boot[64 * g + 51 + 2 * k] = 0;
    }
  EXPECT_EQ(job.DevicePage(1, 0, 0), Ver2Spare(boot, false));

  // Partition list page (last page of block 3, on device 1's block 4).
  std::vector<u8> list = job.ImagePage(3, 63);
  const u32 starts[3] = {4, 5, 0};
  for (u32 k = 1; k <= 10; ++k) le32_put(&list[16 * (k - 1) + 8], k < 3 ? starts[k - 1] : 0);
  std::copy_n("ENFB", 4, list.begin() + 16 + 12);
  le32_put(&list[160], 2);
  EXPECT_EQ(job.DevicePage(1, 4, 63), Ver2Spare(list, false));

  // Mapping table of partition 3 (block 4): where logical block 5 lies.
  std::vector<u8> table = job.ImagePage(4, 0);
  table[0] = 6;
  table[1] = table[2] = table[3] = 0;
  EXPECT_EQ(job.DevicePage(1, 5, 0), Ver2Spare(table, false));

  // Pattern page on device 1's block 8: one bad block in the region.
  std::vector<u8> pat = job.ImagePage(12, 0);
  for (u32 at : {64u, 320u}) le32_put(&pat[at], 13);
  EXPECT_EQ(job.DevicePage(1, 8, 0), Ver2Spare(pat, true));
  EXPECT_EQ(job.DevicePage(0, 8, 0)[64], 12);

  // From the end of the last code partition (4 + 1) to the file system, and
  // the logical table, nothing is programmed.
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(job.board.Dut(d).IsBlockErased(d == 1 ? 6 : 5)) << d;
    EXPECT_TRUE(job.board.Dut(d).IsBlockErased(d == 1 ? 7 : 6)) << d;
    EXPECT_TRUE(job.board.Dut(d).IsBlockErased(d == 1 ? 15 : 13)) << d;
  }
}

}  // namespace
