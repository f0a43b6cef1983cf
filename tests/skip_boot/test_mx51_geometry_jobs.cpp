// The i.MX51 boot layout in whole jobs on the device it serves: an 8-bit bus,
// 4096 + 224 bytes a page, 128 blocks. Four sockets with their own factory bad
// blocks (one under the boot blocks, one under the bad-block page); every page
// of every block checked against the layout worked out from the formats, then a
// second job on the same devices.
#include <cstring>

#include "BchCodes.h"
#include "GeometryJob.h"
#include "SkipModel.h"

namespace {

using skipmodel::Blocks;
using skipmodel::Good;
using skipmodel::Listed;
typedef std::vector<u8> Bytes;

const u32 kN = 128, kMaxBad = 8, kPages = 64, kP = 4320, kStructBytes = 0x4380, kDbbt = 8;

JobGeometry Mx51Geometry() {
  JobGeometry g;
  g.blocks = kN;
  g.max_bad = kMaxBad;
  g.main_words = 4096;
  g.spare_words = 224;
  return g;
}

u32 Entry(u32 k) { return 96 + 48 * k + (96 + 48 * k > 512 ? 26 : 0); }
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = (u8)(v >> (8 * i));
}
u32 Get32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | (u32)p[3] << 24; }
void Code(u8* at) {  // the 14 code bytes of the 524 bytes before them
  u8 ecc[16];
  ecc::BBMgr_Skip_MX51::ECC_Skip_MX51_14BYTE(at - 524, ecc);
  std::memcpy(at, ecc, 14);
}

class Mx51Jobs {
 public:
  Mx51Jobs() : job(Mx51Geometry(), 0xb1) {}
  GeometryJob job;

  // An image over the whole device with `data` blocks of data (the rest blank),
  // the boot structure at the start of block N - 4 (entries: boot blocks N - 4
  // and N - 3, then the bad-block page's block, then free ones) and the letters
  // BADT in that page.
  void MakeImage(u32 data, u32 seed) {
    job.MakeImage(kN, seed);
    std::vector<u8>& img = job.host().image;
    std::fill(img.begin() + (size_t)data * job.geo.BlockBytes(), img.begin() + (size_t)(kN - 4) * job.geo.BlockBytes(),
              (u8)0xFF);
    u8* dps = &img[(size_t)(kN - 4) * job.geo.BlockBytes()];
    std::memcpy(dps, "\xB1\xB1\x0D\x40", 4);
    const u32 blocks[16] = {kN - 4, kN - 3, kDbbt};
    for (u32 k = 0; k < 16; ++k) {
      Put32(dps + Entry(k) + 4, k < 3 ? k : 255);
      Put32(dps + Entry(k) + 8, blocks[k]);
    }
    std::memcpy(&img[(size_t)kDbbt * job.geo.BlockBytes()], "BADT", 4);
  }

  // What each good block of one device must hold.
  std::vector<std::vector<Bytes>> Layout(const Blocks& bad) {
    std::vector<std::vector<Bytes>> w(kN, std::vector<Bytes>(kPages));
    std::vector<u32> map(kN, 0xFFFFFFFFu);
    for (u32 j = 0; j < kN - kMaxBad; ++j) map[j] = Good(bad, 0, j);
    for (u32 i = kN - 4; i < kN; ++i) map[i] = skipmodel::TopDown(bad, i, kN);
    // Programmed: the data area up to N - max - 4 and the four boot blocks.
    for (u32 j = 0; j < kN; ++j) {
      if (j > kN - kMaxBad - 4 && j < kN - 4) continue;
      for (u32 p = 0; p < kPages; ++p) {
        const u8* src = job.ImagePage(j, p);
        if (std::all_of(src, src + kP, [](u8 v) { return v == 0xFF; })) continue;
        w[map[j]][p].assign(src, src + kP);
      }
    }
    // The socket's copy of the boot structure in pages 0 to 3 of each boot block.
    Bytes dps(job.ImagePage(kN - 4, 0), job.ImagePage(kN - 4, 0) + kStructBytes);
    Put32(&dps[40], 0xCB000002u);
    Put32(&dps[52], map[kN - kMaxBad - 4]);
    Put32(&dps[56], 1);
    Put32(&dps[60], 1);
    Put32(&dps[68], (u32)bad.size());
    for (u32 k = 0; k < 16; ++k)
      if (Get32(&dps[Entry(k) + 4]) != 255) Put32(&dps[Entry(k) + 8], map[Get32(&dps[Entry(k) + 8])]);
    Code(&dps[524]);
    Code(&dps[538 + 524]);
    for (u32 i = kN - 4; i < kN; ++i)
      for (u32 p = 0; p < 4; ++p) w[map[i]][p].assign(&dps[p * kP], &dps[p * kP] + kP);
    // The bad-block page: count and list on a socket with bad blocks.
    Bytes& dbbt = w[map[kDbbt]][0];
    if (!bad.empty()) {
      Put32(&dbbt[4], (u32)bad.size());
      for (size_t i = 0; i < bad.size(); ++i) Put32(&dbbt[8 + 4 * i], bad[i]);
      Code(&dbbt[524]);
    }
    return w;
  }

  void ExpectDevice(unsigned d, const Blocks& bad) { job.ExpectPages(d, bad, Layout(bad)); }
};

// Socket 0 clean; 1 a bad block in the data area; 2 the last block bad (the boot
// blocks move down); 3 the bad-block page's block and two boot blocks bad.
const Blocks kBad[4] = {{}, {5}, {127}, {8, 124, 125}};

}  // namespace

// The whole device's image, then one with a short data area, on the same devices.
TEST(Mx51GeometryJob, BootBlocksAndBadBlockPageTwoJobs) {
  Mx51Jobs t;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : kBad[d]) t.job.dut(d).SetBadBlock(b);
  for (u32 data : {kN - kMaxBad - 3, 12u}) {
    SCOPED_TRACE("data blocks " + std::to_string(data));
    t.MakeImage(data, 0xB1B1u + data);
    const GeometryRun r = t.job.Run();
    ASSERT_TRUE(CleanRun(r));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, kBad[d]);
  }
}
