// Whole jobs of the partition-skip and boot-structure schemes on the simulated
// board: four devices with different factory bad blocks, program and verify,
// then a second power-up of the same devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../flash_tables/JobCheck.h"
#include "HostException.h"
#include "JobRig.h"
#include "BchCodes.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112;

struct Job : JobRig {
  explicit Job(u32 scheme) { Set("Bad block handling type", scheme); }

  void Image(u32 blocks, u32 seed) {
    MakeImage(blocks, seed);
    host().params[18] = std::to_string(host().image.size());
  }
  void Smp(const std::vector<std::array<u32, 3>>& parts) {  // blocks: first, last, data blocks
    Set("SMP Partition Number", (u32)parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      const std::string n = "SMP Partition " + std::to_string(i + 1) + " ";
      Set(n + "Start", parts[i][0] * kPages);
      Set(n + "End", parts[i][1] * kPages + kPages - 1);
      Set(n + "Length", parts[i][2] * kPages);
    }
  }
  // The next job on the same devices: every socket back in it, then power-up.
  void Again() {
    Down();
    host().fail_reports.clear();
    for (u32 n = 1; n <= 4; ++n) host().SocketStateSet(1, n);
    Up();
  }
  bool Holds(unsigned d, u32 phys, u32 logical, u32 page) { return DevicePage(d, phys, page) == ImagePage(logical, page); }
  // Failure reports of socket index d.
  std::vector<SimHost::FailReport> FailsOf(unsigned d) {
    std::vector<SimHost::FailReport> v;
    for (const SimHost::FailReport& f : host().fail_reports)
      if (f.mask == 1u << d) v.push_back(f);
    return v;
  }
  // One failure report per socket of `counts` (socket index, listed count), each
  // with the count and 0x4444, and none for the other sockets.
  void ExpectShortFails(const std::vector<std::pair<unsigned, u32>>& counts) {
    EXPECT_EQ(host().fail_reports.size(), counts.size());
    for (const auto& c : counts) {
      const std::vector<SimHost::FailReport> f = FailsOf(c.first);
      ASSERT_EQ(f.size(), 1u) << c.first;
      EXPECT_EQ(f[0].address, c.second) << c.first;
      EXPECT_EQ(f[0].value, 0x4444u) << c.first;
    }
  }
  // Program and verify of the window pass without a raise.
  void ProgramVerify(ImagePageInfo& w) {
    ASSERT_EQ(e->Program(w), OP_PASS);
    ASSERT_EQ(e->Verify(w), OP_PASS);
    ASSERT_TRUE(host().raises.empty());
  }
  // The code of the raise f made, 0 when none.
  u32 RaiseOf(const std::function<void()>& f) {
    const size_t before = host().raises.size();
    try {
      f();
    } catch (const HostException&) {
    }
    return host().raises.size() > before ? host().raises.back().code : 0;
  }
};

std::vector<u32> Range(u32 first, u32 last) {
  std::vector<u32> v;
  for (u32 b = first; b <= last; ++b) v.push_back(b);
  return v;
}

}  // namespace

// A factory bad block outside every partition neither counts nor shifts, and the
// blocks outside the partitions are left alone: blank check, program and verify
// pass on every socket, in the job and after the next power-up.
TEST(SkipJob, PartitionSkipLeavesBlocksOutsidePartitions) {
  for (u32 id : {0x95u, 0x78u}) {
    SCOPED_TRACE(id);
    Job job(id);
    job.Image(24, 0x95 + id);
    job.Smp({{0, 9, 6}, {12, 23, 8}});
    const std::vector<u32> bad[4] = {{2}, {10, 12}, {30, 1000}, {11, 15}};
    job.Up(bad);
    ASSERT_TRUE(job.host().fail_reports.empty());
    ImagePageInfo w = job.Window();
    ASSERT_EQ(job.e->BlankCheck(), OP_PASS);
    ASSERT_EQ(job.e->Program(w), OP_PASS);
    ASSERT_EQ(job.e->Verify(w), OP_PASS);
    EXPECT_TRUE(job.host().fail_reports.empty());
    // Partition 1 of 0x78 holds copies of image block 0 on all its blocks but
    // the last (logical 0 to 8); partition 2 is skipped as usual.
    const std::vector<u32> p1[4] = {{0, 1, 3, 4, 5, 6, 7, 8, 9}, Range(0, 8), Range(0, 8), Range(0, 8)};
    const std::vector<u32> p2[4] = {Range(12, 19), Range(13, 20), Range(12, 19), {12, 13, 14, 16, 17, 18, 19, 20}};
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      std::set<u32> used;
      const u32 first_count = id == 0x78 ? 9 : 6;
      for (u32 i = 0; i < first_count; ++i) {
        used.insert(p1[d][i]);
        for (u32 p : {0u, 63u}) EXPECT_TRUE(job.Holds(d, p1[d][i], id == 0x78 ? 0 : i, p)) << i;
      }
      for (u32 i = 0; i < 8; ++i) {
        used.insert(p2[d][i]);
        for (u32 p : {0u, 63u}) EXPECT_TRUE(job.Holds(d, p2[d][i], 12 + i, p)) << 12 + i;
      }
      for (u32 b = 0; b < 40; ++b) {
        if (!used.count(b) && std::find(bad[d].begin(), bad[d].end(), b) == bad[d].end()) {
          EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << b;
        }
      }
    }
    job.Again();
    EXPECT_TRUE(job.host().fail_reports.empty());
    EXPECT_EQ(job.e->Verify(w), OP_PASS);
    EXPECT_TRUE(job.host().fail_reports.empty());
  }
}

namespace {

// The signed list page of a socket: the signature, 00, FF FF, the count field
// (Mode4: one byte and two 00; Mode5: two bytes and two 00), the list, FF.
std::vector<u8> ListPage(bool mode5, const std::vector<u32>& bad) {
  std::vector<u8> p(kPageBytes, 0xFF);
  const std::string sig = mode5 ? "NAND002GMODE5" : "NAND128MMODE4";
  std::copy(sig.begin(), sig.end(), p.begin());
  p[13] = 0x00;
  const u32 count = (u32)bad.size() + 1;
  u32 at = 16;
  p[at++] = (u8)count;
  if (mode5) p[at++] = (u8)(count >> 8);
  p[at++] = 0;
  p[at++] = 0;
  for (u32 b : bad) {
    p[at++] = (u8)b;
    p[at++] = (u8)(b >> 8);
  }
  return p;
}

// The good blocks of a device, ascending.
std::vector<u32> Goods(const std::vector<u32>& bad) { return GoodBlocks(bad, 0, 1023); }

// Every page of block 0 holds the list page; image block a lies on the
// (first + a)-th good block counted from 0.
void ExpectSignedLayout(Job& job, unsigned d, const std::vector<u32>& bad, bool list, bool mode5, u32 blocks,
                        u32 first) {
  SCOPED_TRACE(d);
  const std::vector<u32> goods = Goods(bad);
  if (list) {
    const std::vector<u8> want = ListPage(mode5, bad);
    for (u32 p : {0u, 1u, 63u}) EXPECT_EQ(job.DevicePage(d, 0, p), want) << p;
  } else {
    EXPECT_TRUE(job.board.Dut(d).IsBlockErased(0));
  }
  for (u32 a = 0; a < blocks; ++a)
    for (u32 p : {0u, 63u}) EXPECT_TRUE(job.Holds(d, goods[first + a], a, p)) << a;
}

}  // namespace

// Mode4 with a 20-block window: block 0 of every socket receives its list page
// although the list block (logical C = 1024 - 300) lies far past the image; a
// list the count byte cannot hold fails its socket (count, 0x4444) and the
// others go on.
TEST(SkipJob, Mode4ListBlockPastShortImage) {
  Job job(0x35);
  job.Set("BB: max allowed", 300);
  job.Image(20, 0x35);
  std::vector<u32> many;
  for (u32 b = 100; b < 355; ++b) many.push_back(b);
  const std::vector<u32> bad[4] = {{}, {3, 700}, many, {1, 2}};
  job.Up(bad);
  job.ExpectShortFails({{2, 255}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
  for (unsigned d : {0u, 1u, 3u}) ExpectSignedLayout(job, d, bad[d], true, false, 20, 1);

  job.Again();
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.host().fail_reports[0].mask, 0x4u);
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
  for (unsigned d : {0u, 1u, 3u}) ExpectSignedLayout(job, d, bad[d], true, false, 20, 1);
}

// Mode5 with an image reaching past the list block (C = 1024 - 1000 = 24 image
// blocks, the list block logical 24 inside the image): a socket with exactly
// "BB: max allowed" bad blocks has no good block for its last image block and
// fails at the judgement; the other sockets pass. The image leaves the list
// block's slot erased.
TEST(SkipJob, Mode5SocketWithMaxBadBlocksFailsAtJudgement) {
  Job job(0x48);
  job.Set("BB: max allowed", 1000);
  job.Image(25, 0x48);
  std::fill(job.host().image.begin() + 24 * kPages * kPageBytes, job.host().image.end(), 0xFF);
  const std::vector<u32> bad[4] = {{}, Range(24, 1023), {5}, {7, 1023}};
  job.Up(bad);
  job.ExpectShortFails({{1, 1000}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
  for (unsigned d : {0u, 2u, 3u}) ExpectSignedLayout(job, d, bad[d], true, true, 24, 1);

  job.Again();
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
  for (unsigned d : {0u, 2u, 3u}) ExpectSignedLayout(job, d, bad[d], true, true, 24, 1);
}

// Mode4 with "device blocks offset" 1000 and 4 allowed bad blocks: 20 image
// blocks after the first 1001 good blocks, no list block; a socket with four bad
// blocks fails at the judgement. An offset leaving no image block is refused.
TEST(SkipJob, Mode4OffsetLayout) {
  Job job(0x35);
  job.Set("BB: max allowed", 4);
  job.Set("device blocks offset", 1000);
  job.Image(20, 0x3535);
  const std::vector<u32> bad[4] = {{5, 6, 7, 8}, {}, {1010}, {500, 1023}};
  job.Up(bad);
  job.ExpectShortFails({{0, 4}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  for (unsigned d : {1u, 2u, 3u}) ExpectSignedLayout(job, d, bad[d], false, false, 20, 1001);
  job.Again();
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.e->Verify(w), OP_PASS);

  Job refused(0x35);
  refused.Set("BB: max allowed", 20);
  refused.Set("device blocks offset", 1004);
  refused.Image(4, 1);
  EXPECT_EQ(refused.RaiseOf([&] { refused.Up(); }), 553u);
}

namespace {

// Block 1023 of an MTK6516 socket: re-mark pages 0, 1, 60 and 62, the socket's
// list (32-bit big-endian) on page 63, FF elsewhere; the image skipped from block 0.
void ExpectMtkLayout(Job& job, unsigned d, const std::vector<u32>& bad, u32 blocks) {
  SCOPED_TRACE(d);
  const std::string mark = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";
  for (u32 p = 0; p < kPages; ++p) {
    std::vector<u8> want(kPageBytes, 0xFF);
    if (p == 0 || p == 1 || p == 60 || p == 62) {
      std::copy(mark.begin(), mark.end(), want.begin());
      want[40] = 0x00;
      want[2 * (1024 + 24)] = 0x00;
    } else if (p == 63) {
      std::fill(want.begin(), want.end(), 0x00);
      for (size_t i = 0; i < bad.size(); ++i)
        for (u32 k = 0; k < 4; ++k) want[4 * i + k] = (u8)(bad[i] >> (24 - 8 * k));
    }
    EXPECT_EQ(job.DevicePage(d, 1023, p), want) << p;
  }
  const std::vector<u32> goods = Goods(bad);
  for (u32 a = 0; a < blocks; ++a) EXPECT_TRUE(job.Holds(d, goods[a], a, 0)) << a;
}

// A device untouched but for its factory marks (word 0 of page 0 of each bad block).
void ExpectUntouched(Job& job, unsigned d, const std::vector<u32>& bad) {
  SCOPED_TRACE(d);
  std::vector<u8> marked(kPageBytes, 0xFF);
  marked[2048] = marked[2049] = 0x00;
  for (u32 b = 0; b < 1024; ++b) {
    if (std::find(bad.begin(), bad.end(), b) == bad.end()) {
      EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << b;
      continue;
    }
    EXPECT_EQ(job.DevicePage(d, b, 0), marked) << b;
    for (u32 p = 1; p < kPages; ++p) EXPECT_EQ(job.DevicePage(d, b, p), std::vector<u8>(kPageBytes, 0xFF)) << b;
  }
}

}  // namespace

// MTK6516 with a 20-block image: the extra block (logical 1004) goes to block
// 1023 of every socket; the image is skipped from block 0.
TEST(SkipJob, Mtk6516ExtraBlockPastShortImage) {
  Job job(0xee);
  job.Image(20, 0xee);
  const std::vector<u32> bad[4] = {{}, {7, 300}, {15, 16}, {5}};
  job.Up(bad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  for (unsigned d = 0; d < 4; ++d) ExpectMtkLayout(job, d, bad[d], 20);
  job.Again();
  EXPECT_TRUE(job.host().fail_reports.empty());
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) ExpectMtkLayout(job, d, bad[d], 20);
}

// MTK6516 on a socket whose block 1023 is factory-bad: the extra block has no
// place there, so that socket fails at the judgement (count, 0x4444) and nothing
// is written to it; the others go on, in this job and the next.
TEST(SkipJob, Mtk6516LastBlockFactoryBad) {
  Job job(0xee);
  job.Image(20, 0xee6);
  const std::vector<u32> bad[4] = {{1022, 1023}, {3}, {5, 700}, {}};
  job.Up(bad);
  job.ExpectShortFails({{0, 2}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
  ExpectUntouched(job, 0, bad[0]);
  for (unsigned d = 1; d < 4; ++d) ExpectMtkLayout(job, d, bad[d], 20);

  job.Again();
  job.ExpectShortFails({{0, 2}});
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
  ExpectUntouched(job, 0, bad[0]);
  for (unsigned d = 1; d < 4; ++d) ExpectMtkLayout(job, d, bad[d], 20);
}

namespace {

// Nine contiguous slots (blocks: first, last, data blocks), the last ending at `end`.
void AvayaSlots(Job& job, u32 end) {
  const u32 slots[9][3] = {{0, 3, 4},     {4, 7, 4},     {8, 15, 8},     {16, 23, 8},       {24, 31, 8},
                           {32, 63, 32},  {64, 127, 64}, {128, 191, 64}, {192, end, 700}};
  for (u32 j = 0; j < 9; ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    job.Set(n + "Start", slots[j][0]);
    job.Set(n + "End", slots[j][1]);
    job.Set(n + "Length", slots[j][2]);
  }
}

u32 Le32(const std::vector<u8>& p, u32 at) { return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | (u32)p[at + 3] << 24; }

// Page 0 of block 0 on socket d: the header of the nine slots as the socket's
// skip places their first and last blocks, FF, then the spare marker FF 85 19.
void ExpectAvayaHeader(Job& job, unsigned d, const std::vector<u32>& bad, u32 end) {
  SCOPED_TRACE(d);
  const u32 bs = 64 * 2048;
  const u32 first[9] = {0, 4, 8, 16, 24, 32, 64, 128, 192}, last[9] = {3, 7, 15, 23, 31, 63, 127, 191, end};
  const u32 length[9] = {4, 4, 8, 8, 8, 32, 64, 64, 700};
  const char* names[9] = {"boot1", "boot2", "ctrl", "nvdata", "k0", "k1", "root0", "root1", "AvayaFS"};
  const std::vector<u32> goods = Goods(bad);
  const std::vector<u8> p = job.DevicePage(d, 0, 0);
  EXPECT_EQ(Le32(p, 0), 0xB005F1ADu);
  EXPECT_EQ(Le32(p, 4), 9u);
  u32 address = 0, size = 0;
  for (u32 e = 0; e < 9; ++e) {
    address = e == 0 ? bs * goods[first[0]] : address + size;
    size = bs * (goods[last[e]] - address / bs + 1);
    EXPECT_EQ(Le32(p, 8 + 28 * e), address) << e;
    EXPECT_EQ(Le32(p, 12 + 28 * e), bs * length[e]) << e;
    EXPECT_EQ(Le32(p, 16 + 28 * e), size) << e;
    std::vector<u8> name(16, 0x00);
    std::copy(names[e], names[e] + std::string(names[e]).size(), name.begin());
    EXPECT_EQ(std::vector<u8>(p.begin() + 20 + 28 * e, p.begin() + 36 + 28 * e), name) << e;
  }
  for (u32 i = 260; i < 428; ++i) ASSERT_EQ(p[i], 0x00) << i;
  for (u32 i = 428; i < 2048; ++i) ASSERT_EQ(p[i], 0xFF) << i;
  EXPECT_EQ(std::vector<u8>(p.begin() + 2048, p.begin() + 2051), (std::vector<u8>{0xFF, 0x85, 0x19}));
  for (u32 k = 1; k < 4; ++k)
    EXPECT_EQ(std::vector<u8>(p.begin() + 2048 + 16 * k, p.begin() + 2051 + 16 * k), std::vector<u8>(3, 0xFF));
  for (u32 a = 0; a < 8; ++a)
    for (u32 pg : {1u, 63u}) EXPECT_TRUE(job.Holds(d, goods[a], a, pg)) << a;
}

}  // namespace

// Avaya on this 16-bit device: the header page's spare word 0 holds FF 85, the
// target's 8-bit marker byte FF and its signature byte. Under "BB: mark mask"
// 0x00FF (the first byte of the mark word is the mark) the image check passes,
// and the next power-up reads block 0 good and keeps the layout.
TEST(SkipJob, AvayaHeaderWithFirstByteMarks) {
  const std::vector<u32> bad[4] = {{}, {2}, {600}, {40, 41}};
  {
    Job plain(0x10b);
    plain.Image(8, 0x10b);
    AvayaSlots(plain, 1003);
    plain.Up(bad);
    ImagePageInfo w = plain.Window();
    EXPECT_EQ(plain.RaiseOf([&] { plain.e->Program(w); }), 553u);
  }
  Job job(0x10b);
  job.Set("BB: mark mask", 0x00FF);
  job.Image(8, 0x10b);
  AvayaSlots(job, 1003);
  job.Up(bad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  EXPECT_TRUE(job.host().fail_reports.empty());
  for (unsigned d = 0; d < 4; ++d) ExpectAvayaHeader(job, d, bad[d], 1003);
  job.Again();
  EXPECT_TRUE(job.host().fail_reports.empty());
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
  EXPECT_TRUE(job.host().fail_reports.empty());
  for (unsigned d = 0; d < 4; ++d) ExpectAvayaHeader(job, d, bad[d], 1003);
}

// The last slot ending at the device's last block: a socket with a bad block
// has no place for the slot's end and fails at the judgement (count, 0x4444);
// the others go on.
TEST(SkipJob, AvayaLastSlotAtDeviceEnd) {
  Job job(0x10b);
  job.Set("BB: mark mask", 0x00FF);
  job.Image(8, 0x10b);
  AvayaSlots(job, 1023);
  const std::vector<u32> bad[4] = {{}, {2}, {}, {40, 41}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  job.ExpectShortFails({{1, 1}, {3, 2}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  for (unsigned d : {0u, 2u}) ExpectAvayaHeader(job, d, bad[d], 1023);
  job.Again();
  EXPECT_EQ(job.host().fail_reports.size(), 2u);
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
}

// Skip With ReedSolomonECC with 1000 allowed bad blocks: 24 image blocks and
// the extra block (logical 24), all skipped from block 0; a socket with exactly
// 1000 bad blocks has no good block for the extra block and fails at the
// judgement instead of stopping the job.
TEST(SkipJob, SkipWithReedSolomonMaxBadBlocks) {
  Job job(0xf2);
  job.Set("BB: max allowed", 1000);
  job.Image(25, 0xf2);
  const std::vector<u32> bad[4] = {{3}, {}, Range(24, 1023), {0x10, 0x11}};
  job.Up(bad);
  job.ExpectShortFails({{2, 1000}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  for (unsigned d : {0u, 1u, 3u}) {
    const std::vector<u32> goods = Goods(bad[d]);
    for (u32 a = 0; a < 25; ++a) EXPECT_TRUE(job.Holds(d, goods[a], a, 7)) << d << "/" << a;
  }
  job.Again();
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
}

namespace {

// A 0xc5 table page: the 2-bit map of the socket's bad blocks, the signature and
// version, the BCH code of bytes 0 to 519, FF.
std::vector<u8> Imx51TablePage(bool main, const std::vector<u32>& bad) {
  std::vector<u8> p(kPageBytes, 0xFF);
  for (u32 b : bad) p[b / 4] &= (u8) ~(3u << (2 * (b % 4)));
  const u8 sig[2][8] = {{0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF}, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF}};
  std::copy(sig[main], sig[main] + 8, p.begin() + 512);
  ecc::BBMgr_Skip_iMX51_2Kpage::ECC_Skip_iMX51_8BYTE(p.data(), p.data() + 520);
  return p;
}

}  // namespace

// i.MX51 2K-page tables with a 20-block image: page 0 of the two highest good
// blocks of every socket receives its main ("Bbt0") and mirror ("1tbB") table,
// the rest of those blocks is erased data past the image; partition data is
// skipped from block 0, its tail stays erased.
TEST(SkipJob, Imx51TablesPastShortImage) {
  const u32 bb = 64 * 2048;
  Job job(0xc5);
  job.Set("BB: max allowed", 20);
  job.Set("SMP Partition Number", 1);
  job.Set("SMP Partition 1 Start", 0);
  job.Set("SMP Partition 1 End", 20 * bb - 1);
  job.Set("SMP Partition 1 Length", 12 * bb);
  job.Image(20, 0xc5);
  const std::vector<u32> bad[4] = {{}, {5, 6}, {1023}, {3, 1021}};
  job.Up(bad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  const u32 top[4][2] = {{1023, 1022}, {1023, 1022}, {1022, 1021}, {1023, 1022}};
  auto check = [&]() {
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      EXPECT_EQ(job.DevicePage(d, top[d][0], 0), Imx51TablePage(true, bad[d]));
      EXPECT_EQ(job.DevicePage(d, top[d][1], 0), Imx51TablePage(false, bad[d]));
      for (u32 p : {1u, 63u}) EXPECT_EQ(job.DevicePage(d, top[d][0], p), std::vector<u8>(kPageBytes, 0xFF));
      const std::vector<u32> goods = Goods(bad[d]);
      for (u32 a = 0; a < 12; ++a) EXPECT_TRUE(job.Holds(d, goods[a], a, 0)) << a;
      for (u32 a = 12; a < 20; ++a) EXPECT_TRUE(job.board.Dut(d).IsBlockErased(goods[a])) << a;
    }
  };
  check();
  job.Again();
  EXPECT_TRUE(job.host().fail_reports.empty());
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
  check();

  // Data over the blocks reserved for bad blocks (1004 to 1021) has no place.
  Job over(0xc5);
  over.Set("BB: max allowed", 20);
  over.Set("SMP Partition Number", 1);
  over.Set("SMP Partition 1 Start", 1000 * bb);
  over.Set("SMP Partition 1 End", 1010 * bb - 1);
  over.Set("SMP Partition 1 Length", 6 * bb);
  over.Image(4, 1);
  EXPECT_EQ(over.RaiseOf([&] { over.Up(); }), 553u);
}

// Settings these schemes cannot hold are refused at Initialize with 553.
TEST(SkipJob, RefusedSettings) {
  struct Case {
    u32 scheme;
    const char* name;
    u32 value;
    u32 code;
  } cases[] = {
      {0xf7, "Special partition end block", 65536 + 1000, 553},
      {0xf7, "Special partition end block", 65535, 0},
      {0x48, "device blocks offset", 1004, 553},
      {0x48, "device blocks offset", 1003, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.value));
    Job job(c.scheme);
    job.Set("BB: max allowed", 20);
    job.Set(c.name, c.value);
    job.Image(2, 7);
    EXPECT_EQ(job.RaiseOf([&] { job.Up(); }), c.code);
  }
}

// HCC EFFS with 1023 allowed bad blocks: a list longer than the table holds
// (1021 entries) fails its socket (count, 0x4444); the others get their table
// page in the last page of block 0.
TEST(SkipJob, HccEffsListThatDoesNotFit) {
  Job job(0xa6);
  job.Set("BB: max allowed", 1023);
  job.Image(1, 0xa6);
  const std::vector<u32> bad[4] = {{}, Range(1, 1022), {17, 300}, Range(1, 1021)};
  job.Up(bad);
  job.ExpectShortFails({{1, 1022}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  for (unsigned d : {0u, 2u, 3u}) {
    SCOPED_TRACE(d);
    const std::vector<u8> p = job.DevicePage(d, 0, 63);
    EXPECT_EQ(std::vector<u8>(p.begin(), p.begin() + 4), (std::vector<u8>{0x42, 0x23, 0x1A, 0xBB}));
    EXPECT_EQ(p[8] | p[9] << 8, (int)bad[d].size());
    for (size_t i = 0; i < bad[d].size(); ++i) ASSERT_EQ(p[10 + 2 * i] | p[11 + 2 * i] << 8, (int)bad[d][i]) << i;
    for (size_t i = 10 + 2 * bad[d].size(); i < 2052; ++i) ASSERT_EQ(p[i], 0xFF) << i;
    EXPECT_EQ(std::vector<u8>(p.begin() + 2056, p.begin() + 2060), (std::vector<u8>{0x53, 0x74, 0x98, 0x78}));
    EXPECT_TRUE(job.Holds(d, 0, 0, 62));
  }
  job.Again();
  EXPECT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.e->Verify(w), OP_PASS);
}

// MTK6516 with 1023 allowed bad blocks: a list longer than the list page holds
// (528 entries of 4 bytes) fails its socket (count, 0x4444); the others go on.
TEST(SkipJob, Mtk6516ListThatDoesNotFit) {
  Job job(0xee);
  job.Set("BB: max allowed", 1023);
  job.Image(1, 0xee);
  const std::vector<u32> bad[4] = {{}, Range(1, 529), Range(1, 528), {9}};
  job.Up(bad);
  job.ExpectShortFails({{1, 529}});
  ImagePageInfo w = job.Window();
  job.ProgramVerify(w);
  const std::vector<u8> list = job.DevicePage(2, 1023, 63);
  for (u32 i = 0; i < 528; ++i) ASSERT_EQ(list[4 * i] << 24 | list[4 * i + 1] << 16 | list[4 * i + 2] << 8 | list[4 * i + 3], (int)i + 1);
  EXPECT_TRUE(job.Holds(3, 0, 0, 5));
}

// A structure block inside the image (50 blocks, "BB: max allowed" 1000: the
// list block or extra block is logical 1024 - 1000 = 24): an image holding data
// there is refused at Initialize with 41, since that block's data would never be
// written; the same image with that block erased runs, in this job and the next.
TEST(SkipJob, StructureSlotInsideImage) {
  const u32 kBlockBytes = kPages * kPageBytes;
  for (u32 id : {0xeeu, 0x35u, 0x48u}) {
    SCOPED_TRACE(id);
    // The message gives the image's bytes up to its last page holding data.
    for (u32 last : {24u, 49u}) {
      Job job(id);
      job.Set("BB: max allowed", 1000);
      job.Image(50, id);
      std::vector<u8>& img = job.host().image;
      // Blocks 24 and up erased but one byte of page 63 of block 24 (and of block 49).
      std::fill(img.begin() + 24 * kBlockBytes, img.end(), 0xFF);
      img[24 * kBlockBytes + 63 * kPageBytes + 100] = 0x5A;
      img[last * kBlockBytes + 63 * kPageBytes + 7] = 0x00;
      EXPECT_EQ(job.RaiseOf([&] { job.Up(); }), 41u);
      ASSERT_FALSE(job.host().raises.empty());
      EXPECT_EQ(job.host().raises.back().message,
                "User data image size exceeds maximum available size (" + std::to_string((last + 1) * kBlockBytes) +
                    " bytes provided, " + std::to_string(24 * kBlockBytes) + " bytes max)");
    }
    Job job(id);
    job.Set("BB: max allowed", 1000);
    job.Image(50, id + 1);
    std::fill(job.host().image.begin() + 24 * kBlockBytes, job.host().image.end(), 0xFF);
    const std::vector<u32> bad[4] = {{}, {3, 700}, Range(100, 120), {5}};
    job.Up(bad);
    ASSERT_TRUE(job.host().fail_reports.empty());
    ImagePageInfo w = job.Window();
    job.ProgramVerify(w);
    auto check = [&]() {
      for (unsigned d = 0; d < 4; ++d) {
        if (id == 0xee)
          ExpectMtkLayout(job, d, bad[d], 24);
        else
          ExpectSignedLayout(job, d, bad[d], true, id == 0x48, 24, 1);
      }
    };
    check();
    job.Again();
    EXPECT_TRUE(job.host().fail_reports.empty());
    EXPECT_EQ(job.e->Verify(w), OP_PASS);
    check();
  }
}

// Partition skip with "Special BB Mark Valid" 1 and "Bad Block Marker Offset" 7:
// a fresh device's factory mark in spare word 0 alone makes its block bad, as a
// block of all 0x00 does; the image is placed past both, and a second job that
// erases and programs the same devices loses no good block.
TEST(SkipJob, PartitionSkipSpecialMarkInWordZeroOnly) {
  for (u32 id : {0x42u, 0x95u}) {
    SCOPED_TRACE(id);
    Job job(id);
    job.Image(24, 0x420 + id);
    UnmarkImageSpare(job);
    job.Smp({{0, 9, 6}, {12, 23, 8}});
    job.Set("Special BB Mark Valid", 1);
    job.Set("Bad Block Marker Offset", 7);
    PlantWordZeroMarks(job);
    const std::vector<u32>(&bad)[4] = kWordZeroBad;
    job.Up();
    ImagePageInfo w = job.Window();
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      // The second job erases and programs the devices again.
      if (pass) job.Again();
      EXPECT_TRUE(job.host().fail_reports.empty());
      if (pass) {
        ASSERT_EQ(job.e->Erase(), OP_PASS);
      }
      job.ProgramVerify(w);
      EXPECT_TRUE(job.host().fail_reports.empty());
      for (unsigned d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        const std::vector<u32> p1 = GoodBlocks(bad[d], 0, 9), p2 = GoodBlocks(bad[d], 12, 23);
        for (u32 i = 0; i < 6; ++i) EXPECT_TRUE(job.Holds(d, p1[i], i, 0) && job.Holds(d, p1[i], i, 63)) << i;
        for (u32 i = 0; i < 8; ++i)
          EXPECT_TRUE(job.Holds(d, p2[i], 12 + i, 0) && job.Holds(d, p2[i], 12 + i, 63)) << 12 + i;
      }
      ExpectWordZeroMarks(job);
    }
  }
}
