// Visteon UBI partitions in whole jobs: a block the scheme leaves unplaced on a
// socket (the last partition has no reserve and its last block is bad there) is
// left alone on that socket by every operation, on every FPGA variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JobRig.h"

namespace {

const SimBoard::Variant kVariants[] = {SimBoard::kStandard, SimBoard::kAccelF111, SimBoard::kAccelF116,
                                       SimBoard::kQuillF117, SimBoard::kQuillF112};

void Settings(JobRig& job) {
  job.Set("Bad block handling type", 0x114);
  job.Set("MTD1 Start block", 900);
  const u32 parts[2][3] = {{0, 9, 8}, {900, 1023, 124}};
  for (u32 j = 0; j < 256; ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    job.Set(n + "Start", j < 2 ? parts[j][0] : 0xFFFFFFFFu);
    job.Set(n + "End", j < 2 ? parts[j][1] : 0xFFFFFFFFu);
    job.Set(n + "Length", j < 2 ? parts[j][2] : 0xFFFFFFFFu);
  }
}

// The fast pipeline refuses a scheme's per-socket pages (552), so the host
// hands this scheme's windows as not eligible for it on every FPGA.
ImagePageInfo HostWindow(JobRig& job, SimBoard::Variant) { return job.Window(); }

// Block 1023 is factory-bad on socket 2 (device index 1): logical 1023 has no
// place there. The job passes on every socket, the block keeps its mark and is
// never addressed; the other sockets hold logical 1023 on block 1023.
TEST(VisteonJob, UnplacedBlockIsLeftAloneOnItsSocket) {
  for (SimBoard::Variant v : kVariants) {
    SCOPED_TRACE(v.version);
    JobRig job(v);
    Settings(job);
    job.MakeImage(1024, 0x114);  // blocks 8 to 899 have no place and stay erased
    std::fill(job.host().image.begin() + 8 * JobRig::kBlockBytes, job.host().image.begin() + 900 * JobRig::kBlockBytes,
              (u8)0xFF);
    job.host().params[18] = std::to_string(job.host().image.size());
    job.board.Dut(1).SetBadBlock(1023);
    const std::vector<u16> mark_page = job.board.Dut(1).PageData(1023, 0);
    job.Up();
    EXPECT_EQ(job.e->Erase(), OP_PASS);
    EXPECT_EQ(job.e->BlankCheck(), OP_PASS);
    ImagePageInfo w = HostWindow(job, v);
    job.host().current_op[0] = 3;
    EXPECT_EQ(job.e->Program(w), OP_PASS);
    job.host().current_op[0] = 5;
    EXPECT_EQ(job.e->Verify(w), OP_PASS);
    job.host().current_op[0] = 0;
    EXPECT_TRUE(job.host().fail_reports.empty());
    for (unsigned s = 1; s <= 4; ++s) EXPECT_EQ(job.host().SocketState(s), 1u) << s;
    EXPECT_EQ(job.board.Dut(1).PageData(1023, 0), mark_page);
    EXPECT_TRUE(job.board.Dut(1).Damage().empty());
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : {0u, 7u, 900u, 1022u, 1023u})
        for (u32 p : {0u, 63u}) {
          if (d == 1 && b == 1023) continue;
          EXPECT_EQ(job.DevicePage(d, b, p), job.ImagePage(b, p)) << d << ":" << b << "/" << p;
        }
    // Socket 2's read leaves block 1023's place in the host's memory alone.
    std::vector<u8> back(job.host().image.size(), 0x3C);
    ImagePageInfo r = job.Window();
    r.beg_data_p = back.data();
    r.end_data_p = back.data() + back.size() - 1;
    SimFpga& f = job.board.Fpga();
    const u32 reg5 = f.Peek(simmap::Reg(5), 2);
    f.Poke(simmap::Reg(5), reg5 | 0x200u, 2);
    f.Poke(simmap::Reg(6), (f.Peek(simmap::Reg(6), 2) & ~0x300u) | (1u << 8), 2);  // device index 1
    job.host().current_op[0] = 13;
    EXPECT_EQ(job.e->Read(r), OP_PASS);
    f.Poke(simmap::Reg(5), reg5, 2);
    job.host().current_op[0] = 0;
    auto bytes_of = [](const std::vector<u8>& v, u32 first, u32 end) {
      return std::vector<u8>(v.begin() + (long)first * JobRig::kBlockBytes, v.begin() + (long)end * JobRig::kBlockBytes);
    };
    EXPECT_TRUE(bytes_of(back, 0, 8) == bytes_of(job.host().image, 0, 8));
    EXPECT_TRUE(bytes_of(back, 900, 1023) == bytes_of(job.host().image, 900, 1023));
    const std::vector<u8> untouched = bytes_of(back, 1023, 1024);
    const size_t first_touched = (size_t)(std::find_if(untouched.begin(), untouched.end(), [](u8 x) { return x != 0x3C; }) - untouched.begin());
    EXPECT_EQ(first_touched, untouched.size());
    job.Down();

    // A second job on the same devices: the scan finds the mark again and the
    // verify of the first job's data passes.
    job.Up();
    ImagePageInfo w2 = HostWindow(job, v);
    job.host().current_op[0] = 5;
    EXPECT_EQ(job.e->Verify(w2), OP_PASS);
    job.host().current_op[0] = 0;
    EXPECT_TRUE(job.host().fail_reports.empty());
    EXPECT_EQ(job.board.Dut(1).PageData(1023, 0), mark_page);
  }
}

}  // namespace
