// The Voicemate2 layout in whole jobs on a device large enough for its zones:
// 2048 blocks of 4 pages of 1024 + 32 words on a 16-bit bus. Four sockets with
// their own factory bad blocks (under a pair region, a zone pair, the triple
// region and the last region); every page of every block checked against the
// layout worked out from the formats, then a second job on the same devices.
#include <cstring>

#include "GeometryJob.h"
#include "Hamming.h"
#include "SkipModel.h"

namespace {

using skipmodel::Blocks;
using skipmodel::Good;
using skipmodel::Listed;
typedef std::vector<u8> Bytes;

const u32 kN = 2048, kPpb = 4, kP = 2112, kA = 2048 * kPpb;

JobGeometry Vm2Geometry() {
  JobGeometry g;
  g.bus_width = 16;
  g.blocks = kN;
  g.pages = kPpb;
  g.main_words = 1024;
  g.spare_words = 32;
  g.max_bad = 20;
  return g;
}

u32 Z(u32 z) { return kN - 1524 + 398 * z; }

// The first run of n good blocks at or after b.
u32 Run(const Blocks& bad, u32 b, u32 n) {
  for (;;) {
    u32 last = 0;
    bool hit = false;
    for (u32 i = 0; i < n; ++i)
      if (Listed(bad, b + i)) hit = true, last = i;
    if (!hit) return b;
    b += last + 1;
  }
}

void PutBe(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = (u8)(v >> (24 - 8 * i));
}
u32 GetBe(const u8* p) { return (u32)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
u32 Code4(u32 word) {
  u8 b[4];
  PutBe(b, word);
  return (u32)ecc::BBMgr_Voicemate2::tools_calculate_ecc(b, 4);
}

// One socket's regions and translation.
struct Vm2Map {
  u32 pair[7], triple, zone[3][2];
  std::vector<u32> phys = std::vector<u32>(kN);

  explicit Vm2Map(const Blocks& bad) {
    pair[0] = Run(bad, 65, 2);
    for (int k = 1; k < 7; ++k) pair[k] = Run(bad, pair[k - 1] + 2, 2);
    triple = Run(bad, pair[6] + 2, 3);
    for (u32 z = 0; z < 3; ++z) zone[z][0] = Run(bad, Z(z), 2), zone[z][1] = Run(bad, zone[z][0] + 2, 2);
    auto skip = [&](u32 c, u32 from, u32 last) { return std::min(Good(bad, from, c - from), last); };
    for (u32 c = 0; c < kN; ++c) {
      u32& p = phys[c];
      if (c == 0) p = skip(c, 0, 0);
      else if (c <= 64) p = skip(c, 1, 64);
      else if (c <= 78) p = pair[(c - 65) / 2] + (c - 65) % 2;
      else if (c <= 81) p = triple + (c - 79);
      else if (c <= 192) p = 192;
      else if (c <= 448) p = skip(c, 193, 448);
      else if (c <= 512) p = skip(c, 449, 512);
      else if (c < Z(0)) p = skip(c, 513, Z(0) - 1);
      else if (c >= kN - 330) p = skip(c, kN - 330, kN - 1);
      else {
        const u32 z = (c - Z(0)) / 398, q = c - Z(z);
        if (q < 2) p = zone[z][0] + q;
        else if (q < 4) p = zone[z][1] + q - 2;
        else if (q < 68) p = std::min(Good(bad, zone[z][1] + 2, q - 4), Z(z) + 67);
        else p = skip(c, Z(z) + 68, Z(z) + 397);
      }
    }
  }
};

// Socket 0 clean; 1 a bad block in pair 0; 2 one in the first region and one in
// zone 0's first pair; 3 one in the triple, one in zone 1 and one in the last region.
const Blocks kBad[4] = {{}, {66}, {5, Z(0) + 1}, {80, 1000, 2040}};

// Image blocks that carry data: none where regions share or hold a block.
bool Blank(u32 c) {
  if (c >= 82 && c <= 192) return true;
  for (u32 end : {64u, 448u, 512u, Z(0) - 1, kN - 1})
    if (c + 3 > end && c <= end) return true;
  for (u32 z = 0; z < 3; ++z)
    if ((c + 3 > Z(z) + 67 && c <= Z(z) + 67) || (c + 3 > Z(z) + 397 && c <= Z(z) + 397)) return true;
  return false;
}

// Table words: (image block, byte offset, the block the word points into).
struct TableWord {
  u32 block, offset, target;
};
const TableWord kWords[] = {
    {Z(0) + 0, 0, Z(0) + 4},   {Z(0) + 0, 40, Z(0) + 70}, {Z(0) + 1, 8, Z(0) + 2},
    {Z(1) + 68, 16, Z(1) + 80}, {79, 4, 79},               {79, 100, 81},
};
bool TableBlock(u32 c) {
  for (u32 z = 0; z < 3; ++z)
    if (c == Z(z) || c == Z(z) + 1 || c == Z(z) + 68) return true;
  return c == 79;
}

class Vm2Jobs {
 public:
  Vm2Jobs() : job(Vm2Geometry(), 0x33) {}
  GeometryJob job;

  size_t At(u32 block) const { return (size_t)block * kPpb * kP; }

  void MakeImage(u32 seed) {
    job.MakeImage(kN, seed);
    std::vector<u8>& img = job.host().image;
    for (u32 c = 0; c < kN; ++c)
      if (Blank(c) || TableBlock(c)) std::fill_n(img.begin() + (long)At(c), kPpb * kP, (u8)0xFF);
    for (const TableWord& w : kWords) PutBe(&img[At(w.block) + w.offset], w.target * kA + 0x123 + w.offset);
  }

  std::vector<std::vector<Bytes>> Layout(const Blocks& bad) {
    const Vm2Map m(bad);
    std::vector<std::vector<Bytes>> out(kN, std::vector<Bytes>(kPpb));
    const std::vector<u8>& img = job.host().image;
    std::vector<Bytes> blocks(kN);  // the socket's own copy of each image block
    for (u32 c = 0; c < kN; ++c) blocks[c].assign(img.begin() + (long)At(c), img.begin() + (long)At(c + 1));
    for (const TableWord& w : kWords) {
      const u32 word = GetBe(&img[At(w.block) + w.offset]), c = word / kA;
      const u32 t = w.block == 79 ? m.triple + 2 : m.phys[c];
      if (t == c) continue;
      const u32 moved = word + kA * (t - c);
      PutBe(&blocks[w.block][w.offset], moved);
      // The code word goes to the same offset of the table's companion block.
      const u32 companion = w.block == 79 ? 80 : (w.block - Z(0)) % 398 == 68 ? w.block + 1 : w.block + 2;
      PutBe(&blocks[companion][w.offset], Code4(moved));
    }
    // The management block: page 0 of logical blocks 0 and 65.
    Bytes mb(kP, 0xFF);
    std::memcpy(&mb[0], "Voicemate2", 10);
    auto field = [&](u32 f, u32 block) {
      const u32 off = f <= 99 ? 10 + 4 * f : f < 200 ? 128 + 4 * (f - 100) : 256 + 4 * (f - 200);
      PutBe(&mb[off], block * kA);
    };
    field(0, Good(bad, 1, 0));
    field(1, 65);
    for (int k = 0; k < 7; ++k) field(2 + 2 * k, m.pair[k]), field(3 + 2 * k, m.pair[k] + 2);
    field(16, m.triple), field(17, m.triple + 3), field(18, m.triple + 3);
    field(19, 193), field(20, Good(bad, 193, 0)), field(21, 449), field(22, Good(bad, 449, 0));
    field(23, 513), field(24, kN - 330), field(25, kN);
    for (u32 z = 0; z < 3; ++z) {
      const u32 g = Good(bad, Z(z) + 68, 0);
      field(100 + 6 * z, m.zone[z][0]), field(101 + 6 * z, m.zone[z][1]), field(102 + 6 * z, Z(z) + 68);
      field(103 + 6 * z, g), field(104 + 6 * z, Good(bad, g + 1, 0)), field(105 + 6 * z, Z(z) + 398);
    }
    PutBe(&mb[124], (u32)ecc::BBMgr_Voicemate2::tools_calculate_ecc(&mb[0], 128));
    PutBe(&mb[252], (u32)ecc::BBMgr_Voicemate2::tools_calculate_ecc(&mb[128], 128));
    for (u32 j = 0; j < bad.size(); ++j) field(200 + j, bad[j]);
    // Later logical blocks land last where several share a physical block.
    for (u32 c = 0; c < kN; ++c)
      for (u32 p = 0; p < kPpb; ++p) {
        const u8* src = (c == 0 || c == 65) && p == 0 ? mb.data() : &blocks[c][p * kP];
        if (std::all_of(src, src + kP, [](u8 v) { return v == 0xFF; })) continue;
        out[m.phys[c]][p].assign(src, src + kP);
      }
    return out;
  }

  void ExpectDevice(unsigned d, const Blocks& bad) { job.ExpectPages(d, bad, Layout(bad)); }
};

}  // namespace

// Two jobs with different images on the same devices.
TEST(Voicemate2GeometryJob, RegionsZonesAndManagementBlockTwoJobs) {
  Vm2Jobs t;
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : kBad[d]) t.job.dut(d).SetBadBlock(b);
  for (u32 seed : {0x33u, 0x3333u}) {
    SCOPED_TRACE("image " + std::to_string(seed));
    t.MakeImage(seed);
    const GeometryRun r = t.job.Run();
    ASSERT_TRUE(r.raises.empty()) << r.raises[0].code << " " << r.raises[0].message;
    EXPECT_TRUE(r.up.empty());
    EXPECT_TRUE(r.ops.empty());
    EXPECT_EQ(r.program, OP_PASS);
    EXPECT_EQ(r.verify, OP_PASS);
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, kBad[d]);
  }
}
