// The SG table schemes in whole jobs on the device their layout serves: an
// 8-bit bus, 2048 + 64 bytes a page, 128 blocks, the factory mark at spare byte
// 48 (the position the schemes name). Four sockets with their own factory bad
// blocks, one of them where the tables go; every page of every block checked
// against the layout worked out from the formats, then a second job on the same
// devices.
#include <algorithm>
#include <cstring>

#include "BchWide.h"
#include "GeometryJob.h"
#include "Hamming.h"
#include "SkipModel.h"

namespace {

using skipmodel::Blocks;
typedef std::vector<u8> Bytes;

const u32 kD = 128, kMaxBad = 8, kPages = 64;

JobGeometry SgGeometry() {
  JobGeometry g;
  g.blocks = kD;
  g.max_bad = kMaxBad;
  g.mark_spare_word = 48;
  return g;
}

using skipmodel::Good;
using skipmodel::Listed;
u32 TopCopy(const Blocks& bad, u32 t) { return skipmodel::TopDown(bad, t, kD); }

// Main area of a table page: the header of copy `copy` (bytes 0 to `cleared` - 1
// zero first) or the two-bit bitmap.
Bytes TableMain(bool header, u8 copy, const Blocks& bad, u32 cleared) {
  Bytes m(2048, 0xFF);
  if (header) {
    std::fill_n(m.begin(), cleared, (u8)0);
    m[0] = 0x42, m[1] = 0x42, m[2] = 0x54, m[8] = copy, m[13] = 0x02;
    const u32 n = (u32)bad.size();
    for (int i = 0; i < 4; ++i) m[16 + i] = (u8)(n >> (8 * i));
  } else {
    for (u32 b : bad) m[b / 4] &= (u8) ~(3u << (2 * (b % 4)));
  }
  return m;
}

// The Hamming code of one 256-byte chunk as a 16-bit value.
u16 Ecc1(const u8* chunk) {
  u32 words[64], out[2] = {};
  std::memcpy(words, chunk, 256);
  ecc::BBMgr_SG_BBT::NAND_m_Ecc1Calculate(words, out, 256);
  const u8* o = reinterpret_cast<const u8*>(out);
  return (u16)(o[0] << 8 | o[1]);
}

// A whole table page with its spare area: eight codes low byte first (none with
// hardware ECC), the rest 0xFF.
Bytes HammingPage(const Bytes& main, bool hardware_ecc) {
  Bytes p = main;
  p.resize(2112, 0xFF);
  if (!hardware_ecc)
    for (u32 c = 0; c < 8; ++c) {
      const u16 code = Ecc1(&main[256 * c]);
      p[2048 + 2 * c] = (u8)code, p[2049 + 2 * c] = (u8)(code >> 8);
    }
  return p;
}

// Two 1056-byte units: 1024 main bytes and their 32 BCH parity bytes each.
Bytes BchPage(const Bytes& main, FlashProgAPI* api) {
  Bytes p;
  for (u32 u = 0; u < 2; ++u) {
    Bytes data(main.begin() + 1024 * u, main.begin() + 1024 * (u + 1));
    u8 parity[32];
    ecc::BBMgr_Skip_SG_BBT_MPF_V2::Ecc_bch_1kIn_Out32Byte(ecc::EccHost{api, "test"}, data.data(), parity);
    p.insert(p.end(), main.begin() + 1024 * u, main.begin() + 1024 * (u + 1));
    p.insert(p.end(), parity, parity + 32);
  }
  return p;
}

enum class Scheme { Sg, SgMpf, SgMpfV2 };

struct Partition {
  u32 start, end, length;
};

// What each physical block of one device must hold, page by page; an empty page
// is an erased one. Factory-bad blocks are not looked at here.
struct Want {
  std::vector<std::vector<Bytes>> block = std::vector<std::vector<Bytes>>(kD, std::vector<Bytes>(kPages));
};

class SgJobs {
 public:
  SgJobs(Scheme s, const std::vector<Partition>& parts) : scheme(s), job(SgGeometry(), IdOf(s)), parts(parts) {
    if (s != Scheme::SgMpfV2) job.Set("Hardware ECC", 0);
    for (u32 j = 0; j < 16; ++j) {
      const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
      const bool used = j < parts.size();
      job.Set(n + "Start", used ? parts[j].start : 0xFFFFFFFFu);
      job.Set(n + "End", used ? parts[j].end : 0xFFFFFFFFu);
      job.Set(n + "Length", used ? parts[j].length : 0);
      job.Set(n + "Attribute", 0);
    }
  }
  static u32 IdOf(Scheme s) { return s == Scheme::Sg ? 0xe3 : s == Scheme::SgMpf ? 0xf4 : 0x110; }

  Scheme scheme;
  GeometryJob job;
  std::vector<Partition> parts;
  bool hardware_ecc = false;

  void Place(Want& w, u32 logical, u32 phys, u32 first_page) {
    const u32 image_blocks = (u32)(job.host().image.size() / job.geo.BlockBytes());
    if (logical >= image_blocks) return;
    for (u32 p = first_page; p < kPages; ++p) {
      const u8* src = job.ImagePage(logical, p);
      w.block[phys][p].assign(src, src + job.geo.PageBytes());
    }
  }

  // The layout of one device with these bad blocks, from the formats.
  Want Layout(const Blocks& bad) {
    Want w;
    if (scheme == Scheme::Sg) {
      for (u32 j = 0; j < kD - kMaxBad; ++j) Place(w, j, Good(bad, 0, j), 0);
    } else {
      for (const Partition& p : parts)
        for (u32 i = 0; i < p.length; ++i) Place(w, p.start + i, Good(bad, p.start, i), 0);
    }
    const bool v2 = scheme == Scheme::SgMpfV2;
    const u32 table_pages = v2 ? 4 : 2;
    for (u8 copy = 0; copy < 2; ++copy) {
      const u32 phys = TopCopy(bad, kD - 1 - copy);
      Place(w, kD - 1 - copy, phys, table_pages);
      for (u32 p = 0; p < table_pages; ++p) {
        const Bytes main = TableMain(p % 2 == 0, copy, bad, v2 ? 64 : 31);
        w.block[phys][p] = v2 ? BchPage(main, &job.host()) : HammingPage(main, hardware_ecc);
      }
    }
    return w;
  }

  // Every good block of the device holds what the layout says, and the factory
  // marks are still there.
  void ExpectDevice(unsigned d, const Blocks& bad) {
    job.ExpectPages(d, bad, Layout(bad).block);
    for (u32 b : bad) EXPECT_EQ(job.dut(d).ReadWord(b, 0, 2048 + 48), 0x00) << "factory mark of block " << b << " on DUT index " << d;
  }

};

// Socket 0 clean; 1 a bad block in the image; 2 the last block bad (the tables
// move down); 3 a run of two bad blocks and the two blocks below the last one.
const Blocks kBad[4] = {{}, {5}, {30, 127}, {60, 61, 125, 126}};

void Mark(GeometryJob& job, const Blocks (&bad)[4] = kBad) {
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) job.dut(d).SetBadBlock(b);
}

}  // namespace

// The code routine as the tables use it gives the format's worked example.
TEST(SgGeometryJob, TableCodeExample) {
  Bytes chunk(256, 0x00);
  chunk[0] = 0x01;
  EXPECT_EQ(Ecc1(chunk.data()), 0xB000);
}

// The two-copy table with plain skipping: a full lower area, then a short image
// on the same devices, then the whole device; each time the tables at the top
// good blocks and every other good block erased.
TEST(SgGeometryJob, SgTableTwoJobs) {
  SgJobs t(Scheme::Sg, {});
  Mark(t.job);
  t.job.MakeImage(kD - kMaxBad, 0xE3E3u);
  {
    SCOPED_TRACE("full image");
    ASSERT_TRUE(CleanRun(t.job.Run()));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, kBad[d]);
  }
  t.job.MakeImage(12, 0x3E3Eu);
  {
    SCOPED_TRACE("short image, same devices");
    ASSERT_TRUE(CleanRun(t.job.Run()));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, kBad[d]);
  }
  // A whole-device image: the spare pool (blocks 120 to 125) and the two table
  // pages of each table block erased in the file, the table blocks' pages 2 and
  // up go with their copies to the top good blocks.
  t.job.MakeImage(kD, 0xE33Eu);
  std::vector<u8>& img = t.job.host().image;
  const size_t page_bytes = t.job.geo.PageBytes(), block_bytes = t.job.geo.BlockBytes();
  std::fill(img.begin() + (long)((kD - kMaxBad) * block_bytes), img.begin() + (long)((kD - 2) * block_bytes), 0xFF);
  for (u32 b : {kD - 2, kD - 1}) std::fill_n(img.begin() + (long)(b * block_bytes), 2 * page_bytes, 0xFF);
  {
    SCOPED_TRACE("whole-device image, same devices");
    ASSERT_TRUE(CleanRun(t.job.Run()));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, kBad[d]);
  }
  // One data byte where the image has no place refuses it as too large.
  const size_t refused[] = {(kD - kMaxBad) * block_bytes, (kD - 2) * block_bytes - 1, (kD - 2) * block_bytes + 5,
                            (kD - 1) * block_bytes + 2 * page_bytes - 1};
  for (size_t at : refused) {
    SCOPED_TRACE("data byte at " + std::to_string(at));
    img[at] = 0x00;
    const GeometryRun r = t.job.Run();
    ASSERT_EQ(r.raises.size(), 1u);
    EXPECT_EQ(r.raises[0].code, 41u) << r.raises[0].message;
    EXPECT_NE(r.program, OP_PASS);
    img[at] = 0xFF;
  }
}

// Partitions and the table: a short image, then the whole image with the codes
// left to the target's hardware.
TEST(SgGeometryJob, SgMpfTwoJobs) {
  SgJobs t(Scheme::SgMpf, {{0, 29, 24}, {30, 99, 60}});
  Mark(t.job);
  t.job.MakeImage(40, 0xF4F4u);
  {
    SCOPED_TRACE("short image");
    ASSERT_TRUE(CleanRun(t.job.Run()));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, kBad[d]);
  }
  t.job.MakeImage(kD, 0x4F4Fu);
  t.job.Set("Hardware ECC", 1);
  t.hardware_ecc = true;
  {
    SCOPED_TRACE("full image, hardware ECC");
    ASSERT_TRUE(CleanRun(t.job.Run()));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, kBad[d]);
  }
}

// The BCH table that is read back: fresh devices and a short image, then the
// whole image on the same devices, whose bad blocks now come from their tables
// (the layout is the same as from the factory marks); then a fresh device in
// socket index 1 among the programmed ones: that socket is failed, the others
// keep the bad blocks their tables give; the failure line names the last table
// query that gave a socket its table (3 where a socket's copy 1 sits one block
// down, read as the second block's header).
void V2Jobs(const Blocks (&bad)[4], unsigned last_query) {
  SgJobs t(Scheme::SgMpfV2, {{0, 29, 24}, {30, 99, 60}});
  // A target of this layout: the table pages' parity covers spare byte 48, and a
  // programmed device's bad blocks come from its table.
  t.job.Set("Check BB Marker In DataFile", 0);
  t.job.Set("bad block detection", 2);
  Mark(t.job, bad);
  t.job.MakeImage(40, 0x1100u);
  {
    SCOPED_TRACE("fresh devices, short image");
    ASSERT_TRUE(CleanRun(t.job.Run()));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, bad[d]);
  }
  t.job.MakeImage(kD, 0x0011u);
  {
    SCOPED_TRACE("programmed devices, full image");
    ASSERT_TRUE(CleanRun(t.job.Run()));
    for (unsigned d = 0; d < 4; ++d) t.ExpectDevice(d, bad[d]);
  }
  t.job.dut(1).EraseAll();
  t.job.dut(1).SetBadBlock(7);
  t.job.MakeImage(60, 0x0101u);
  {
    SCOPED_TRACE("a fresh device among programmed ones");
    const GeometryRun r = t.job.Run();
    ASSERT_TRUE(r.raises.empty()) << r.raises[0].message;
    ASSERT_EQ(r.up.size(), 1u);
    EXPECT_EQ(r.up[0].op, (AlgorithmTypes::DEV_OP_E)6);
    EXPECT_EQ(r.up[0].mask, 1u << 1);
    EXPECT_EQ(r.up[0].address, 0x4242u);
    EXPECT_EQ(r.up[0].value, 1u);
    const std::vector<std::string>& log = t.job.host().evt_log;
    const std::string line = "Fresh and Reprogram devices are mixed " + std::to_string(last_query);
    EXPECT_NE(std::find(log.begin(), log.end(), line), log.end());
    EXPECT_TRUE(r.ops.empty());
    EXPECT_EQ(r.program, OP_PASS);
    EXPECT_EQ(r.verify, OP_PASS);
    for (unsigned d : {0u, 2u, 3u}) t.ExpectDevice(d, bad[d]);
    for (u32 b = 0; b < kD; ++b) {
      if (b == 7) continue;
      EXPECT_TRUE(t.job.dut(1).IsBlockErased(b)) << "block " << b << " of the failed socket";
    }
    EXPECT_TRUE(t.job.board.Damage(1).empty());
  }
}

// Bad blocks where the tables and the partitions branch, the two top blocks good.
TEST(SgGeometryJob, SgMpfV2ReadsItsTablesBack) { V2Jobs({{}, {5}, {30, 124}, {60, 61, 125}}, 1); }

// The last block, or the two below it, bad: the tables' bitmaps give those
// blocks as bad at read-back, and the tables stay where the factory marks put them.
TEST(SgGeometryJob, SgMpfV2ReadsBackABadTopBlock) { V2Jobs(kBad, 3); }
