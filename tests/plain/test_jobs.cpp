// Whole jobs on the simulated board: the engine made by the module's start-up
// code, factory bad blocks on four devices, program and verify of the image, and
// the structures read back from each device.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Hamming.h"
#include "HostException.h"
#include "JobRig.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"
#include "StructKit.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes;

class Job : public JobRig {
 public:
  Job(SimBoard::Variant v, u32 scheme, u32 blocks) : JobRig(v) {
    Set("Bad block handling type", scheme);
    MakeImage(blocks, scheme * 0x9E3779B9u);
  }

  bool Posted(const std::string& line) {
    return std::find(host().evt_log.begin(), host().evt_log.end(), line) != host().evt_log.end();
  }
};

u32 NthGood(const std::vector<u32>& bad, u32 logical) {
  std::set<u32> s(bad.begin(), bad.end());
  for (u32 p = 0, good = 0;; ++p)
    if (!s.count(p) && good++ == logical) return p;
}

std::string PathName(const ::testing::TestParamInfo<SimBoard::Variant>& i) {
  return i.param.version == SimBoard::kStandard.version ? "Standard" : "StateMachine";
}

class PalmOneJob : public ::testing::TestWithParam<SimBoard::Variant> {};
class DpsJob : public ::testing::TestWithParam<SimBoard::Variant> {};

// "Skip PalmOne": each device's page 15 of block 0 holds its own list; a device with
// three bad blocks among blocks 0 to 3 is left out.
TEST_P(PalmOneJob, ListPageOnEveryDevice) {
  const u32 kBlocks = 24;
  Job job(GetParam(), 0x27, kBlocks);
  const std::vector<u32> bad[4] = {{2}, {}, {1, 900}, {1, 2, 3}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.host().fail_reports[0].mask, 0x8u);
  EXPECT_EQ(job.host().fail_reports[0].op, AlgorithmTypes::READ);
  EXPECT_TRUE(job.Posted("Too many early bad blocks on Skt3"));
  EXPECT_EQ(job.host().EnabledDutMask(), 0x7);

  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  for (unsigned d = 0; d < 3; ++d) {
    SCOPED_TRACE(d);
    // The list page: magics, count, entries, 0xFF, the CRC at M = 1024.
    Bytes want(kPageBytes, 0xFF);
    const u8 magic0[] = {0xCE, 0xFA, 0xAD, 0xBA}, magic1[] = {0xAF, 0xDE, 0xFE, 0xCA};
    std::copy(magic0, magic0 + 4, want.begin());
    PutLE(want, 4, (u32)bad[d].size());
    for (u32 i = 0; i < bad[d].size(); ++i) PutLE(want, 8 + 4 * i, bad[d][i]);
    std::copy(magic1, magic1 + 4, want.begin() + 8 + 4 * bad[d].size());
    PutLE(want, 1024, RefListCrc(want.data(), 1024));
    const Bytes list = job.DevicePage(d, 0, 15);
    EXPECT_EQ(list, want) << FirstDiff(list, want);
    for (u32 l = 0; l < kBlocks; ++l) {
      const u32 phys = NthGood(bad[d], l);
      for (u32 p = 0; p < kPages; ++p) {
        if (l == 0 && p == 15) continue;
        ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l, p)) << "logical " << l << " page " << p;
      }
    }
    EXPECT_EQ(job.board.Dut(d).Stats().page_programs, (u64)kBlocks * kPages);
  }
  EXPECT_EQ(job.board.Dut(3).Stats().page_programs, 0u);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
}

// "Skip with DPS": the engine's image has 1024 blocks, so the DPS blocks are logical
// 1000 to 1003. The host pages the image: a window over blocks 0 to 7, then one over
// the DPS blocks (held in host().image after the first eight). On each device they
// go to its four topmost good blocks, page 0 patched for it with new sector codes.
TEST_P(DpsJob, BlocksOnEveryDevice) {
  Job job(GetParam(), 0x54, 12);
  const u32 start_at = 52, count_at = 68;
  auto entry_at = [](u32 j) { return j <= 8 ? 104 + 48 * j : 120 + 48 * j; };
  auto index_of = [](u32 logical) { return logical < 8 ? logical : logical - 992; };
  // The DPS page of the image: start block 5, entries 2, 4, 9, 1, ..., entry 15 1021.
  std::vector<u32> entries = {2, 4, 9, 1};
  for (u32 j = 4; j < 15; ++j) entries.push_back(200 + j);
  entries.push_back(1021);
  for (u32 i = 8; i < 12; ++i) {
    u8* pg = job.host().image.data() + (size_t)i * kBlockBytes;
    Bytes b(pg, pg + kPageBytes);
    PutLE(b, start_at, 5);
    PutLE(b, count_at, 77);
    for (u32 j = 0; j < 16; ++j) PutLE(b, entry_at(j), entries[j]);
    std::copy(b.begin(), b.end(), pg);
  }
  const std::vector<u32> bad[4] = {{}, {1021}, {3, 1023}, {6}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  EXPECT_EQ(job.e->m_bb_mgr_p->NumBlocksProgGet(), 1004u);

  ImagePageInfo head = job.Window(0, 8, 0), dps = job.Window(8, 4, 1000);
  ASSERT_EQ(job.e->Program(head), OP_PASS);
  ASSERT_EQ(job.e->Program(dps), OP_PASS);
  struct Want {
    u32 dps[4];
    u32 start, w0, w1, w2, w15;
  } want[4] = {
      {{1020, 1021, 1022, 1023}, 5, 2, 4, 9, 1021},
      {{1019, 1020, 1022, 1023}, 5, 2, 4, 9, 1020},
      {{1019, 1020, 1021, 1022}, 6, 2, 5, 10, 1020},
      {{1020, 1021, 1022, 1023}, 5, 2, 4, 10, 1021},
  };
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 l = 0; l < 8; ++l)
      for (u32 p = 0; p < kPages; ++p)
        ASSERT_EQ(job.DevicePage(d, NthGood(bad[d], l), p), job.ImagePage(l, p)) << "logical " << l;
    for (u32 l = 1000; l < 1004; ++l) {
      const u32 phys = want[d].dps[l - 1000];
      Bytes page = job.ImagePage(index_of(l), 0);
      PutLE(page, start_at, want[d].start);
      PutLE(page, count_at, (u32)bad[d].size());
      PutLE(page, entry_at(0), want[d].w0);
      PutLE(page, entry_at(1), want[d].w1);
      PutLE(page, entry_at(2), want[d].w2);
      PutLE(page, entry_at(15), want[d].w15);
      for (u32 k = 0; k < 4; ++k) {
        const u32 code = (u32)make_ecc_512byte(page.data() + 528 * k);
        for (u32 i = 0; i < 3; ++i) page[528 * k + 518 + i] = (u8)(code >> (8 * i));
      }
      const Bytes got = job.DevicePage(d, phys, 0);
      EXPECT_EQ(got, page) << "logical " << l << ": " << FirstDiff(got, page);
      for (u32 p = 1; p < kPages; ++p)
        ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(index_of(l), p)) << l << "/" << p;
    }
    EXPECT_EQ(job.board.Dut(d).Stats().page_programs, 12u * kPages);
  }
  ASSERT_EQ(job.e->Verify(head), OP_PASS);
  ASSERT_EQ(job.e->Verify(dps), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());
}

// Both schemes hand out pages of their own, which the Quillfast pipeline refuses
// ("QF not compatible with this BBM"): the standard and state-machine paths.
INSTANTIATE_TEST_SUITE_P(Paths, PalmOneJob, ::testing::Values(SimBoard::kStandard, SimBoard::kAccelF116), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, DpsJob, ::testing::Values(SimBoard::kStandard, SimBoard::kAccelF116), PathName);

}  // namespace
