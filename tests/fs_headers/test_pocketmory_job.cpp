// "Samsung PocketMory Filesystem" (0x6f) as whole jobs on the simulated board:
// two banks of 512 blocks, each with the seven partitions below (bank-relative),
// a logical bank of 500 blocks. The management pages carry FF 00 FF FF in spare
// bytes 0-3 without a byte exchange, so on this 16-bit bus the mark word reads
// 0xFF00: the target's mark is spare byte 0, the high byte, and the job runs
// with "BB: mark mask" 0x00FF.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BadBlockMgr.h"
#include "Job11.h"
#include "PocketMorySettings.h"

namespace {

using job11::Bytes;
using job11::Job;

// One TOC block and one VFL context block: the rest of those partitions are pad.
const u32 kLayout[7][3] = {{1, 7, 7},     {8, 15, 1},    {16, 31, 12}, {32, 199, 168},
                           {200, 207, 1}, {208, 239, 32}, {240, 499, 260}};
const u32 kTwoBanks = 1u << 24;

// Logical runs the host pages; the image holds them one after the other. The
// system blocks (0, 500) and VFL context blocks (200, 700) are left to the pass
// ahead of the windows.
const std::vector<std::pair<u32, u32>> kRuns = {{1, 9},   {12, 20},  {38, 4},  {198, 2},  {201, 3},
                                                {298, 4}, {496, 4},  {501, 11}, {512, 20}, {698, 2},
                                                {701, 3}, {798, 4}};
const std::vector<u32> kBad[4] = {{}, {40, 201, 300}, {520, 532, 712, 812}, {30, 499, 505, 1023}};

u32 ImageBlocks() {
  u32 n = 0;
  for (auto& r : kRuns) n += r.second;
  return n;
}

void Configure(Job& job, bool mask = true) {
  SetPocketMory(job, kLayout, kTwoBanks);
  if (mask) job.Set("BB: mark mask", 0x00FF);
}

// Deselected: the pads below partitions 3, 4 and 6 of both banks.
bool Deselected(u32 l) {
  const u32 r = l % 500;
  return (r >= 9 && r <= 15) || (r >= 28 && r <= 31) || (r >= 201 && r <= 207);
}

// Expected physical block of logical l on socket d, from the partitions.
u32 Phys(unsigned d, u32 l) {
  static const std::map<u32, u32> moved[4] = {
      {},
      {{40, 208}, {300, 209}},  // list entries 0 and 1 of bank 0; candidate 0 good
      // bank 1: TOC, pairs around bad 532, candidate 1, partition 7 entry 0
      {{508, 521}, {520, 534}, {521, 535}, {522, 536}, {523, 537}, {524, 538}, {525, 539}, {526, 540},
       {527, 541}, {700, 713}, {800, 720}},
      {{499, 208}},  // the last used block of bank 0; 500 and 501 stay bank 1's
  };
  auto m = moved[d].find(l);
  if (m != moved[d].end()) return m->second;
  return l < 500 ? l : l + 12;
}

struct Cxt {
  u32 bank, index, count;
  std::vector<u16> list;
  std::map<u32, u8> bitmap;
  std::vector<u8> status;
};

// The VFL context page of a bank (main area then spare) as the Part lays it out.
Bytes CxtPage(const Cxt& c) {
  Bytes b(2048, 0x00);
  le32_put(&b[0], c.bank);
  for (u32 i = 0; i < 65; ++i) le16_put(&b[4 + 2 * i], i < 10 ? (u16)(240 + i) : 0xFFFF);
  le32_put(&b[136], 0xFFFFFFFFu);
  le32_put(&b[140], c.index);
  le16_put(&b[144], (u16)c.count);
  le16_put(&b[150], (u16)c.count);
  for (size_t k = 0; k < c.list.size(); ++k) le16_put(&b[152 + 2 * k], c.list[k]);
  for (u32 g = 0; g < 256; ++g) b[1752 + g] = c.bitmap.count(g) ? c.bitmap.at(g) : 0xFF;
  std::copy(c.status.begin(), c.status.end(), b.begin() + 2008);
  return b;
}

const std::vector<u8> kGood = {0, 0, 0, 0};
// The VFL context pages of the layout with kBad.
const struct {
  unsigned d;
  u32 block;
  Cxt c;
} kCxt[] = {
    {0, 200, {0, 3, 0, {}, {}, kGood}},
    {0, 712, {1, 3, 0, {}, {}, kGood}},
    {1, 200, {0, 3, 3, {40, 300}, {{0, 0xFB}, {4, 0xFB}}, {0, 1, 0, 0}}},
    {2, 713, {1, 0, 2, {300}, {{4, 0xFB}}, {1, 0, 0, 0}}},
    {3, 200, {0, 3, 2, {499, 505}, {{7, 0xFC}}, kGood}},
    {3, 712, {1, 3, 1, {511}, {{7, 0xFE}}, kGood}},
};

void CheckContexts(Job& job) {
  for (auto& x : kCxt) {
    SCOPED_TRACE(x.d);
    // No byte exchange: the device holds the page as the Part lays it out.
    const Bytes page = job.DevicePage(x.d, x.block, 0);
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 2048), CxtPage(x.c)) << x.block;
    const u8* sp = &page[2048];
    EXPECT_EQ(Bytes(sp, sp + 16),
              (Bytes{0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    for (u32 z : {23u, 31u, 39u, 47u, 55u}) EXPECT_EQ(sp[z], 0x00) << z;
    EXPECT_EQ(Bytes(sp + 56, sp + 64), Bytes(sp + 48, sp + 56));
  }
}

void ProgramRuns(Job& job, bool program) {
  u32 at = 0;
  for (auto& r : kRuns) {
    ImagePageInfo w = job.Window(at, r.second, r.first);
    if (program) {
      ASSERT_EQ(job.e->Program(w), OP_PASS) << r.first;
    }
    ASSERT_EQ(job.e->Verify(w), OP_PASS) << r.first;
    at += r.second;
  }
}

TEST(PocketMoryJob, TwoBanksOverTwoJobs) {
  Job job(0x6f, ImageBlocks());
  Configure(job);
  job.Up(kBad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ProgramRuns(job, true);
  ASSERT_TRUE(job.host().fail_reports.empty());

  const Bytes erased(JobRig::kPageBytes, 0xFF);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    u32 at = 0;
    for (auto& r : kRuns)
      for (u32 i = 0; i < r.second; ++i, ++at) {
        const u32 l = r.first + i;
        if (Deselected(l)) continue;
        ASSERT_EQ(job.DevicePage(d, Phys(d, l), 5), job.ImagePage(at, 5)) << "logical " << l;
      }
  }
  // Not programmed: the pads (bank 1's 12 blocks further on).
  for (u32 b : {9u, 15u, 28u, 31u, 201u, 203u, 521u, 527u, 540u, 543u, 713u}) EXPECT_EQ(job.DevicePage(0, b, 5), erased) << b;

  CheckContexts(job);

  // Second job on the same devices: the factory bad blocks only, the same map.
  job.Down();
  job.host().ClearRecords();
  job.Up();
  ASSERT_TRUE(job.host().fail_reports.empty());
  BadBlockMgr* m = job.e->m_bb_mgr_p;
  for (unsigned d = 0; d < 4; ++d) ASSERT_EQ(m->m_bb_listed[d], kBad[d].size()) << d;
  for (u32 l : {40u, 200u, 300u, 499u, 500u, 501u, 508u, 520u, 700u, 800u}) {
    u32 t[MAX_SOCKET_NUM];
    m->BlockNumTranslate(l, t);
    for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(t[d], Phys(d, l)) << d << " logical " << l;
  }
  ProgramRuns(job, false);
}

// A six-block image: every bank's system block and VFL context block lie past
// it and are programmed ahead of the window; the second power-up reads the same
// bad blocks.
TEST(PocketMoryJob, ContextsPastAShortImage) {
  Job job(0x6f, 6);
  Configure(job);
  job.Up(kBad);
  ImagePageInfo w = {};
  job.RunWholeImage(w);
  if (HasFatalFailure()) return;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 l = 1; l < 6; ++l) EXPECT_EQ(job.DevicePage(d, l, 5), job.ImagePage(l, 5)) << d << " logical " << l;
  CheckContexts(job);
  job.Again(kBad, w);
  CheckContexts(job);
}

// The context page under the default mask: the engine reads its spare word 0
// (0xFF00) as a bad-block mark in the data file.
TEST(PocketMoryJob, DefaultMaskRefusesTheContextPage) {
  Job job(0x6f, ImageBlocks());
  Configure(job, false);
  job.Up(kBad);
  ImagePageInfo w = job.Window(16, 6, 198);
  EXPECT_EQ(Job::RaiseOf([&] { job.e->Program(w); }), (u32)EXC_CONFIG);
}

// Settings whose loops would run past the device, or that the VFL context cannot
// hold, end Initialize with 553.
TEST(PocketMoryJob, LayoutRefusals) {
  struct Case {
    u32 n;
    const char* field;
    u32 value;
    const char* message;
  } cases[] = {
      {2, "Start", 0xFFFFFFF0u, "Partition Start Address exceeds device size."},
      {7, "Start", 0xFFFFFFFFu, "Partition Start Address exceeds device size."},
      {7, "Length", 0xFFFFFFFFu - 240, "Partition Start Address exceeds device size."},
      {6, "Start", 209, "VFL context partition exceeds 8 blocks."},
      {7, "Start", 1009, "VFS reserved area exceeds 800 blocks."},
  };
  for (const Case& c : cases) {
    Job job(0x6f, 1);
    Configure(job);
    job.Set("PocketMory 1 Option", 0);
    job.Set("PocketMory 7 End", 1023);
    job.Set("PocketMory 7 Length", 10);
    job.Set("PocketMory " + std::to_string(c.n) + " " + c.field, c.value);
    if (c.n == 7 && c.value == 0xFFFFFFFFu) job.Set("PocketMory 7 End", 0xFFFFFFFFu);
    std::string msg;
    EXPECT_EQ(Job::RaiseOf([&] { job.Up(); }, &msg), (u32)EXC_CONFIG) << c.field << " " << c.value;
    EXPECT_EQ(msg, c.message);
  }
}

}  // namespace
