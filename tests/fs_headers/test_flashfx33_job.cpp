// FlashFX 3.3 with BCM5892 (0xd0) and FlashFX Tera (0x107) as whole jobs on this
// 16-bit device. Their header pages carry 0x0F in logical spare byte 1, which a
// 16-bit bus puts in the high byte of the mark word; the targets' own mark is
// logical spare byte 0 (Tera writes it 0xFF), so the job runs with "BB: mark
// mask" 0xFF00: the data-file check passes and the next power-up takes the
// header block as good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BadBlockMgr.h"
#include "Job11.h"

namespace {

using job11::Bytes;
using job11::Job;

struct Want {
  u32 header;                // physical block of the header
  u32 moved, to;             // a replaced image block
};

class FlashFX33Job : public ::testing::TestWithParam<u32> {
 protected:
  bool Tera() const { return GetParam() == 0x107; }

  void Configure(Job& job, bool mask) {
    job.Set("ECC store from", 32);
    if (mask) job.Set("BB: mark mask", 0xFF00);
  }
  // The header block lies past the image: it is programmed ahead of the windows.
  void ProgramAll(Job& job) {
    ImagePageInfo w[3] = {job.Window(0, 4, 0), job.Window(4, 1, 100), job.Window(5, 1, 200)};
    for (auto& x : w) ASSERT_EQ(job.e->Program(x), OP_PASS);
    for (auto& x : w) ASSERT_EQ(job.e->Verify(x), OP_PASS);
  }
};

const std::vector<u32> kBad[4] = {{}, {100}, {1023}, {200, 1022}};

TEST_P(FlashFX33Job, HeaderAndMarkWordAgreeOverTwoJobs) {
  Job job(GetParam(), 6);
  Configure(job, true);
  job.Up(kBad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ProgramAll(job);

  // 0xd0: header in the lower block (24 reserve blocks); Tera: in the upper (20).
  const Want want[2][4] = {{{1022, 0, 0}, {1022, 100, 1021}, {1021, 0, 0}, {1021, 200, 1020}},
                           {{1023, 0, 0}, {1023, 100, 1021}, {1022, 0, 0}, {1023, 200, 1020}}};
  const Want* w = want[Tera() ? 1 : 0];
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const Bytes page = job11::Natural(job.DevicePage(d, w[d].header, 0));
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 8), (Bytes{'d', 'B', 'B', 'M', '5', '.', '0', '0'}));
    const Bytes sig = {0x0F, 0x42, 0x64, 0xD9, 0x12};
    EXPECT_EQ(Bytes(page.begin() + 2049, page.begin() + 2054), sig);
    EXPECT_EQ(page[2048], 0xFF);
    if (Tera()) {
      EXPECT_EQ(page[2048 + 44], 0xC2);
      EXPECT_EQ(page[2048 + 45], 0xC2);
    }
    // The mark word as the bus carries it: 0x0F high, 0xFF low.
    EXPECT_EQ(job.board.Dut(d).PageData(w[d].header, 0)[1024], 0x0FFF);
    if (w[d].moved) {
      EXPECT_EQ(job.DevicePage(d, w[d].to, 3), job.ImagePage(w[d].moved == 100 ? 4 : 5, 3));
    }
  }

  // Second job on the same devices: only the factory bad blocks, the same layout.
  job.Down();
  job.host().ClearRecords();
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  BadBlockMgr* m = job.e->m_bb_mgr_p;
  for (unsigned d = 0; d < 4; ++d) {
    ASSERT_EQ(m->m_bb_listed[d], kBad[d].size()) << d;
    for (u32 i = 0; i < m->m_bb_listed[d]; ++i) EXPECT_EQ(m->m_bb_list[d][i].dwBlock, kBad[d][i]) << d;
  }
  ProgramAll(job);
}

// Without the mask the header page, programmed ahead of the first window, stops
// the job: the engine reads the target's 0x0F as a bad-block mark in the data file.
TEST_P(FlashFX33Job, DefaultMaskRefusesTheHeaderPage) {
  Job job(GetParam(), 4);
  Configure(job, false);
  job.Up(kBad);
  ImagePageInfo header = job.Window();
  std::string msg;
  EXPECT_EQ(Job::RaiseOf([&] { job.e->Program(header); }, &msg), (u32)EXC_CONFIG);
  EXPECT_NE(job.host().evt_log.end(),
            std::find_if(job.host().evt_log.begin(), job.host().evt_log.end(), [](const std::string& l) {
              return l.rfind("Datafile has invalid bad block mark", 0) == 0;
            }));
}

INSTANTIATE_TEST_SUITE_P(Schemes, FlashFX33Job, ::testing::Values(0xd0u, 0x107u),
                         [](const ::testing::TestParamInfo<u32>& i) { return i.param == 0xd0 ? "BCM5892" : "Tera"; });

}  // namespace
