// Whole jobs on the simulated board: the engine built by the module's start-up
// code programs an image through "Samsung GBBM2" on four devices; the PCB and map
// pages and the replaced image blocks are read back from each device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostException.h"
#include "HostRaise.h"
#include "JobRig.h"
#include "ShortJob.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

typedef std::vector<u8> Bytes;
const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes;

using Job = JobRig;

Bytes Swapped(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const Bytes& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// N = 1024, R = 1000, C = 24, U = 2, L = 300: the image's logical blocks 0 to 997,
// the special blocks logical 998 to 1000. The host pages the image: logical 0 to 7,
// then the three special blocks (image blocks 8 to 10).
TEST(Gbbm2Job, PcbAndMapPagesOnEveryDevice) {
  Job job;
  SimBoardHost& h = job.host();
  Gbbm2Layout(job, 0x21);
  job.MakeImage(11, 0x1234567);

  const std::vector<u32> bad[4] = {{5, 1000, 1023}, {}, {400}, {3}};
  job.Up(bad);
  ASSERT_TRUE(h.raises.empty()) << h.raises[0].message;
  ASSERT_TRUE(h.fail_reports.empty());
  ASSERT_EQ(job.e->m_bb_mgr_p->NumBlocksProgGet(), 1001u);

  ImagePageInfo head = job.Window(0, 8, 0), special = job.Window(8, 3, 998);
  ASSERT_EQ(job.e->Program(head), OP_PASS);
  ASSERT_EQ(job.e->Program(special), OP_PASS);

  struct Want {
    u32 upcb1, upcb2, lpcb;
    std::vector<std::pair<u32, u32>> image;  // logical -> physical, where replaced
    std::vector<std::pair<u32, u32>> locked, unlocked;
  } want[4] = {
      {1001, 1002, 1022, {{3, 1021}}, {{5, 21}}, {}},
      {1000, 1001, 1023, {}, {}, {}},
      {1000, 1001, 1023, {}, {}, {{400, 2}}},
      {1000, 1001, 1023, {{1, 1022}}, {{3, 22}}, {}},
  };
  const Bytes pattern = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  auto pcb = [](const char* sig, u32 block) {
    Bytes b(512, 0xFF);
    std::copy(sig, sig + 8, b.begin());
    b[8] = 1, b[9] = 0, b[10] = (u8)block, b[11] = (u8)(block >> 8);
    std::fill(b.begin() + 12, b.begin() + 20, 0);
    return b;
  };
  auto map = [](const std::vector<std::pair<u32, u32>>& entries) {
    Bytes b(512, 0xFF);
    b[0] = 0xFE, b[1] = 0xFC, b[2] = 1, b[3] = 0;
    u32 at = 4;
    for (auto& e : entries) {
      b[at] = (u8)e.first, b[at + 1] = (u8)(e.first >> 8), b[at + 2] = (u8)e.second, b[at + 3] = (u8)(e.second >> 8);
      at += 4;
    }
    return b;
  };
  const Bytes blank(kPageBytes, 0xFF);
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const Want& w = want[d];
    for (u32 l = 0; l < 8; ++l) {
      u32 phys = 2 + l;
      for (auto& r : w.image)
        if (r.first == l) phys = r.second;
      for (u32 p = 0; p < kPages; ++p) ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l, p)) << l << "/" << p;
    }
    // The generated pages stand exchanged in byte pairs (option 8 not set).
    const Bytes u = Swapped(pcb("ULOCKPCH", w.upcb2)), s = Swapped(pattern);
    EXPECT_EQ(job.DevicePage(d, w.upcb1, 0), Cat({u, u, Bytes(1024, 0xFF), s, s, Bytes(32, 0xFF)}));
    Bytes um = Swapped(map(w.unlocked)), hdr(512, 0xFF);
    std::copy(um.begin(), um.begin() + 4, hdr.begin());
    EXPECT_EQ(job.DevicePage(d, w.upcb1, 1), Cat({um, um, hdr, hdr, s, s, s, s}));
    EXPECT_EQ(job.DevicePage(d, w.upcb1, 2), blank);
    EXPECT_EQ(job.DevicePage(d, w.upcb2, 0), blank);
    const Bytes img = job.ImagePage(10, 0);
    const Bytes l = Swapped(pcb("LOCKPCHD", w.lpcb));
    EXPECT_EQ(job.DevicePage(d, w.lpcb, 0),
              Cat({l, l, Bytes(img.begin() + 1024, img.begin() + 2048), s, s, Bytes(img.begin() + 2080, img.end())}));
    Bytes lm = Swapped(map(w.locked)), lhdr(512, 0xFF);
    std::copy(lm.begin(), lm.begin() + 4, lhdr.begin());
    EXPECT_EQ(job.DevicePage(d, w.lpcb, 1), Cat({lm, lm, lhdr, lhdr, s, s, s, s}));
    EXPECT_EQ(job.DevicePage(d, w.lpcb, 5), blank);
  }
  ASSERT_EQ(job.e->Verify(head), OP_PASS);
  ASSERT_EQ(job.e->Verify(special), OP_PASS);
  EXPECT_TRUE(h.fail_reports.empty());
}

}  // namespace

// "WSP NAND Training", "Bad Block Table Size" 20 (R = 1002) and a bit mask of
// 128 bytes: the host pages logical blocks 0 to 9 and the two table blocks
// (image blocks 10 and 11 for logical 1022 and 1023). The table holds ten bad
// blocks: a socket with eleven below R fails; one with exactly ten passes.
TEST(WspJob, BadBlockTableRoomOnEveryDevice) {
  Job job;
  job.Set("Bad block handling type", 0x94);
  job.Set("Bad Block Table Size", 20);
  job.Set("Bit Mask Table Size", 128);
  job.MakeImage(12, 0x9494);
  std::vector<u32> ten, eleven;
  for (u32 b = 40; b < 50; ++b) ten.push_back(b);
  for (u32 b = 20; b < 31; ++b) eleven.push_back(b);
  const std::vector<u32> bad[4] = {{}, {5, 1023}, eleven, ten};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.host().fail_reports[0].mask, 4u);
  EXPECT_EQ(job.host().evt_log.back(), "Bad block Table overflow : 11 bad blocks on DUT3 \n");
  ImagePageInfo head = job.Window(0, 10, 0), tables = job.Window(10, 2, 1022);
  ASSERT_EQ(job.e->Program(head), OP_PASS);
  ASSERT_EQ(job.e->Program(tables), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());

  // Table blocks: the two highest good blocks (1022 and 1021 where 1023 is bad).
  // Page 4 holds the bad blocks below R little-endian, the rest of the 20 bytes
  // 0xFF; on this 16-bit bus the bytes stand pair-exchanged on the device.
  struct Want {
    u32 top, below;
    std::vector<u32> listed;
    u32 next;
  } want[4] = {{1023, 1022, {}, 1002}, {1022, 1021, {5}, 1003}, {0, 0, {}, 0}, {1023, 1022, ten, 1012}};
  for (unsigned d : {0u, 1u, 3u}) {
    SCOPED_TRACE(d);
    const Want& w = want[d];
    Bytes table(20, 0xFF);
    for (size_t i = 0; i < w.listed.size(); ++i) {
      table[2 * i] = (u8)w.listed[i];
      table[2 * i + 1] = (u8)(w.listed[i] >> 8);
    }
    Bytes mask(128, 0xFF);
    for (u32 b : w.listed) mask[b / 8] &= (u8)~(1u << (b % 8));
    for (u32 blk : {w.top, w.below}) {
      const Bytes page4 = job.DevicePage(d, blk, 4), page3 = job.DevicePage(d, blk, 3);
      EXPECT_EQ(Bytes(page4.begin(), page4.begin() + 20), Swapped(table)) << blk;
      EXPECT_EQ(Bytes(page3.begin(), page3.begin() + 128), Swapped(mask)) << blk;
      const Bytes page0 = job.DevicePage(d, blk, 0);
      EXPECT_EQ(Bytes(page0.begin() + 12, page0.begin() + 14), Bytes({(u8)(w.next >> 8), (u8)w.next}));
    }
    // Replaced image blocks from R upward (those the window holds).
    for (size_t i = 0; i < w.listed.size(); ++i)
      if (w.listed[i] < 10) {
        EXPECT_EQ(job.DevicePage(d, 1002 + (u32)i, 7), job.ImagePage(w.listed[i], 7)) << i;
      }
  }
}

// A bit mask that does not cover the user blocks is refused.
TEST(WspJob, BitMaskSmallerThanTheUserAreaIsRefused) {
  Job job;
  job.Set("Bad block handling type", 0x94);
  job.Set("Bad Block Table Size", 20);
  job.Set("Bit Mask Table Size", 125);  // 1000 bits for 1002 user blocks
  job.MakeImage(2, 0x9495);
  EXPECT_EQ(RaiseOf(job.host(), [&] { job.Up(); }).code, 553u);
}
