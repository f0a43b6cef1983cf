// Whole job on the simulated board with Monahans_FX41_MIX: the engine made by the
// module's start-up code, factory bad blocks on four devices, program and verify,
// and the pages read back from each device.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BBMgrDatalight_v41.h"
#include "BBMgr_Monahans.h"
#include "BBMgr_Monahans_FX41_MIX.h"
#include "BBMgr_QualcommMPF_21_FX4.h"
#include "ExpectedPages.h"
#include "JobRig.h"

namespace {

const u32 kPages = JobRig::kPages, kPageBytes = JobRig::kPageBytes;
typedef std::vector<u8> Bytes;

struct Job : JobRig {
  Job(u32 scheme, u32 blocks) {
    Set("Bad block handling type", scheme);
    Set("MON: Number of Reserved blocks", 16);
    MakeImage(blocks, 0x2545F491u);
    host().params[18] = std::to_string(host().image.size());
  }
  using JobRig::Up;

  // A second job on the same devices: the power-up finds the factory-bad blocks only
  // (none of the pages the first job wrote reads bad), and every window verifies.
  void UpAgain(const std::vector<u32> (&bad)[4], std::vector<ImagePageInfo> windows) {
    Down();
    host().evt_log.clear();
    Up();
    ASSERT_TRUE(host().raises.empty()) << host().raises[0].message;
    EXPECT_TRUE(host().fail_reports.empty());
    for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(e->m_bb_mgr_p->m_bb_listed[d], bad[d].size()) << d;
    for (ImagePageInfo& w : windows) EXPECT_EQ(e->Verify(w), OP_PASS);
    EXPECT_TRUE(host().raises.empty());
  }
};

// FlashFX map entries of device d: the map pair; on device 1 after it the
// replacement of FlashFX block `replaced`; on device 3, whose top reserve block
// is bad, that block first.
std::vector<u32> FxEntries(unsigned d, u32 replaced) {
  const std::vector<u32> entries[4] = {{expect::kMapBlock, expect::kMapBlock},
                                       {expect::kMapBlock, expect::kMapBlock, expect::Replaces(replaced)},
                                       {expect::kMapBlock, expect::kMapBlock},
                                       {expect::kBadReserve, expect::kMapBlock, expect::kMapBlock}};
  return entries[d];
}

// Both map blocks of device d from `first` on: page 0 the signed map page of the
// copy, every other page erased.
void ExpectMapBlocks(Job& job, unsigned d, u32 first, const expect::FxArea& area, const std::vector<u32>& entries) {
  for (u32 copy = 0; copy < 2; ++copy) {
    const u32 phys = first + copy;
    const Bytes page0 = job.DevicePage(d, phys, 0);
    EXPECT_EQ(Bytes(page0.begin() + 2048, page0.begin() + 2056),
              (Bytes{0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB}))
        << "copy " << copy;
    EXPECT_EQ(page0, expect::MapPage(area, entries, copy)) << "copy " << copy;
    for (u32 p = 1; p < kPages; ++p) ASSERT_EQ(job.DevicePage(d, phys, p), Bytes(kPageBytes, 0xFF)) << p;
  }
}

}  // namespace

// Logical 0..15 from image blocks 0..15; the two block-map blocks K = 985 and
// 986 (F = 6, FlashFX on 1002 blocks with 23 reserve blocks) lie past the image
// and are programmed ahead of the window, their other pages erased.
TEST(MonahansFX41Job, FrontRelocationFlashFXAreaAndSignedMapPages) {
  Job job(0xec, 16);
  const std::vector<u32> bad[4] = {{3}, {10}, {}, {1007}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
  EXPECT_TRUE(job.host().fail_reports.empty());
  auto* c = dynamic_cast<BBMgr_Monahans_FX41_MIX*>(job.e->m_bb_mgr_p);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->NumBlocksProgGet(), 987u);

  ImagePageInfo data = job.Window();
  ASSERT_EQ(job.e->Program(data), OP_PASS);
  ASSERT_EQ(job.e->Verify(data), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());

  auto* mon = dynamic_cast<BBMgr_Monahans*>(c->m_front_bbm_p);
  auto* fx = dynamic_cast<BBMgrDatalight_v41*>(c->m_fx_bbm_p);
  ASSERT_NE(mon, nullptr);
  ASSERT_NE(fx, nullptr);
  // Where each device holds logical 3, 10 and the two map blocks.
  const u32 phys3[4] = {1023, 3, 3, 3};
  const u32 phys10[4] = {10, 1005, 10, 10};
  const u32 map_phys[4] = {1006, 1006, 1006, 1005};
  // Front relocation per device (R = 16, pool 1008..1023): each listed block gets 1023.
  const std::vector<std::pair<u32, u32>> relocated[4] = {{{3, 1023}}, {{10, 1023}}, {}, {{1007, 1023}}};
  // FlashFX maps (N = 1002, R = 23): device 1's block 10 is FlashFX block 4, in reserve block 999;
  // device 3's bad 1007 is FlashFX reserve block 1001, so the map pair moves down one.
  const expect::FxArea area = {1002, 23, kPages};
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 l = 0; l < 16; ++l) {
      const u32 phys = l == 3 ? phys3[d] : l == 10 ? phys10[d] : l;
      for (u32 p = 0; p < kPages; ++p) {
        if (l == 0 && p == kPages - 1) continue;
        ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l, p)) << "logical " << l << " page " << p;
      }
    }
    // The relocation-table page of block 0 is the device's own.
    const Bytes table = job.DevicePage(d, 0, kPages - 1);
    EXPECT_EQ(table, expect::RelocationPage(16, relocated[d], job.ImagePage(0, kPages - 1)));
    ASSERT_NO_FATAL_FAILURE(ExpectMapBlocks(job, d, map_phys[d], area, FxEntries(d, 4)));
  }
  // Each table: "NR", the count, then each listed block with its replacement at the top of the device.
  const Bytes head[4] = {{0x52, 0x4E, 0x00, 0x01, 0x00, 0x03, 0x03, 0xFF},
                         {0x52, 0x4E, 0x00, 0x01, 0x00, 0x0A, 0x03, 0xFF},
                         {0x52, 0x4E, 0x00, 0x00},
                         {0x52, 0x4E, 0x00, 0x01, 0x03, 0xEF, 0x03, 0xFF}};
  for (unsigned d = 0; d < 4; ++d) {
    const Bytes t = job.DevicePage(d, 0, kPages - 1);
    EXPECT_EQ(Bytes(t.begin(), t.begin() + head[d].size()), head[d]) << d;
  }
  job.UpAgain(bad, {data});
}

// Partitions 0..15 (12 data blocks) and 16..1023 (FlashFX on 1008 blocks with 23
// reserve blocks: K = 1001). Logical 0..11 and 16..19 from image blocks 0..11
// and 12..15; the map blocks 1001, 1002 lie past the image and are programmed
// ahead of the windows, their other pages erased.
TEST(QualcommFX4Job, PartitionsFlashFXAreaAndSignedMapPages) {
  Job job(0x117, 16);
  auto& sf = job.host().sf_values;
  sf["QMP Max Partitions"] = 2;
  sf["QMP Data Offset"] = 0;
  sf["QMP Partition 0 Start"] = 0;
  sf["QMP Partition 0 End"] = 15;
  sf["QMP Partition 0 Length"] = 12;
  sf["QMP Partition 1 Start"] = 16;
  sf["QMP Partition 1 End"] = 1023;
  sf["QMP Partition 1 Length"] = 1000;
  const std::vector<u32> bad[4] = {{5}, {18}, {}, {1023}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
  EXPECT_TRUE(job.host().fail_reports.empty());
  auto* c = dynamic_cast<BBMgr_QualcommMPF_21_FX4*>(job.e->m_bb_mgr_p);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->NumBlocksProgGet(), 1003u);
  auto* fx = dynamic_cast<BBMgrDatalight_v41*>(c->m_fx_bbm_p);
  ASSERT_NE(fx, nullptr);

  ImagePageInfo front = job.Window(0, 12, 0), data = job.Window(12, 4, 16);
  for (ImagePageInfo* w : {&front, &data}) ASSERT_EQ(job.e->Program(*w), OP_PASS);
  for (ImagePageInfo* w : {&front, &data}) ASSERT_EQ(job.e->Verify(*w), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());

  const u32 map_phys[4] = {1022, 1022, 1022, 1021};
  // FlashFX maps (N = 1008, R = 23): device 1's block 18 is FlashFX block 2, in reserve block 1005;
  // device 3's bad 1023 is FlashFX reserve block 1007, so the map pair moves down one.
  const expect::FxArea area = {1008, 23, kPages};
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 l = 0; l < 12; ++l) {
      const u32 phys = d == 0 && l >= 5 ? l + 1 : l;
      for (u32 p = 0; p < kPages; ++p) ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l, p)) << l << "/" << p;
    }
    for (u32 l = 16; l < 20; ++l) {
      const u32 phys = d == 1 && l == 18 ? 1021 : l;
      for (u32 p = 0; p < kPages; ++p)
        ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l - 4, p)) << l << "/" << p;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMapBlocks(job, d, map_phys[d], area, FxEntries(d, 2)));
  }
  job.UpAgain(bad, {front, data});
}
