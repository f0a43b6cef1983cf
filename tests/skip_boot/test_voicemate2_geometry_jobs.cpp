// The Voicemate2 layouts in whole jobs on devices large enough for their zones:
// 2048 (2560) blocks of 4 pages of 1024 + 32 words on a 16-bit bus. Four sockets with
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

const u32 kPpb = 4, kP = 2112, kA = 2048 * kPpb;

// The two layouts: 0x33 (three zones 330 blocks before the end, a last region)
// and 0x41 (L zones up to the end).
struct Variant {
  u32 id, blocks, zones;
  bool later;  // the 1.27 layout
  u32 Z(u32 z) const { return later ? blocks - 398 * (zones - z) : blocks - 1524 + 398 * z; }
  // Region ends a skip count is held at (before the zones).
  std::vector<u32> Ends() const {
    if (later) return {64u, 384u, 448u, Z(0) - 1};
    return {64u, 448u, 512u, Z(0) - 1, blocks - 1};
  }
  u32 SharedFirst() const { return later ? 88 : 82; }
  u32 Shared() const { return later ? 128 : 192; }
  // The fixed tables: image block, companion, and the region block they point into.
  std::vector<u32> Fixed() const { return later ? std::vector<u32>{80, 84} : std::vector<u32>{79}; }
};
const Variant kVm2 = {0x33, 2048, 3, false}, kVm2_1 = {0x41, 2560, 5, true};

JobGeometry Vm2Geometry(const Variant& v) {
  JobGeometry g;
  g.bus_width = 16;
  g.blocks = v.blocks;
  g.pages = kPpb;
  g.main_words = 1024;
  g.spare_words = 32;
  g.max_bad = 20;
  return g;
}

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
u32 Code128(const u8* p) { return (u32)ecc::BBMgr_Voicemate2::tools_calculate_ecc(p, 128); }
u32 Code4(u32 word) {
  u8 b[4];
  PutBe(b, word);
  return (u32)ecc::BBMgr_Voicemate2::tools_calculate_ecc(b, 4);
}

// One socket's regions, translation and management-block fields.
struct Vm2Map {
  const Variant& v;
  std::vector<u32> phys, fields;  // fields: (number, block) pairs
  u32 zone[5][2] = {};
  std::vector<u32> fixed_target;  // per fixed table, the block its words move into

  Vm2Map(const Variant& var, const Blocks& bad) : v(var), phys(var.blocks) {
    const u32 n = v.blocks;
    auto skip = [&](u32 c, u32 from, u32 last) { return std::min(Good(bad, from, c - from), last); };
    auto field = [&](u32 f, u32 block) { fields.push_back(f), fields.push_back(block); };
    field(0, Good(bad, 1, 0));
    field(1, 65);
    u32 pair[8];
    if (!v.later) {
      pair[0] = Run(bad, 65, 2);
      for (int k = 1; k < 7; ++k) pair[k] = Run(bad, pair[k - 1] + 2, 2);
      const u32 triple = Run(bad, pair[6] + 2, 3);
      for (int k = 0; k < 7; ++k) field(2 + 2 * k, pair[k]), field(3 + 2 * k, pair[k] + 2);
      field(16, triple), field(17, triple + 3), field(18, triple + 3);
      field(19, 193), field(20, Good(bad, 193, 0)), field(21, 449), field(22, Good(bad, 449, 0));
      field(23, 513), field(24, n - 330), field(25, n);
      fixed_target = {triple + 2};
      for (u32 c = 0; c < 82; ++c)
        phys[c] = c == 0 ? skip(c, 0, 0) : c <= 64 ? skip(c, 1, 64) : c <= 78 ? pair[(c - 65) / 2] + (c - 65) % 2
                                                                              : triple + (c - 79);
      for (u32 c = 82; c <= 192; ++c) phys[c] = 192;
      for (u32 c = 193; c < v.Z(0); ++c) phys[c] = c <= 448 ? skip(c, 193, 448) : c <= 512 ? skip(c, 449, 512) : skip(c, 513, v.Z(0) - 1);
      for (u32 c = n - 330; c < n; ++c) phys[c] = skip(c, n - 330, n - 1);
    } else {
      const u32 single = Good(bad, 65, 0);
      pair[1] = Run(bad, single + 1, 2);
      for (int k = 2; k <= 7; ++k) pair[k] = Run(bad, pair[k - 1] + 2, 2);
      const u32 quad1 = Run(bad, pair[7] + 2, 4), quad2 = Run(bad, quad1 + 4, 4);
      field(2, single);
      for (int k = 1; k <= 7; ++k) field(1 + 2 * k, pair[k]), field(2 + 2 * k, pair[k] + 2);
      field(17, quad1), field(18, quad1 + 4), field(19, quad2), field(20, quad2 + 4), field(21, quad2 + 4);
      field(22, 129), field(23, Good(bad, 129, 0)), field(24, 385), field(25, Good(bad, 385, 0)), field(26, 449);
      fixed_target = {quad1 + 2, quad2 + 2};
      for (u32 c = 0; c < 88; ++c)
        phys[c] = c == 0 ? skip(c, 0, 0) : c <= 64 ? skip(c, 1, 64) : c == 65 ? single
                  : c <= 79 ? pair[(c - 64) / 2] + c % 2 : c <= 83 ? quad1 + (c - 80) : quad2 + (c - 84);
      for (u32 c = 88; c <= 128; ++c) phys[c] = 128;
      for (u32 c = 129; c < v.Z(0); ++c) phys[c] = c <= 384 ? skip(c, 129, 384) : c <= 448 ? skip(c, 385, 448) : skip(c, 449, v.Z(0) - 1);
    }
    for (u32 z = 0; z < v.zones; ++z) {
      const u32 zs = v.Z(z);
      zone[z][0] = Run(bad, zs, 2), zone[z][1] = Run(bad, zone[z][0] + 2, 2);
      const u32 g = Good(bad, zs + 68, 0);
      field(100 + 6 * z, zone[z][0]), field(101 + 6 * z, zone[z][1]), field(102 + 6 * z, zs + 68);
      field(103 + 6 * z, g), field(104 + 6 * z, Good(bad, g + 1, 0)), field(105 + 6 * z, zs + 398);
      for (u32 q = 0; q < 398; ++q)
        phys[zs + q] = q < 2 ? zone[z][0] + q : q < 4 ? zone[z][1] + q - 2
                       : q < 68 ? std::min(Good(bad, zone[z][1] + 2, q - 4), zs + 67) : skip(zs + q, zs + 68, zs + 397);
    }
    for (u32 j = 0; j < bad.size(); ++j) field(200 + j, bad[j]);
  }
};

// Socket 0 clean; then bad blocks under the first regions, a zone's first pair,
// the region blocks the fixed tables point into, a later zone and the last region.
struct Sockets {
  Blocks bad[4];
};
Sockets BadFor(const Variant& v) {
  if (!v.later) return {{{}, {66}, {5, v.Z(0) + 1}, {80, 1000, 2040}}};
  return {{{}, {65}, {82, v.Z(0) + 1}, {300, v.Z(3) + 100, v.blocks - 10}}};
}

// Image blocks that carry no data: where several logical blocks share one
// physical block, or a skip count may be held at a region's end.
bool Blank(const Variant& v, u32 c) {
  if (c >= v.SharedFirst() && c <= v.Shared()) return true;
  std::vector<u32> ends = v.Ends();
  for (u32 z = 0; z < v.zones; ++z) ends.push_back(v.Z(z) + 67), ends.push_back(v.Z(z) + 397);
  for (u32 end : ends)
    if (c + 3 > end && c <= end) return true;
  return false;
}

// Table words: (image block, byte offset, the block the word points into).
struct TableWord {
  u32 block, offset, target;
};
std::vector<TableWord> WordsFor(const Variant& v) {
  std::vector<TableWord> w = {{v.Z(0) + 0, 0, v.Z(0) + 4}, {v.Z(0) + 0, 40, v.Z(0) + 70}, {v.Z(0) + 1, 8, v.Z(0) + 2},
                              {v.Z(1) + 68, 16, v.Z(1) + 80}};
  for (u32 f : v.Fixed()) w.push_back({f, 4, f}), w.push_back({f, 100, f + 2});
  return w;
}
bool TableBlock(const Variant& v, u32 c) {
  for (u32 z = 0; z < v.zones; ++z)
    if (c == v.Z(z) || c == v.Z(z) + 1 || c == v.Z(z) + 68) return true;
  const std::vector<u32> f = v.Fixed();
  return std::find(f.begin(), f.end(), c) != f.end();
}

class Vm2Jobs {
 public:
  explicit Vm2Jobs(const Variant& var) : v(var), job(Vm2Geometry(var), var.id) {
    if (v.later) job.Set("Voicemate2 - language cnt", v.zones);
    job.host().SetWorkSpaceSize(2u << 20);  // 170 work blocks of the five-zone layout
  }
  const Variant& v;
  GeometryJob job;

  size_t At(u32 block) const { return (size_t)block * kPpb * kP; }

  void MakeImage(u32 seed) {
    job.MakeImage(v.blocks, seed);
    std::vector<u8>& img = job.host().image;
    for (u32 c = 0; c < v.blocks; ++c)
      if (Blank(v, c) || TableBlock(v, c)) std::fill_n(img.begin() + (long)At(c), kPpb * kP, (u8)0xFF);
    for (const TableWord& w : WordsFor(v)) PutBe(&img[At(w.block) + w.offset], w.target * kA + 0x123 + w.offset);
  }

  std::vector<std::vector<Bytes>> Layout(const Blocks& bad) {
    const Vm2Map m(v, bad);
    std::vector<std::vector<Bytes>> out(v.blocks, std::vector<Bytes>(kPpb));
    const std::vector<u8>& img = job.host().image;
    std::vector<Bytes> blocks(v.blocks);  // the socket's own copy of each image block
    for (u32 c = 0; c < v.blocks; ++c) blocks[c].assign(img.begin() + (long)At(c), img.begin() + (long)At(c + 1));
    const std::vector<u32> fixed = v.Fixed();
    for (const TableWord& w : WordsFor(v)) {
      const u32 word = GetBe(&img[At(w.block) + w.offset]), c = word / kA;
      const size_t f = std::find(fixed.begin(), fixed.end(), w.block) - fixed.begin();
      const u32 t = f < fixed.size() ? m.fixed_target[f] : m.phys[c];
      if (t == c) continue;
      const u32 moved = word + kA * (t - c);
      PutBe(&blocks[w.block][w.offset], moved);
      // The code word goes to the same offset of the table's companion block.
      const bool next = f < fixed.size() || (w.block - v.Z(0)) % 398 == 68;
      PutBe(&blocks[w.block + (next ? 1 : 2)][w.offset], Code4(moved));
    }
    // The management block: page 0 of logical blocks 0 and 65.
    Bytes mb(kP, 0xFF);
    std::memcpy(&mb[0], "Voicemate2", 10);
    for (size_t i = 0; i < m.fields.size(); i += 2) {
      const u32 f = m.fields[i];
      PutBe(&mb[f <= 99 ? 10 + 4 * f : f < 200 ? 128 + 4 * (f - 100) : 256 + 4 * (f - 200)], m.fields[i + 1] * kA);
    }
    // Each half's code over the half with the code bytes still FF.
    PutBe(&mb[124], Code128(&mb[0]));
    PutBe(&mb[252], Code128(&mb[128]));
    // Later logical blocks land last where several share a physical block.
    for (u32 c = 0; c < v.blocks; ++c)
      for (u32 p = 0; p < kPpb; ++p) {
        const u8* src = (c == 0 || c == 65) && p == 0 ? mb.data() : &blocks[c][p * kP];
        if (std::all_of(src, src + kP, [](u8 x) { return x == 0xFF; })) continue;
        out[m.phys[c]][p].assign(src, src + kP);
      }
    return out;
  }

  void ExpectDevice(unsigned d, const Blocks& bad) { job.ExpectPages(d, bad, Layout(bad)); }
};

// Two jobs with different images on the same devices.
void TwoJobs(const Variant& v) {
  Vm2Jobs t(v);
  const Sockets s = BadFor(v);
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : s.bad[d]) t.job.dut(d).SetBadBlock(b);
  for (u32 seed : {0x33u, 0x3333u}) {
    SCOPED_TRACE("image " + std::to_string(seed));
    t.MakeImage(seed);
    const GeometryRun r = t.job.Run();
    ASSERT_TRUE(CleanRun(r));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, s.bad[d]);
  }
}

}  // namespace

TEST(Voicemate2GeometryJob, RegionsZonesAndManagementBlockTwoJobs) { TwoJobs(kVm2); }

// Five languages: five zones up to the device's end, the single block and quads.
TEST(Voicemate2GeometryJob, Layout127FiveZonesTwoJobs) { TwoJobs(kVm2_1); }
