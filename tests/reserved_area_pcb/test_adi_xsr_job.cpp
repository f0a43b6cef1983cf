// "XSR with ADI solution" (0xac) as a whole job on the simulated board: every
// generated page of the RBA carries in its spare pieces the XSR code of the
// sector it stands for, in natural byte order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobRig.h"
#include "../fs_headers/XsrCode.h"

namespace {

typedef std::vector<u8> Bytes;
const Bytes kHead = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};

Bytes Natural(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

TEST(AdiXsrJob, SpareCodesOfTheGeneratedPages) {
  JobRig job;
  job.Set("Bad block handling type", 0xac);
  job.Set("RBA area: Start block", 1000);
  job.Set("RBA area: Number of blocks", 24);
  job.Set("Unlocked area: Start block", 500);
  job.Set("BootCode SizeBlock", 3);
  job.Set("Partition Table Format start size", 0);
  job.Set("Partition 1 ID", 1);
  job.Set("Partition 1 Attribute", 0);
  job.Set("Partition 1 Start", 0);
  job.Set("Partition 1 Length", 1000);
  job.MakeImage(16, 0xACACAC);
  const std::vector<u32> bad[4] = {{}, {5, 600}, {2, 1001}, {100, 1023}};
  job.Up(bad);
  // The partition list ends at the first entry not set, without a raise.
  ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo head = job.Window(0, 10, 0), special = job.Window(10, 6, 1000);
  for (ImagePageInfo* w : {&head, &special}) ASSERT_EQ(job.e->Program(*w), OP_PASS);
  for (ImagePageInfo* w : {&head, &special}) ASSERT_EQ(job.e->Verify(*w), OP_PASS);

  // Spare pieces 0-1 stand for main sector 0, pieces 2-3 for sector 2.
  u32 checked = 0, odd = 0;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b = 1000; b < 1024; ++b)
      for (u32 p = 0; p < 2; ++p) {
        const Bytes page = Natural(job.DevicePage(d, b, p));
        for (u32 j = 0; j < 4; ++j) {
          const u8* piece = &page[2048 + 16 * j];
          if (!std::equal(kHead.begin(), kHead.end(), piece)) continue;
          const u8* sector = &page[512 * (j & 2)];
          const std::array<u8, 3> code = xsrcode::Code(sector, false);
          EXPECT_EQ(Bytes(piece + 8, piece + 11), Bytes(code.begin(), code.end()))
              << "device " << d << " block " << b << " page " << p << " piece " << j;
          EXPECT_EQ(Bytes(piece + 11, piece + 16), Bytes(5, 0xFF));
          ++checked;
          odd += xsrcode::OddParity(sector);
        }
      }
  // UPCB#1 and LPCB, pages 0 and 1, two or four pieces each, on four devices.
  EXPECT_GE(checked, 4u * 2 * 2 * 3);
  EXPECT_GT(odd, 0u);
}

}  // namespace
