// The plain skip schemes that need a 64-word spare area or an 8-bit bus, in
// whole jobs on such a device: 2048 + 64 bytes a page, 128 blocks, 8 bad blocks
// allowed. Four sockets with their own factory bad blocks; every page of every
// block checked against plain skipping from block 0, then a second job on the
// same devices.
#include <algorithm>
#include <map>

#include "GeometryJob.h"

namespace {

typedef std::vector<u32> Blocks;
typedef std::vector<u8> Bytes;

const u32 kBlocks = 128, kMaxBad = 8, kPages = 64;

bool Listed(const Blocks& bad, u32 b) { return std::find(bad.begin(), bad.end(), b) != bad.end(); }

JobGeometry LargeSpare(u32 mark) {
  JobGeometry g;
  g.blocks = kBlocks;
  g.max_bad = kMaxBad;
  g.mark_spare_word = mark;
  return g;
}

struct Case {
  const char* what;
  u32 id;
  std::map<std::string, u32> settings;
  Blocks bad[4];
  int failing;         // socket index failed at power-up for a bad block in its good range, -1 none
  u32 failing_block;   // that block
  u32 programmed;      // logical blocks programmed of the image
  u32 image_blocks;
  u32 mark = 0;  // spare byte of the devices' factory marks
};

// What each good block of a device holds: logical j on the j-th good block.
std::vector<std::vector<Bytes>> Layout(GeometryJob& job, const Blocks& bad, u32 programmed) {
  std::vector<std::vector<Bytes>> w(kBlocks, std::vector<Bytes>(kPages));
  u32 phys = 0;
  for (u32 j = 0; j < programmed; ++j, ++phys) {
    while (Listed(bad, phys)) ++phys;
    for (u32 p = 0; p < kPages; ++p) w[phys][p].assign(job.ImagePage(j, p), job.ImagePage(j, p) + job.geo.PageBytes());
  }
  return w;
}

void TwoJobs(const Case& c) {
  SCOPED_TRACE(c.what);
  GeometryJob job(LargeSpare(c.mark), c.id);
  for (const auto& s : c.settings) job.Set(s.first, s.second);
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : c.bad[d]) job.dut(d).SetBadBlock(b);
  for (u32 seed : {1u, 2u}) {
    SCOPED_TRACE("job " + std::to_string(seed));
    job.MakeImage(c.image_blocks, c.id * 16 + seed);
    const GeometryRun r = job.Run();
    ASSERT_TRUE(CleanRun(r, c.failing));
    if (c.failing >= 0) {
      EXPECT_EQ(r.up[0].address, c.failing_block * 4096 + 2048);
      EXPECT_EQ(r.up[0].value, 0u);
    }
    for (unsigned d = 0; d < 4; ++d) {
      if ((int)d == c.failing) {
        for (u32 b = 0; b < kBlocks; ++b) EXPECT_TRUE(Listed(c.bad[d], b) || job.dut(d).IsBlockErased(b)) << b;
        EXPECT_TRUE(job.board.Damage(d).empty()) << job.board.Damage(d)[0].Describe();
        continue;
      }
      // 0x58: the engine marks every page of the bad blocks at program time.
      job.ExpectPages(d, c.bad[d], Layout(job, c.bad[d], c.programmed), c.id == 0x58);
      for (u32 b : c.bad[d]) {
        EXPECT_EQ(job.dut(d).ReadWord(b, 0, 2048 + c.mark), 0x00) << "factory mark of block " << b;
        for (u32 p = 0; c.id == 0x58 && p < kPages; ++p)
          for (u32 k = 0; k < 4; ++k) EXPECT_EQ(job.dut(d).ReadWord(b, p, 2053 + 16 * k), 0x00) << b << " page " << p;
      }
    }
  }
}

}  // namespace

// Socket 0 clean; 1 a bad block in the image; 2 the last two blocks; 3 a bad
// block where the scheme needs good ones (or two in the image: the private
// area's last block, a run from block 1).
TEST(ByteDeviceGeometryJob, SkipSchemesTwoJobs) {
  const Case cases[] = {
      {"Inventec: blocks 0 to 9 good", 0x58, {}, {{}, {12}, {126, 127}, {9}}, 3, 9, 40, 40},
      {"required good blocks 20 to 24", 0x5e,
       {{"Required good block area: Start block", 20}, {"Required good block area: Number of blocks", 5}},
       {{}, {12}, {126, 127}, {20}}, 3, 20, 40, 40},
      {"private area of 100 blocks, image as large", 0x6b, {{"Blocks of Private Area", 100}},
       {{}, {12}, {126, 127}, {50, 99}}, -1, 0, 100, 100},
      {"Magellan: the mark in spare byte 5 of an 8-bit device", 0x96, {}, {{}, {12}, {126, 127}, {1, 2}}, -1, 0,
       kBlocks - kMaxBad, kBlocks - kMaxBad, 5},
  };
  for (const Case& c : cases) TwoJobs(c);
}
