// Whole jobs on the simulated board: the module's engine programs the image with
// a file-system-header scheme on four devices, and the structures are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BBMgr_ICERA.h"
#include "BBMgr_ICERA_4bitECC.h"
#include "HostException.h"
#include "Job11.h"
#include "JobRig.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

using job11::Bytes;
using job11::Job;
const u32 kPages = 64, kPageBytes = 2112;

// The FlashFX 3.0 map page as the file system reads it, in the bus order of a
// 16-bit device (each pair high byte first).
Bytes MapPage(u32 copy, const std::vector<std::pair<u32, u32>>& entries) {
  Bytes b(kPageBytes, 0xFF);
  const u8 head[32] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0xE8, 0x03, 0x00, 0x80, 0x11, 0x80, 0, 0,
                       0xE8, 0x03, 0x00, 0x80, 0x11, 0x80, 0x00, 0x08, 0xFF, 0xFF, 0x18, 0x80, 0x18, 0x80, 0xFF, 0xFF};
  std::copy(head, head + 32, b.begin());
  b[14] = b[15] = copy ? 0xFF : 0x00;
  for (auto& e : entries) le32_put(&b[32 + 4 * e.first], e.second);
  for (size_t i = 0; i < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// "Datalight FlashFX Pro 3.0": image blocks through their replacements, both map
// pages on every device (programmed ahead of the window), the remaining
// map-block pages erased.
TEST(Jobs, FlashFX30OnFourDevices) {
  Job job(0x4c, 8);
  job.ClearImageSpare();
  const std::vector<u32> bad[4] = {{}, {5}, {1023}, {5, 1022}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  ASSERT_EQ(job.e->m_bb_mgr_p->NumBlocksProgGet(), 1002u);
  ImagePageInfo head = job.Window();
  ASSERT_EQ(job.e->Program(head), OP_PASS);

  const u32 R = 0x80000000u, kMap = 0x7FFFFFFFu, kBad = 0x7FFFFFFEu;
  struct Want {
    u32 block5, pair_low;
    std::vector<std::pair<u32, u32>> entries;
  } want[4] = {
      {5, 1022, {{0, kMap}, {1, kMap}}},
      {1021, 1022, {{0, kMap}, {1, kMap}, {2, 5 | R}}},
      {5, 1021, {{0, kBad}, {1, kMap}, {2, kMap}}},
      {1023, 1020, {{0, 5 | R}, {1, kBad}, {2, kMap}, {3, kMap}}},
  };
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 l = 0; l < 8; ++l) {
      const u32 phys = l == 5 ? want[d].block5 : l;
      for (u32 p = 0; p < kPages; p += 21) ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l, p)) << l << "/" << p;
    }
    for (u32 c = 0; c < 2; ++c) {
      EXPECT_EQ(job.DevicePage(d, want[d].pair_low + c, 0), MapPage(c, want[d].entries)) << "copy " << c;
      EXPECT_EQ(job.DevicePage(d, want[d].pair_low + c, 1), Bytes(kPageBytes, 0xFF));
    }
  }
  ASSERT_EQ(job.e->Verify(head), OP_PASS);
}

// FlashFX 3.0 and its 4.1 forms: bad reserve blocks 1002, 1004, .. 1022 leave no
// two free neighbours for the map pages, so that socket fails at the judgement
// (12 listed, 22 allowed); the other sockets get their pages as usual.
class NoMapPairJob : public ::testing::TestWithParam<u32> {};

TEST_P(NoMapPairJob, SocketFailsAtTheJudgement) {
  Job job(GetParam(), 8);
  job.ClearImageSpare();
  std::vector<u32> alternate = {7};
  for (u32 b = 1002; b <= 1022; b += 2) alternate.push_back(b);
  const std::vector<u32> bad[4] = {{}, {5}, alternate, {6, 1023}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.host().fail_reports[0].mask, 4u);
  EXPECT_EQ(job.host().fail_reports[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(job.host().fail_reports[0].value, 1u);
  EXPECT_TRUE(job.host().evt_log.end() != std::find(job.host().evt_log.begin(), job.host().evt_log.end(),
                                                    "Reserved block array too small, need:12 blocks on DUT3 \n"));
  ImagePageInfo head = job.Window();
  ASSERT_EQ(job.e->Program(head), OP_PASS);
  ASSERT_EQ(job.e->Verify(head), OP_PASS);

  const u32 R = 0x80000000u, kMap = 0x7FFFFFFFu, kBad = 0x7FFFFFFEu;
  struct Want {
    u32 moved, to, pair_low;
    std::vector<std::pair<u32, u32>> entries;
  } want[4] = {
      {0, 0, 1022, {{0, kMap}, {1, kMap}}},
      {5, 1021, 1022, {{0, kMap}, {1, kMap}, {2, 5 | R}}},
      {0, 0, 0, {}},
      {6, 1020, 1021, {{0, kBad}, {1, kMap}, {2, kMap}, {3, 6 | R}}},
  };
  for (unsigned d : {0u, 1u, 3u}) {
    SCOPED_TRACE(d);
    for (u32 l = 0; l < 8; ++l) {
      const u32 phys = l == want[d].moved && l ? want[d].to : l;
      ASSERT_EQ(job.DevicePage(d, phys, 3), job.ImagePage(l, 3)) << l;
    }
    for (u32 c = 0; c < 2; ++c) {
      const Bytes got = job.DevicePage(d, want[d].pair_low + c, 0), page = MapPage(c, want[d].entries);
      EXPECT_EQ(Bytes(got.begin(), got.begin() + 2048), Bytes(page.begin(), page.begin() + 2048)) << "copy " << c;
    }
  }
  // The failed socket is left alone.
  for (u32 b : {0u, 1021u, 1023u}) EXPECT_EQ(job.DevicePage(2, b, 0), Bytes(kPageBytes, 0xFF)) << b;
}

INSTANTIATE_TEST_SUITE_P(Schemes, NoMapPairJob, ::testing::Values(0x4cu, 0xd2u, 0xd4u),
                         [](const ::testing::TestParamInfo<u32>& i) {
                           return i.param == 0x4c ? "FlashFX30" : i.param == 0xd2 ? "FlashFX41" : "FlashFX41Omap";
                         });

// Reserve run out on one socket: the count check reports it, then the map build
// ends the operation with 553 (also for a socket already reported).
TEST(Jobs, FlashFX30ReserveRunOutEndsTheOperation) {
  Job job(0x4c, 10);
  std::vector<u32> many;
  for (u32 b = 100; b < 123; ++b) many.push_back(b);
  const std::vector<u32> bad[4] = {{}, many, {}, {5}};
  std::string msg;
  EXPECT_EQ(Job::RaiseOf([&] { job.Up(bad); }, &msg), (u32)EXC_CONFIG);
  EXPECT_EQ(msg, "BlockMapGenerate found too many blocks!\n");
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.host().fail_reports[0].mask, 2u);
}

// "BBM ICERA": header pages and bitmaps on the devices; a second power-up reads the
// bitmaps back through the table style and takes the bad blocks from them.
class IceraJob : public ::testing::TestWithParam<u32> {};

TEST_P(IceraJob, BitmapsReadBack) {
  Job job(GetParam(), 20);
  job.host().sf_values["bad block detection"] = 2;  // table style, factory marks when unread
  const std::vector<u32> bad[4] = {{}, {5}, {9, 300}, {}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  BadBlockMgr* scheme = job.e->m_bb_mgr_p;
  auto table_index = [&] {
    if (auto* a = dynamic_cast<BBMgr_ICERA*>(scheme)) return a->m_dwTableIndex;
    return dynamic_cast<BBMgr_ICERA_4bitECC*>(scheme)->m_dwTableIndex;
  };
  // Erased devices: every copy passed over on every socket, the marks read instead.
  for (int s = 0; s < 4; ++s) EXPECT_EQ(static_cast<BBIceraBase*>(scheme)->m_dwCopiesRead[s], 0u);
  EXPECT_EQ(scheme->m_bb_listed[2], 2u);
  ImagePageInfo all = job.Window(0, 20, 0);
  ASSERT_EQ(job.e->Program(all), OP_PASS);
  ASSERT_EQ(job.e->Verify(all), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    // Natural order of the bitmap page of header copy 2.
    Bytes bm = job.DevicePage(d, 2, 1);
    for (size_t i = 0; i < bm.size(); i += 2) std::swap(bm[i], bm[i + 1]);
    Bytes want(2048, 0);
    for (u32 b : bad[d]) want[b / 8] |= (u8)(1u << (b % 8));
    EXPECT_EQ(Bytes(bm.begin(), bm.begin() + 2048), want);
    Bytes hp = job.DevicePage(d, 0, 0);
    for (size_t i = 0; i < hp.size(); i += 2) std::swap(hp[i], hp[i + 1]);
    EXPECT_EQ(le32_get(&hp[16]), 1024u);
    EXPECT_EQ(le32_get(&hp[28]), d == 1 ? 6u : 5u);  // second boot copy
    EXPECT_EQ(job.DevicePage(d, 4, 3), job.ImagePage(4, 3));
    if (GetParam() == 0xf0) {
      EXPECT_EQ(le32_get(&hp[56]), d == 1 ? 8u : 7u);  // last block of the fourth copy
    }
  }
  EXPECT_EQ(job.DevicePage(1, 6, 0), job.ImagePage(5, 0));  // logical 5 skips bad block 5
  job.host().evt_log.clear();
  job.e->PowerUp();
  EXPECT_EQ(table_index(), 3);
  EXPECT_EQ(scheme->m_bb_listed[2], 2u);
  EXPECT_EQ(scheme->m_bb_list[2][1].dwBlock, 300u);
  EXPECT_EQ(scheme->m_bb_listed[1], 1u);
  EXPECT_EQ(scheme->m_bb_listed[0], 0u);
}

// "ICERA: Max BB in Header Area" 1: a bad header copy on a socket is not
// programmed there, and the next jobs ("bad block detection" 1) pass over it on
// that socket alone. A fresh device in one socket has no readable bitmap: that
// socket fails by itself, the others are read from their bitmaps.
TEST_P(IceraJob, BadHeaderCopyPassedOverAtReadBack) {
  const std::vector<u32> bad[4] = {{}, {2}, {9, 300}, {1, 5}};
  Job job(GetParam(), 20);
  job.Set("ICERA: Max BB in Header Area", 1);
  job.host().params[18] = std::to_string(job.host().image.size());
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
  auto is_bad = [&](unsigned d, u32 b) { return std::count(bad[d].begin(), bad[d].end(), b) != 0; };
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    if (pass > 0) {
      job.Down();
      job.host().ClearRecords();
      job.Set("bad block detection", 1);
    }
    if (pass == 2) {
      job.board.Dut(0).EraseAll();  // a fresh device in socket 4 (DUT 0): no bitmap
      for (unsigned s = 1; s <= 4; ++s) job.host().SocketStateSet(1, s);
    }
    job.host().current_op[0] = 0;
    job.JobRig::Up();
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises.back().message;
    const u16 failed = pass == 2 ? 0x1 : 0x0;
    EXPECT_EQ(job.host().EnabledDutMask(), 0xF & ~failed);
    if (pass == 2) {
      ASSERT_EQ(job.host().fail_reports.size(), 1u);
      EXPECT_EQ(job.host().fail_reports[0].mask, 0x1u);
      EXPECT_NE(std::find(job.host().evt_log.begin(), job.host().evt_log.end(),
                          "Bad block bitmap of header copies unreadable on DUT4\n"),
                job.host().evt_log.end());
    } else {
      ASSERT_TRUE(job.host().fail_reports.empty());
    }
    const size_t reports = job.host().fail_reports.size();
    ASSERT_NO_FATAL_FAILURE(job.ExpectBadBlocks(bad, failed));
    ASSERT_NO_FATAL_FAILURE(job.EraseProgramVerify());
    ASSERT_EQ(job.host().fail_reports.size(), reports);
    for (unsigned d = 0; d < 4; ++d) {
      if (failed & (1u << d)) continue;
      Bytes want(2048, 0);
      for (u32 b : bad[d]) want[b / 8] |= (u8)(1u << (b % 8));
      for (u32 n = 0; n < 4; ++n) {
        if (is_bad(d, n)) continue;
        // Natural order: the two bytes of every word exchanged.
        Bytes bm = job.DevicePage(d, n, 1), hp = job.DevicePage(d, n, 0);
        for (size_t i = 0; i < bm.size(); i += 2) std::swap(bm[i], bm[i + 1]), std::swap(hp[i], hp[i + 1]);
        EXPECT_EQ(Bytes(bm.begin(), bm.begin() + 2048), want) << "device " << d << " copy " << n;
        EXPECT_EQ(le32_get(&hp[16]), 1024u);
        EXPECT_EQ(hp[20], n);
      }
      for (const SimDamage& x : job.board.Damage(d)) ADD_FAILURE() << "device " << d << ": " << x.Describe();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, IceraJob, ::testing::Values(0x98u, 0xf0u),
                         [](const ::testing::TestParamInfo<u32>& i) { return i.param == 0x98 ? "Icera" : "Icera4bit"; });

}  // namespace
