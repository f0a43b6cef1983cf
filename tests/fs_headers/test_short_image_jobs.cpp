// Whole jobs with a short image (six blocks) on the simulated board: the
// structures the file-system-header schemes keep at the device end (map blocks,
// map tables, headers) are written on every socket although the host's window
// never reaches them, and a second power-up on the same devices finds only the
// factory-bad blocks. Factory marks sit in spare word 0 of page 0 alone.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HiffsSector.h"
#include "Job11.h"

namespace {

using job11::Bytes;
using job11::Job;
const u32 kImageBlocks = 6, kPageBytes = JobRig::kPageBytes;
const u32 kRep = 0x80000000u, kMap = 0x7FFFFFFFu, kBad = 0x7FFFFFFEu;

// Factory-bad blocks per socket: none, one in the image, the last block, and one
// in the image with one in the reserve.
const std::vector<u32> kFactoryBad[4] = {{}, {3}, {1023}, {2, 1022}};

// A FlashFX BMP page in the bus order of a 16-bit device: the signature, the
// header fields of offsets 8 to 31 (copy marker at 14 filled in), the reserve
// map from offset 32, the rest 0xFF.
Bytes BmpPage(const Bytes& fields, u32 copy, const std::map<u32, u32>& entries) {
  Bytes b(kPageBytes, 0xFF);
  const u8 sig[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
  std::copy(sig, sig + 8, b.begin());
  std::copy(fields.begin(), fields.end(), b.begin() + 8);
  b[14] = b[15] = copy ? 0xFF : 0x00;
  for (auto& e : entries) le32_put(&b[32 + 4 * e.first], e.second);
  return job11::Natural(b);
}

// N - R = 1000, code 17, page size 2048, R = 24, each with its parity bit.
const Bytes kFx30Fields = {0xE8, 0x03, 0x00, 0x80, 0x11, 0x80, 0, 0, 0xE8, 0x03, 0x00, 0x80,
                           0x11, 0x80, 0x00, 0x08, 0xFF, 0xFF, 0x18, 0x80, 0x18, 0x80, 0xFF, 0xFF};
// TI defaults (F = 165): P - Q = 839, 65536 words cut to 0, Q = 20, with parity.
const Bytes kTiFields = {0x47, 0x03, 0x00, 0x80, 0x00, 0x80, 0, 0, 0x47, 0x03, 0x00, 0x80,
                         0x00, 0x80, 0x00, 0x08, 0xFF, 0xFF, 0x14, 0x80, 0x14, 0x80, 0xFF, 0xFF};

// Reflected CRC-32 (polynomial 0xEDB88320).
u32 Crc32(const Bytes& b) {
  u32 c = 0xFFFFFFFFu;
  for (u8 x : b) {
    c ^= x;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

struct Structure {
  u32 block;
  u32 main_bytes;  // bytes of page 0 compared (the rest carries scheme codes)
  Bytes page0;
};

struct Case {
  const char* name;
  u32 scheme;
  std::map<std::string, u32> settings;
  // The structure pages of socket d, worked out from the scheme's format.
  std::function<std::vector<Structure>(unsigned d)> want;
};

std::vector<Structure> Fx30Pages(unsigned d, u32 main_bytes) {
  // Map pair and entries (entry k: block 1023 - k), replacements from the top.
  const u32 low[4] = {1022, 1022, 1021, 1020};
  const std::map<u32, u32> entries[4] = {{{0, kMap}, {1, kMap}},
                                         {{0, kMap}, {1, kMap}, {2, 3 | kRep}},
                                         {{0, kBad}, {1, kMap}, {2, kMap}},
                                         {{0, 2 | kRep}, {1, kBad}, {2, kMap}, {3, kMap}}};
  return {{low[d], main_bytes, BmpPage(kFx30Fields, 0, entries[d])},
          {low[d] + 1, main_bytes, BmpPage(kFx30Fields, 1, entries[d])}};
}

// The compact map: bad blocks at the top and the good block above a bad one
// given up, then the pair, then the replacements in the order taken.
std::vector<Structure> CompactPages(unsigned d, const Bytes& fields, bool replaces_low) {
  const u32 low[4] = {1022, 1022, 1021, 1020};
  std::map<u32, u32> entries[4] = {{{0, kMap}, {1, kMap}},
                                   {{0, kMap}, {1, kMap}},
                                   {{0, kBad}, {1, kMap}, {2, kMap}},
                                   {{0, kBad}, {1, kBad}, {2, kMap}, {3, kMap}}};
  if (replaces_low) {
    entries[1][2] = 3 | kRep;
    entries[3][4] = 2 | kRep;
  }
  return {{low[d], 2048, BmpPage(fields, 0, entries[d])}, {low[d] + 1, 2048, BmpPage(fields, 1, entries[d])}};
}

// "dBBM5.00" header (26 table entries from offset 48, entry i: block 1024 - i).
std::vector<Structure> HeaderPages(unsigned d) {
  const u32 header[4] = {1022, 1022, 1021, 1021}, next[4] = {1023, 1023, 1022, 1023};
  const std::map<u32, u32> listed[4] = {{}, {{1021, 3}}, {{1023, 1023}}, {{1020, 2}, {1022, 1022}}};
  Bytes h(48 + 4 * 26, 0xFF);
  const Bytes fixed = {'d', 'B', 'B', 'M', '5', '.', '0', '0', 0, 0, 0, 0, 12, 0, 0, 0, 64, 0, 11, 0,
                       26, 0, 0, 0, 0xE6, 0x03, 0, 0, 26, 0, 0, 0, 1, 0, 0, 0};
  std::copy(fixed.begin(), fixed.end(), h.begin());
  le32_put(&h[36], next[d]);
  le32_put(&h[40], 0);
  le32_put(&h[44], 0);
  for (auto& e : listed[d]) le32_put(&h[44 + 4 * (1024 - e.first)], e.second);
  le32_put(&h[44 + 4 * (1024 - next[d])], next[d] | 0x10000000u);
  le32_put(&h[44 + 4 * (1024 - header[d])], header[d] | 0x10000000u);
  le32_put(&h[44], Crc32(h));
  // Pairs exchanged on the bus.
  h = job11::Natural(h);
  return {{header[d], (u32)h.size(), h}};
}

// HiFFS sectors with 22 reserved blocks from 1002; map blocks 1003 (sequence 0) and 1002.
std::vector<Structure> HiffsPages(unsigned d) {
  const Bytes kMapE = {0xFC, 0xFF, 0xFF, 0x00}, kBadE = {0xF9, 0xFF, 0xFF, 0x00};
  const std::map<u32, Bytes> entries[4] = {{{0, kMapE}, {1, kMapE}},
                                           {{0, kMapE}, {1, kMapE}, {21, {3, 0, 0, 0}}},
                                           {{0, kMapE}, {1, kMapE}, {21, kBadE}},
                                           {{0, kMapE}, {1, kMapE}, {20, kBadE}, {21, {2, 0, 0, 0}}}};
  std::vector<Structure> v;
  for (u32 seq = 0; seq < 2; ++seq) {
    Bytes page = ExpectedSector(seq, 22, entries[d]);
    page.resize(kPageBytes, 0xFF);
    v.push_back({1003 - seq, kPageBytes, page});
  }
  return v;
}

// ADI map-table copies 0 and 1 in blocks 1002 and 1003 (pairs exchanged on the
// bus). Boot-area blocks are skipped, not listed, and a bad reserve block that
// neither the map-table search nor a replacement reaches is not listed either.
std::vector<Structure> AdiPages(unsigned) {
  const Bytes kMapE = {0xFC, 0xFF, 0xFF, 0x00};
  std::vector<Structure> v;
  for (u32 c = 0; c < 2; ++c) {
    Bytes sector = ExpectedSector(c, 22, {{0, kMapE}, {1, kMapE}});
    sector.resize(2048, 0xFF);
    v.push_back({1002 + c, 2048, job11::Natural(sector)});
  }
  return v;
}

const Case kCases[] = {
    {"FlashFX30", 0x4c, {}, [](unsigned d) { return Fx30Pages(d, kPageBytes); }},
    {"FlashFX41", 0xd2, {}, [](unsigned d) { return Fx30Pages(d, 2048); }},
    {"FlashFX41Omap", 0xd4, {}, [](unsigned d) { return Fx30Pages(d, 2048); }},
    {"FlashFX30MarvelEcc", 0x8e, {}, [](unsigned d) { return CompactPages(d, kFx30Fields, true); }},
    {"TIXLoader", 0x8d, {}, [](unsigned d) { return CompactPages(d, kTiFields, false); }},
    {"FlashFX33", 0xce, {}, HeaderPages},
    {"HiFFS", 0xd6, {{"BB: max allowed", 20}}, HiffsPages},
    {"AdiHiFFS", 0xa3, {{"BB: max allowed", 20}, {"HiFFS Version", 2}, {"BootCode SizeBlock", 4}}, AdiPages},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ShortImageJob : public ::testing::TestWithParam<Case> {};
INSTANTIATE_TEST_SUITE_P(Schemes, ShortImageJob, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace

TEST_P(ShortImageJob, StructuresPastTheImageOnEverySocket) {
  const Case& c = GetParam();
  Job job(c.scheme, kImageBlocks);
  for (auto& s : c.settings) job.Set(s.first, s.second);
  job.ClearImageSpare();
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : kFactoryBad[d]) job.board.Dut(d).SetBadBlock(b);
  job.Up();
  ImagePageInfo w = {};
  job.RunWholeImage(w);
  if (HasFatalFailure()) return;

  auto check = [&]() {
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      for (const Structure& s : c.want(d)) {
        const Bytes got = job.DevicePage(d, s.block, 0);
        u32 at = 0;
        while (at < s.main_bytes && got[at] == s.page0[at]) ++at;
        EXPECT_EQ(at, s.main_bytes) << "block " << s.block << " differs at byte " << at;
        EXPECT_EQ(job.DevicePage(d, s.block, 1), Bytes(kPageBytes, 0xFF)) << "block " << s.block;
      }
      // A factory-bad block is never programmed.
      for (u32 b : kFactoryBad[d]) EXPECT_EQ(job.DevicePage(d, b, 1), Bytes(kPageBytes, 0xFF)) << b;
    }
  };
  check();

  // Second job on the same devices: only the factory-bad blocks read bad.
  job.Again(kFactoryBad, w);
  check();
}
