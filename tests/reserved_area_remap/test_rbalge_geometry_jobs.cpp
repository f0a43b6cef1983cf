// The RBALGE25 and RBALGE22 remap-table layouts in whole jobs on devices large
// enough for their fixed areas: 2048 (4096) blocks of 4 (2) pages of 1024 + 32
// words on a 16-bit bus. Four sockets with their own factory bad blocks (user
// blocks, the table band, the reserved area's top); every page of every block
// checked against the layout worked out from the formats, then a second job on
// the same devices.
#include <algorithm>

#include "BchCodes.h"
#include "GeometryJob.h"

namespace {

typedef std::vector<u32> Blocks;
typedef std::vector<u8> Bytes;

const u32 kP = 2112, kMain = 2048;

struct Variant {
  u32 id, blocks, pages;
  u32 table, rba;  // the first table copy's logical block, the reserved area's first block
};
const Variant kLge25 = {0x113, 2048, 4, 1976, 1984}, kLge22 = {0x118, 4096, 2, 3952, 3968};

JobGeometry RbaGeometry(const Variant& v) {
  JobGeometry g;
  g.bus_width = 16;
  g.blocks = v.blocks;
  g.pages = v.pages;
  g.main_words = 1024;
  g.spare_words = 32;
  g.max_bad = 20;
  return g;
}

bool Listed(const Blocks& bad, u32 b) { return std::find(bad.begin(), bad.end(), b) != bad.end(); }
void PutBe(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = (u8)(v >> (24 - 8 * i));
}

// A table or fill page: main area as given, spare 0xFF with the seven BCH
// parity bytes of each 512-byte sector and its first nine spare bytes.
Bytes WithCodes(Bytes main) {
  main.resize(kP, 0xFF);
  for (u32 i = 0; i < kMain / 512; ++i) {
    Bytes msg(main.begin() + 512 * i, main.begin() + 512 * (i + 1));
    msg.insert(msg.end(), main.begin() + kMain + 16 * i, main.begin() + kMain + 16 * i + 9);
    ecc::BBMgrRBALGE25::nand_calculate_ecc_BRCM_bch(msg.data(), &main[kMain + 16 * i + 9], 14, 4224, 4168, 4, 521, 7);
  }
  return main;
}

// One socket's replacements, map and table page, from the formats.
struct RbaModel {
  std::vector<u32> map;
  Bytes table;

  RbaModel(const Variant& v, const Blocks& bad) : map(v.blocks), table(kMain, 0x00) {
    const u32 n = v.blocks;
    u32 cnt = 0;
    for (u32 b : bad) cnt += b < v.table;
    std::vector<u32> repl(bad.size(), 0xFFFFFFFFu);
    u32 j = n - 1;
    for (size_t k = 0; k < bad.size() && j >= v.rba; ++k) {
      if (bad[k] >= v.rba) continue;
      while (Listed(bad, j)) --j, ++cnt;
      repl[k] = j--;
    }
    for (u32 m = 0; m < n; ++m) map[m] = m;
    for (size_t k = 0; k < bad.size(); ++k)
      if (bad[k] < v.rba) map[bad[k]] = repl[k];
    u32 copy1 = v.table, copy2 = v.rba - 1;
    while (Listed(bad, copy1)) ++copy1;
    while (Listed(bad, copy2)) --copy2;
    map[v.table] = copy1, map[v.table + 1] = copy2;
    PutBe(&table[0], 0x8192A5A7u);
    PutBe(&table[4], cnt);
    PutBe(&table[8], j);
    u32 at = 12;
    for (size_t k = 0; k < bad.size(); ++k)
      if (bad[k] < v.rba) PutBe(&table[at], bad[k]), PutBe(&table[at + 4], repl[k]), at += 8;
    table = WithCodes(table);
  }
};

class RbaJobs {
 public:
  explicit RbaJobs(const Variant& var) : v(var), job(RbaGeometry(var), var.id) {}
  const Variant& v;
  GeometryJob job;

  // An image of every programmed block (the table blocks' too); data in the first
  // `data` blocks, the rest blank.
  void MakeImage(u32 data, u32 seed) {
    job.MakeImage(v.table + 2, seed);
    std::vector<u8>& img = job.host().image;
    std::fill(img.begin() + (long)((size_t)data * job.geo.BlockBytes()), img.end(), (u8)0xFF);
  }

  std::vector<std::vector<Bytes>> Layout(const Blocks& bad) {
    const RbaModel m(v, bad);
    std::vector<std::vector<Bytes>> out(v.blocks, std::vector<Bytes>(v.pages));
    for (u32 c = 0; c < v.table; ++c)
      for (u32 p = 0; p < v.pages; ++p) {
        const u8* src = job.ImagePage(c, p);
        if (std::all_of(src, src + kP, [](u8 x) { return x == 0xFF; })) continue;
        out[m.map[c]][p].assign(src, src + kP);
      }
    const Bytes fill = WithCodes(Bytes(kMain, 0x00));
    for (u32 t = v.table; t < v.table + 2; ++t)
      for (u32 p = 0; p < v.pages; ++p) out[m.map[t]][p] = p == 0 ? m.table : fill;
    return out;
  }
};

struct Sockets {
  Blocks bad[4];
};

// Socket 0 clean; 1 a user block and the last block; 2 two user blocks and the
// first table block; 3 a user block, the band's top and the reserved area's top
// two blocks.
Sockets BadFor(const Variant& v) {
  const u32 n = v.blocks;
  return {{{}, {5, n - 1}, {10, 20, v.table}, {30, v.rba - 1, n - 2, n - 1}}};
}

void TwoJobs(const Variant& v) {
  RbaJobs t(v);
  const Sockets s = BadFor(v);
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : s.bad[d]) t.job.dut(d).SetBadBlock(b);
  for (u32 data : {v.table, 40u}) {
    SCOPED_TRACE("data blocks " + std::to_string(data));
    t.MakeImage(data, 0x1130u + data);
    const GeometryRun r = t.job.Run();
    ASSERT_TRUE(CleanRun(r));
    for (unsigned d = 0; d < 4; ++d) t.job.ExpectPages(d, s.bad[d], t.Layout(s.bad[d]));
  }
}

}  // namespace

// The whole user area, then a short one, on the same devices.
TEST(RbaGeometryJob, Lge25TwoJobs) { TwoJobs(kLge25); }
TEST(RbaGeometryJob, Lge22TwoJobs) { TwoJobs(kLge22); }
