// The boot-area replacement schemes in whole jobs on a device whose page
// geometry their table knows: an 8-bit bus, 2048 + 64 bytes a page, 64 pages a
// block (a boot area of 512 blocks, the top 32 of them the reserve), 520 blocks.
// Four sockets with their own factory bad blocks; every page of every block
// checked against the replacement worked out from the formats, then a second
// job on the same devices.
#include <algorithm>
#include <map>

#include "GeometryJob.h"

namespace {

typedef std::vector<u32> Blocks;
typedef std::vector<u8> Bytes;

const u32 kBlocks = 520, kB = 512, kR = 32, kPages = 64;

bool Listed(const Blocks& bad, u32 b) { return std::find(bad.begin(), bad.end(), b) != bad.end(); }

JobGeometry BootAreaDevice() {
  JobGeometry g;
  g.blocks = kBlocks;
  g.max_bad = 8;
  return g;
}

// Where data block j goes: itself, or for the k-th bad data block the (k + 1)-th
// good block of the boot area counted down from its top.
u32 Placed(const Blocks& bad, u32 j) {
  if (!Listed(bad, j)) return j;
  u32 k = 0;
  for (u32 b : bad) k += b < j;
  for (u32 p = kB - 1;; --p)
    if (!Listed(bad, p) && k-- == 0) return p;
}

struct Case {
  const char* what;
  u32 id;
  std::map<std::string, u32> settings;
  Blocks bad[4];
  int failing;  // socket index over its limit, -1 none
};

void TwoJobs(const Case& c) {
  SCOPED_TRACE(c.what);
  GeometryJob job(BootAreaDevice(), c.id);
  for (const auto& s : c.settings) job.Set(s.first, s.second);
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : c.bad[d]) job.dut(d).SetBadBlock(b);
  // A short image, then the whole data part with data at both ends.
  for (u32 blocks : {12u, kB - kR}) {
    SCOPED_TRACE("image blocks " + std::to_string(blocks));
    job.MakeImage(blocks, c.id + blocks);
    std::vector<u8>& img = job.host().image;
    if (blocks > 24)
      std::fill(img.begin() + (long)(12 * job.geo.BlockBytes()), img.end() - (long)(12 * job.geo.BlockBytes()), (u8)0xFF);
    const GeometryRun r = job.Run();
    ASSERT_TRUE(CleanRun(r, c.failing));
    for (unsigned d = 0; d < 4; ++d) {
      std::vector<std::vector<Bytes>> want(kBlocks, std::vector<Bytes>(kPages));
      for (u32 j = 0; (int)d != c.failing && j < blocks; ++j)
        for (u32 p = 0; p < kPages; ++p) {
          const u8* src = job.ImagePage(j, p);
          if (std::all_of(src, src + job.geo.PageBytes(), [](u8 x) { return x == 0xFF; })) continue;
          want[Placed(c.bad[d], j)][p].assign(src, src + job.geo.PageBytes());
        }
      job.ExpectPages(d, c.bad[d], want);
    }
  }
}

}  // namespace

// Socket 0 clean; 1 two bad data blocks; 2 the same and the boot area's top
// block; 3 the last data block and a reserve block (or, with an allowance of
// two, three bad blocks in the boot area).
TEST(BootAreaGeometryJob, ReplacementFromTheTopTwoJobs) {
  const Case cases[] = {
      {"no map", 0x7f, {}, {{}, {5, 7}, {5, 7, 511}, {479, 500}}, -1},
      {"no map, allowance 2", 0xa9, {{"# of Allowable Bad Blocks in Boot Area", 2}},
       {{}, {5, 7}, {5, 7, 511}, {479, 515}}, 2},
  };
  for (const Case& c : cases) TwoJobs(c);
}
