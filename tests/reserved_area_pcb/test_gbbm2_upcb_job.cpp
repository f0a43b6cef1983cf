// "Samsung GBBM2_UPCB" with "LPCB location in image file" 1 in a whole job: the
// LPCB page comes from the last block of a whole-device image, past the blocks
// the scheme programs; data anywhere else past them is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostRaise.h"
#include "JobRig.h"
#include "ShortJob.h"

namespace {

typedef std::vector<u8> Bytes;
const u32 kPageBytes = JobRig::kPageBytes, kBlockBytes = JobRig::kBlockBytes;

Bytes Swapped(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// N = 1024, R = 1000, C = 24, U = 2: 998 image blocks and three special blocks
// (logical 998 to 1000) are programmed; the image covers the whole device.
void WholeDeviceJob(JobRig& job, bool stray) {
  SimBoardHost& h = job.host();
  Gbbm2Layout(job, 0x1c);
  job.Set("LPCB location in image file", 1);
  job.MakeImage(1024, 0x1c1c);
  Bytes& img = h.image;
  // Past logical 1000 only block 1023's page 0 holds data (and page 1 when stray).
  std::fill(img.begin() + 1001ll * kBlockBytes, img.end(), (u8)0xFF);
  Bytes lpcb(img.begin() + 1001ll * kBlockBytes, img.begin() + 1001ll * kBlockBytes + kPageBytes);
  for (u32 i = 0; i < kPageBytes; ++i) lpcb[i] = (u8)(i * 7 + 3);
  std::copy(lpcb.begin(), lpcb.end(), img.begin() + 1023ll * kBlockBytes);
  if (stray) img[1023ull * kBlockBytes + kPageBytes + 9] = 0x00;
  h.params[18] = std::to_string(img.size());
}

TEST(Gbbm2UpcbJob, LpcbPageFromTheLastBlockOfAWholeDeviceImage) {
  JobRig job;
  WholeDeviceJob(job, false);
  job.Up();
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_EQ(job.e->m_bb_mgr_p->NumBlocksProgGet(), 1001u);
  ImagePageInfo w = job.Window();
  job.host().current_op[0] = 3;
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  job.host().current_op[0] = 5;
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());
  // LPCB page 0 on block 1023 of each device: the PCB over sectors 0 and 1 and
  // pieces 0 and 1, the image page of block 1023 elsewhere.
  const Bytes img = job.ImagePage(1023, 0);
  Bytes pcb(512, 0xFF);
  const char sig[] = "LOCKPCHD";
  std::copy(sig, sig + 8, pcb.begin());
  pcb[8] = 1, pcb[9] = 0, pcb[10] = 0xFF, pcb[11] = 0x03;
  std::fill(pcb.begin() + 12, pcb.begin() + 20, 0);
  const Bytes l = Swapped(pcb);
  const Bytes s = Swapped({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Bytes want;
  for (const Bytes& part : {l, l, Bytes(img.begin() + 1024, img.begin() + 2048), s, s, Bytes(img.begin() + 2080, img.end())})
    want.insert(want.end(), part.begin(), part.end());
  for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(job.DevicePage(d, 1023, 0), want) << d;
}

TEST(Gbbm2UpcbJob, DataPastTheLpcbPageIsRefused) {
  JobRig job;
  WholeDeviceJob(job, true);
  job.Up();
  ImagePageInfo w = job.Window();
  job.host().current_op[0] = 3;
  const SimHost::Raise r = RaiseOf(job.host(), [&] { job.e->Program(w); });
  EXPECT_EQ(r.code, (u32)EXC_DATA_SIZE);
  // 1023 blocks and 2 pages provided, 1001 blocks max.
  EXPECT_EQ(r.message, "User data image size exceeds maximum available size (" +
                           std::to_string(1023ull * kBlockBytes + 2 * kPageBytes) + " bytes provided, " +
                           std::to_string(1001ull * kBlockBytes) + " bytes max)");
  for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(job.board.Dut(d).Stats().page_programs, 0u);
}

}  // namespace
