// The sector BCH routines over GF(2^13) and GF(2^14): vectors and framing.
#include <gtest/gtest.h>

#include <functional>

#include "BchCodes.h"
#include "BchReference.h"
#include "dbgport.h"

using namespace bchref;

namespace {

const Bits kG13T4 = HexPoly("14523043AB86AB");
const Bits kG13T8 = HexPoly("115F914E07B0C138741C5C4FB23");
const Bits kG13T12 = HexPoly("1E4873256115A56784A6940A4C6E6D7E1205E051");
const Bits kG14T4 = HexPoly("1B98B3A06375B75");
const auto kT8Low = Bytes({0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13, 0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23});

std::vector<u8> OneAtEnd(size_t n) {
  std::vector<u8> v(n, 0);
  v[n - 1] = 1;
  return v;
}

// Every routine of the generic family as data -> code bytes.
struct Routine {
  const char* name;
  size_t in, out;
  std::function<void(const u8*, u8*)> run;
};

std::vector<Routine> GenericRoutines() {
  return {
      {"bch_ecc 512/13/8", 512, 13, [](const u8* d, u8* e) { ecc::BBMgr_Skip_Avaya::bch_ecc(d, 512, e, 13, 8); }},
      {"bch_ecc 512/7/4", 512, 7, [](const u8* d, u8* e) { ecc::BBMgr_Skip_Avaya::bch_ecc(d, 512, e, 7, 4); }},
      {"bch_ecc 512/20/12", 512, 20, [](const u8* d, u8* e) { ecc::BBMgr_Skip_Avaya::bch_ecc(d, 512, e, 20, 12); }},
      {"RBA4BCM", 521, 7, [](const u8* d, u8* e) { ecc::BBMgrRBA4BCM::CalculateECC(d, e, 4224, 4172, 4, 521, 7); }},
      {"bch_compute_checks", 512, 13,
       [](const u8* d, u8* e) {
         codeparams cp;
         decparams dp;
         initialize_BCH(&cp, &dp);
         bch_compute_checks(&cp, d, e);
       }},
      {"Compute512_ECC_TYPE_18", 512, 13, [](const u8* d, u8* e) { ecc::BBMgr_MPF_BTTS::Compute512_ECC_TYPE_18(d, e); }},
      {"L5000 512", 512, 7, [](const u8* d, u8* e) { ecc::BBMgr_L5000_MPF_BBT::CalculateECC(e, d, 512); }},
      {"L5000 29", 29, 7, [](const u8* d, u8* e) { ecc::BBMgr_L5000_MPF_BBT::CalculateECC(e, d, 29); }},
      {"HUMAXUBI", 521, 7, [](const u8* d, u8* e) { ecc::BBMgr_HUMAXUBI::CalculateECC(d, e, 14, 4224, 4168, 4, 521, 7); }},
      {"BRCM_bch", 521, 7,
       [](const u8* d, u8* e) { ecc::BBMgrRBALGE25::nand_calculate_ecc_BRCM_bch(d, e, 14, 4224, 4168, 4, 521, 7); }},
      {"BRCM", 521, 7, [](const u8* d, u8* e) { ecc::BBMgrRBALGE25::nand_calculate_ecc_BRCM(d, e); }},
  };
}

std::vector<u8> RunRoutine(const Routine& r, const std::vector<u8>& data) {
  std::vector<u8> out(r.out, 0xEE);
  r.run(data.data(), out.data());
  return out;
}

const Routine& Find(const std::vector<Routine>& all, const std::string& name) {
  for (const Routine& r : all)
    if (name == r.name) return r;
  throw std::runtime_error(name);
}

// The L5000 table pages: chunk data at their page offsets.
std::vector<u8> L5000Data(std::initializer_list<std::pair<int, int>> set) {
  std::vector<u8> d(2077, 0xFF);
  for (auto& s : set) d[s.first] = (u8)s.second;
  return d;
}

}  // namespace

// The vectors given for the generic encoders, one table.
TEST(BchGeneric, Vectors) {
  auto all = GenericRoutines();
  struct Case {
    const char* routine;
    std::vector<u8> data;
    std::vector<u8> code;
  };
  const std::vector<u8> ff512(512, 0xFF), ff29(29, 0xFF), ff521(521, 0xFF);
  std::vector<u8> first_page = L5000Data({{3, 0x00}, {28, 0xBB}, {29, 0xBB}, {30, 0xAC}, {31, 0xAC}});
  std::vector<u8> second_tail = L5000Data({{2056, 0xBB}, {2057, 0xBB}, {2058, 0xAC}, {2059, 0xAC}});
  const Case cases[] = {
      {"bch_ecc 512/13/8", OneAtEnd(512), kT8Low},
      {"bch_compute_checks", OneAtEnd(512), kT8Low},
      {"Compute512_ECC_TYPE_18", OneAtEnd(512), kT8Low},
      {"bch_compute_checks", ff512, Bytes({0x10, 0xAE, 0xD1, 0xF6, 0x12, 0x6C, 0x65, 0x3D, 0x68, 0x86, 0x1A, 0xDB, 0x4A})},
      {"L5000 512", OneAtEnd(512), Bytes({0x45, 0x23, 0x04, 0x3A, 0xB8, 0x6A, 0xB0})},
      {"L5000 29", OneAtEnd(29), Bytes({0x45, 0x23, 0x04, 0x3A, 0xB8, 0x6A, 0xB0})},
      {"L5000 512", ff512, Bytes({0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80})},
      {"L5000 29", ff29, Bytes({0x13, 0x42, 0xA4, 0x88, 0xA1, 0x01, 0xD0})},
      // The codes the L5000 table pages store: the first page's chunk 0 and the
      // second page's tail (bit 7 of each byte first).
      {"L5000 512", std::vector<u8>(first_page.begin(), first_page.begin() + 512),
       Bytes({0x9E, 0x4B, 0x78, 0x80, 0x5E, 0x19, 0xA0})},
      {"L5000 29", std::vector<u8>(second_tail.begin() + 2048, second_tail.end()),
       Bytes({0x80, 0x1E, 0x86, 0xEC, 0x1F, 0x84, 0x90})},
      {"HUMAXUBI", OneAtEnd(521), Bytes({0xB9, 0x8B, 0x3A, 0x06, 0x37, 0x5B, 0x75})},
      {"BRCM_bch", OneAtEnd(521), Bytes({0xB9, 0x8B, 0x3A, 0x06, 0x37, 0x5B, 0x75})},
      {"BRCM", OneAtEnd(521), Bytes({0xB9, 0x8B, 0x3A, 0x06, 0x37, 0x5B, 0x75})},
      {"HUMAXUBI", ff521, Bytes({0x5A, 0x5C, 0xA9, 0x0D, 0x3F, 0x49, 0xC0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    EXPECT_EQ(RunRoutine(Find(all, c.routine), c.data), c.code);
  }
  // No inversion anywhere: zeros give zeros.
  for (const Routine& r : all) EXPECT_EQ(RunRoutine(r, std::vector<u8>(r.in, 0)), std::vector<u8>(r.out, 0)) << r.name;
}

// Random messages against the codeword rule: the last bytes of
// [message, zero fill, parity] with the parity from the bit-serial LFSR.
TEST(BchGeneric, CodewordTailsMatchTheBitSerialDivision) {
  auto all = GenericRoutines();
  struct Frame {
    const char* routine;
    const Bits* g;
    u32 fill;
  };
  const Frame frames[] = {
      {"bch_ecc 512/13/8", &kG13T8, 0},  {"bch_ecc 512/7/4", &kG13T4, 4},   {"bch_ecc 512/20/12", &kG13T12, 4},
      {"RBA4BCM", &kG13T4, 4},           {"bch_compute_checks", &kG13T8, 0}, {"L5000 512", &kG13T4, 0},
      {"L5000 29", &kG13T4, 0},          {"HUMAXUBI", &kG14T4, 0},          {"BRCM", &kG14T4, 0},
  };
  std::mt19937 rng(110);
  for (const Frame& f : frames) {
    const Routine& r = Find(all, f.routine);
    for (int round = 0; round < 3; ++round) {
      std::vector<u8> data = Random(rng, r.in);
      Bits m = MsbFirst(data.data(), data.size());
      m.insert(m.end(), f.fill, 0);
      Bits tail(f.fill, 0);
      Bits p = HighFirst(Remainder(*f.g, m));
      tail.insert(tail.end(), p.begin(), p.end());
      bool trailing = std::string(f.routine).rfind("L5000", 0) == 0;  // L5000: parity, then 4 zeros
      if (trailing) tail.erase(tail.begin(), tail.begin() + f.fill);
      EXPECT_EQ(RunRoutine(r, data), Pack(tail, r.out, true)) << f.routine;
    }
  }
  // The BCM framing is the Avaya one of a 521-byte message (e = 16).
  std::vector<u8> data = Random(rng, 521), a(7), b(7);
  ecc::BBMgrRBA4BCM::CalculateECC(data.data(), a.data(), 4224, 4172, 4, 521, 7);
  EXPECT_EQ(ecc::BBMgr_Skip_Avaya::bch_ecc(data.data(), 521, b.data(), 16, 4), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a[0] >> 4, 0);
}

// Framing edges: a length the code does not allow writes nothing; a longer tail
// reaches into the message; an inconsistent framing is refused.
TEST(BchGeneric, FramingEdges) {
  std::vector<u8> data(600, 0x5A), out(8, 0xEE);
  EXPECT_EQ(ecc::BBMgr_Skip_Avaya::bch_ecc(data.data(), 513, out.data(), 7, 4), -1);
  EXPECT_EQ(out, std::vector<u8>(8, 0xEE));
  EXPECT_EQ(ecc::BBMgr_Skip_Avaya::bch_ecc(data.data(), 512, out.data(), 7, 5), -1);  // no t = 5 code
  EXPECT_EQ(out, std::vector<u8>(8, 0xEE));
  EXPECT_EQ(ecc::BBMgr_Skip_Avaya::bch_ecc(data.data(), 512, out.data(), 7, 4), 0);
  EXPECT_EQ(out[0] >> 4, 0);
  EXPECT_EQ(out[7], 0xEE);

  // Nine bytes out of the HUMAX codeword: two message bytes, then the parity.
  std::vector<u8> seven(7), nine(9, 0xEE);
  ecc::BBMgr_HUMAXUBI::CalculateECC(data.data(), seven.data(), 14, 4224, 4168, 4, 521, 7);
  ecc::BBMgr_HUMAXUBI::CalculateECC(data.data(), nine.data(), 14, 4224, 4168, 4, 521, 9);
  EXPECT_EQ(nine[0], data[519]);
  EXPECT_EQ(nine[1], data[520]);
  EXPECT_TRUE(std::equal(seven.begin(), seven.end(), nine.begin() + 2));

  // A message longer than its field or a parity length that is not the
  // generator's is refused; without a host the output stays as it was.
  std::vector<u8> keep(7, 0xEE);
  ecc::BBMgrRBA4BCM::CalculateECC(data.data(), keep.data(), 4224, 4172, 4, 522, 7);
  ecc::BBMgrRBA4BCM::CalculateECC(data.data(), keep.data(), 4224, 4168, 4, 521, 7);
  ecc::BBMgr_HUMAXUBI::CalculateECC(data.data(), keep.data(), 14, 4224, 4172, 4, 521, 7);
  EXPECT_EQ(keep, std::vector<u8>(7, 0xEE));

  // Too few spare bytes for the built-in sector code is raised (here, with no
  // host, only printed), not an exit of the process.
  static std::string port;
  DbgPortBind([](const char* text) { port += text; });
  const s32 oob = p_oob_size;
  p_oob_size = 4;
  ecc::BBMgrRBALGE25::nand_calculate_ecc_BRCM(data.data(), keep.data());
  p_oob_size = oob;
  DbgPortBind(nullptr);
  EXPECT_NE(port.find("bit_errors: Number of spare bytes must be at least 7"), std::string::npos) << port;
  EXPECT_EQ(keep, std::vector<u8>(7, 0xEE));
}

// The sector routines of the BTSS scheme: four slots, nothing else touched.
TEST(BchBtss, CalcEccFillsOnlyTheFourSlots) {
  std::mt19937 rng(105);
  std::vector<u8> page = Random(rng, 2048), spare(64, 0xC3);
  ecc::BBMgr_MPF_BTTS::CalcECC(page.data(), spare.data());
  for (int s = 0; s < 4; ++s) {
    u8 one[13];
    ecc::BBMgr_MPF_BTTS::Compute512_ECC_TYPE_18(page.data() + 512 * s, one);
    EXPECT_TRUE(std::equal(one, one + 13, spare.begin() + 4 + 14 * s)) << s;
  }
  for (int i : {0, 1, 2, 3, 17, 31, 45, 59, 60, 63}) EXPECT_EQ(spare[i], 0xC3) << i;
}

// The byte-table record, its table and the GF(2^13) helpers.
TEST(BchByteTable, RecordTableAndFieldHelpers) {
  codeparams cp;
  std::memset(&cp, 0x77, sizeof cp);
  build_bch_encoder(&cp);
  EXPECT_EQ(cp.gf_degree, 0x77777777);  // only the encoder fields
  EXPECT_EQ(cp.check_bits, 104);
  EXPECT_EQ(cp.data_bits, 4096);
  EXPECT_EQ(cp.code_bits, 4200);
  EXPECT_EQ(cp.code_bytes, 525);
  EXPECT_EQ(cp.data_bytes, 512);
  EXPECT_EQ(cp.check_bytes, 13);
  EXPECT_TRUE(std::equal(kT8Low.begin(), kT8Low.end(), cp.genpoly));
  EXPECT_EQ(cp.genpoly[13], 0x77);
  EXPECT_EQ(cp.lut_entries, 256);
  EXPECT_EQ(cp.lut_entry_bytes, 13);
  EXPECT_EQ(cp.lut_index_bits, 8);
  EXPECT_EQ(cp.encode_lut, &_encode_LUT_data[0]);
  decparams dp;
  std::memset(&dp, 0x55, sizeof dp);
  EXPECT_EQ(initialize_BCH(&cp, &dp), 0);
  EXPECT_EQ(cp.gf_degree, 13);
  EXPECT_EQ(cp.two_t, 16);
  EXPECT_EQ(cp.two_t_plus_one, 17);
  EXPECT_EQ(cp.t, 8);
  EXPECT_EQ(cp.option_word, 1);
  EXPECT_EQ(cp.code_bytes_copy, 525);
  EXPECT_EQ(cp.data_bytes_copy, 512);
  EXPECT_EQ(cp.gf_order, 8191);
  EXPECT_EQ(dp.reserved[0], 0x55555555);

  EXPECT_TRUE(std::equal(kT8Low.begin(), kT8Low.end(), _bgenpoly_data));
  for (int v = 0; v < 256; ++v) {
    u8 b = (u8)v;
    Bits p = HighFirst(Remainder(kG13T8, MsbFirst(&b, 1)));
    ASSERT_EQ(std::vector<u8>(_encode_LUT_data + 13 * v, _encode_LUT_data + 13 * v + 13), Pack(p, 13, true)) << v;
  }

  EXPECT_EQ(make_gf_tables(13, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(make_gf_explicit(12), -1);
  EXPECT_EQ(build_gf(13), 0);
  EXPECT_EQ(build_gf(14), -1);
  EXPECT_EQ(alphapower_explicit(0), 1u);
  EXPECT_EQ(alphapower_explicit(13), 0x1Bu);
  EXPECT_EQ(alphapower_explicit(8191), 1u);
  EXPECT_EQ(gfmul_explicit(alphapower_explicit(-1), 2), 1u);  // alpha^8190 * alpha
  EXPECT_EQ(alphapower_explicit(-1), alphapower_explicit(8190));
  EXPECT_EQ(gfpow_explicit(0, 0), 1u);
  EXPECT_EQ(gfpow_explicit(0, 8191), 1u);
  EXPECT_EQ(gfpow_explicit(0, 5), 0u);
  EXPECT_EQ(gfpow_explicit(3, -2), gfpow_explicit(3, 8189));
  EXPECT_EQ(gfmul_explicit(0x1FFF, 1), 0x1FFFu);
  EXPECT_EQ(gfmul_explicit(0x1000, 2), 0x1Bu);
  EXPECT_EQ(gfmul_explicit(gfpow_explicit(7, 100), gfpow_explicit(7, 8091)), 1u);
}

TEST(BchByteTable, ChunkHelpers) {
  const auto src = Bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x11, 0x22, 0x33, 0x44, 0x55});
  std::vector<u8> dst(13, 0xEE);
  shift_chunkarray_left_limited(src.data(), 0, dst.data(), 104);
  EXPECT_EQ(dst, std::vector<u8>(13, 0xEE));
  shift_chunkarray_left_limited(src.data(), 12, dst.data(), 104);
  EXPECT_EQ(dst, std::vector<u8>(13, 0));
  shift_chunkarray_left_limited(src.data(), 4, dst.data(), 100);
  EXPECT_EQ(dst, Bytes({0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x23, 0x34, 0x45, 0x50}));
  shift_chunkarray_left(src.data(), 12, dst.data(), 104);
  EXPECT_EQ(dst, Bytes({0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x23, 0x34, 0x45, 0x50, 0x00}));
  shift_chunkarray_left(src.data(), 0, dst.data(), 104);
  EXPECT_EQ(dst, src);
  std::vector<u8> inplace = src;
  shift_chunkarray_left(inplace.data(), 20, inplace.data(), 104);
  EXPECT_EQ(inplace, Bytes({0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x23, 0x34, 0x45, 0x50, 0x00, 0x00}));
  std::vector<u8> x(3, 0xEE);
  xor_chunks_n(src.data(), src.data() + 1, x.data(), 9);
  EXPECT_EQ(x, Bytes({0x26, 0x62, 0xEE}));
}

// ---- Other BCH layouts ----

namespace {
// The i.MX51 rule from its definition: 16-bit little-endian words, bit 15 first,
// inverted; inverted parity, 1 bits to a multiple of 16, byte pairs exchanged.
std::vector<u8> Imx51Reference(const std::vector<u8>& d, const Bits& g, size_t out) {
  Bits m;
  for (size_t w = 0; w < d.size() / 2; ++w) {
    u32 v = d[2 * w] | (d[2 * w + 1] << 8);
    for (int b = 15; b >= 0; --b) m.push_back(!((v >> b) & 1));
  }
  Bits s = HighFirst(Remainder(g, m));
  for (auto& b : s) b ^= 1;
  while (s.size() % 16) s.push_back(1);
  std::vector<u8> bytes = Pack(s, s.size() / 8, true), r(out, 0);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    r[i] = bytes[i + 1];
    r[i + 1] = bytes[i];
  }
  return r;
}
}  // namespace

TEST(BchImx51, VectorsAndDefinition) {
  std::vector<u8> out(16, 0xEE);
  ecc::BBMgr_Skip_MX51::ECC_Skip_MX51_14BYTE(std::vector<u8>(524, 0xFF).data(), out.data());
  std::vector<u8> erased(14, 0xFF);
  erased.push_back(0);
  erased.push_back(0);
  EXPECT_EQ(out, erased);
  ecc::BBMgr_Skip_MX51::ECC_Skip_MX51_14BYTE(std::vector<u8>(524, 0).data(), out.data());
  EXPECT_EQ(out, Bytes({0x34, 0xC6, 0x10, 0xDA, 0x92, 0x29, 0xEC, 0x4C, 0x8F, 0xFE, 0xA0, 0xEC, 0xFF, 0x1D, 0x00, 0x00}));

  std::vector<u8> out8(8, 0xEE);
  ecc::BBMgr_Skip_iMX51_2Kpage::ECC_Skip_iMX51_8BYTE(std::vector<u8>(520, 0).data(), out8.data());
  EXPECT_EQ(out8, Bytes({0xFB, 0x9B, 0x27, 0xE6, 0x89, 0x1E, 0xFF, 0xCF}));
  ecc::BBMgr_Skip_iMX51_2Kpage::ECC_Skip_iMX51_8BYTE(std::vector<u8>(520, 0xFF).data(), out8.data());
  EXPECT_EQ(out8, std::vector<u8>(8, 0xFF));

  std::mt19937 rng(51);
  for (int round = 0; round < 3; ++round) {
    std::vector<u8> d = Random(rng, 524);
    ecc::BBMgr_Skip_MX51::ECC_Skip_MX51_14BYTE(d.data(), out.data());
    EXPECT_EQ(out, Imx51Reference(d, kG13T8, 16));
    d.resize(520);
    ecc::BBMgr_Skip_iMX51_2Kpage::ECC_Skip_iMX51_8BYTE(d.data(), out8.data());
    EXPECT_EQ(out8, Imx51Reference(d, kG13T4, 8));
  }
}

TEST(BchPartitionTable, DefinitionAndCallerDataKept) {
  std::mt19937 rng(125);
  for (int round = 0; round < 3; ++round) {
    std::vector<u8> d = Random(rng, 515), before = d;
    // Copy, exchange the bytes of each pair of the sector, exchange 512 and 514;
    // bits from bit 0 up; ecc[j] bit i = P_(8j + i).
    std::vector<u8> c = d;
    for (int i = 0; i < 512; i += 2) std::swap(c[i], c[i + 1]);
    std::swap(c[512], c[514]);
    Bits p = Remainder(kG13T8, LsbFirst(c.data(), c.size()));
    std::vector<u8> out(13, 0xEE);
    ecc::BBMgr_Skip_Partition_Table::Ecc_13B_BCH(d.data(), out.data(), 515);
    EXPECT_EQ(out, Pack(p, 13, false));
    EXPECT_EQ(d, before);
  }
  std::vector<u8> zero(13, 0xEE);
  ecc::BBMgr_Skip_Partition_Table::Ecc_13B_BCH(std::vector<u8>(515, 0).data(), zero.data(), 515);
  EXPECT_EQ(zero, std::vector<u8>(13, 0));
}

TEST(BchBch4, OutputLengthsAndOddLength) {
  const Bits g = HexPoly("1381A10BDA2D8F");
  std::mt19937 rng(4);
  std::vector<u8> d = Random(rng, 513);
  Bits s = HighFirst(Remainder(g, MsbFirst(d.data(), 512)));
  std::vector<u8> full = Pack(s, 8, true);  // 52 bits, then zeros
  struct Case {
    int len, ecc_len;
    size_t written;
  };
  for (Case c : {Case{512, 8, 8}, Case{512, 7, 6}, Case{513, 8, 8}, Case{512, 10, 8}, Case{512, 1, 0}}) {
    std::vector<u8> out(12, 0xEE), want(12, 0xEE);
    std::fill(want.begin(), want.begin() + c.ecc_len, 0);
    std::copy(full.begin(), full.begin() + c.written, want.begin());
    BCH_4bits_m13(d.data(), out.data(), c.len, c.ecc_len);
    EXPECT_EQ(out, want) << c.len << " " << c.ecc_len;
  }
  EXPECT_EQ(full[6] & 0x0F, 0);
  EXPECT_EQ(full[7], 0);
}

TEST(BchPocketMory, VectorsRegisterAndByteStep) {
  const Bits g = HexPoly("3CF650C4FC8BFD");
  std::vector<u8> out(7, 0xEE);
  ecc::BBMgr_SAMSUNG_Pocketmory::enc_reg(512, std::vector<u8>(512, 0).data(), out.data());
  EXPECT_EQ(out, std::vector<u8>(7, 0));
  ecc::BBMgr_SAMSUNG_Pocketmory::enc_reg(512, std::vector<u8>(512, 0xFF).data(), out.data());
  EXPECT_EQ(out, Bytes({0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}));

  // The byte step: ((v(x) * x^53) mod g) << 3.
  for (int v = 0; v < 256; ++v) {
    u8 b = (u8)v, r[7];
    ecc::BBMgr_SAMSUNG_Pocketmory::enc_mult(b, r, r + 1, r + 2, r + 3, r + 4, r + 5, r + 6);
    ASSERT_EQ(std::vector<u8>(r, r + 7), Pack(HighFirst(Remainder(g, MsbFirst(&b, 1))), 7, true)) << v;
  }
  // The register of seven bytes over enc_mult gives enc_reg's bytes.
  std::mt19937 rng(53);
  std::vector<u8> d = Random(rng, 333);
  u8 r[7] = {}, t[7];
  for (u8 byte : d) {
    ecc::BBMgr_SAMSUNG_Pocketmory::enc_mult((u8)(r[0] ^ byte), t, t + 1, t + 2, t + 3, t + 4, t + 5, t + 6);
    for (int i = 0; i < 5; ++i) r[i] = t[i] ^ r[i + 1];
    r[5] = t[5] ^ (r[6] & 0xF8);
    r[6] = t[6];
  }
  ecc::BBMgr_SAMSUNG_Pocketmory::enc_reg((int)d.size(), d.data(), out.data());
  EXPECT_EQ(out, std::vector<u8>(r, r + 7));
}

namespace {
// The ICERA register from its definition: bit 0 of each word first, reflected.
void IceraReference(const u32* words, int bytes, u32* parity) {
  u32 nbits = bytes * 8 > 8136 ? 8139 : ((bytes + 3) / 4) * 32;
  u64 r = 0;
  for (u32 i = 0; i < nbits; ++i) {
    u32 b = (words[i / 32] >> (i % 32)) & 1;
    u32 f = (u32)(r & 1) ^ b;
    r >>= 1;
    if (f) r ^= 0x8D860000ull | (0x97479ull << 32);
  }
  parity[0] = (u32)r;
  parity[1] = (u32)(r >> 32);
}
}  // namespace

TEST(BchIcera, ParityRegisterAndLengths) {
  std::mt19937 rng(4);
  std::vector<u32> words(256);
  for (auto& w : words) w = (u32)rng();
  for (int bytes : {0, 1, 4, 5, 520, 528, 1017, 1018, 1024}) {
    u32 got[2], want[2];
    ecc::BBMgr_ICERA_4bitECC::CalculateParity(words.data(), bytes, got);
    IceraReference(words.data(), bytes, want);
    EXPECT_EQ(got[0], want[0]) << bytes;
    EXPECT_EQ(got[1], want[1]) << bytes;
    EXPECT_EQ(got[1] >> 20, 0u);
  }
  // From 1018 bytes on exactly 8139 bits enter.
  u32 a[2], b[2];
  ecc::BBMgr_ICERA_4bitECC::CalculateParity(words.data(), 1018, a);
  words[254] ^= 0xFFFFF800u;
  ecc::BBMgr_ICERA_4bitECC::CalculateParity(words.data(), 1024, b);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  // The reflected register is G13C_T4's remainder: R bit i = P_(51 - i).
  Bits m;
  for (u32 i = 0; i < 132 * 32; ++i) m.push_back((words[i / 32] >> (i % 32)) & 1);
  Bits p = Remainder(HexPoly("1000061B19E2E9"), m);
  ecc::BBMgr_ICERA_4bitECC::CalculateParity(words.data(), 528, a);
  for (int i = 0; i < 52; ++i) EXPECT_EQ((i < 32 ? a[0] >> i : a[1] >> (i - 32)) & 1, p[51 - i]) << i;
}

TEST(BchIcera, PageCodesOnA16BitDevice) {
  std::mt19937 rng(7);
  ecc::BBMgr_ICERA_4bitECC::PageGeometry geo;
  geo.page_sz_bytes = 2112;
  geo.mainarea_sz_bytes = 2048;
  geo.dev_word_size = 2;
  std::vector<u8> page = Random(rng, 2112), want = page;

  // The target reads bytes [a b c d] of the buffer as the 32-bit value c d a b
  // (high byte first): two 16-bit bus words, the first one low.
  auto word_at = [](const std::vector<u8>& p, size_t o) {
    return ((u32)p[o + 2] << 24) | ((u32)p[o + 3] << 16) | ((u32)p[o] << 8) | p[o + 1];
  };
  auto store = [](std::vector<u8>& p, size_t o, u32 v) {
    p[o + 2] = (u8)(v >> 24);
    p[o + 3] = (u8)(v >> 16);
    p[o] = (u8)(v >> 8);
    p[o + 1] = (u8)v;
  };
  for (int c = 0; c < 4; ++c) {
    int n = c == 3 ? 520 : 528;
    std::vector<u32> w(n / 4);
    for (int j = 0; j < n / 4; ++j) w[j] = word_at(want, 528 * c + 4 * j);
    u32 par[2];
    IceraReference(w.data(), n, par);
    store(want, 2048 + 16 * c + 8, par[0]);
    store(want, 2048 + 16 * c + 12, par[1]);
  }
  EXPECT_EQ(ecc::BBMgr_ICERA_4bitECC::Calculate4bitECC(geo, page.data()), 0);
  EXPECT_EQ(page, want);

  // A geometry whose spare area cannot hold the codes is refused untouched.
  geo.mainarea_sz_bytes = 2100;
  std::vector<u8> keep = page;
  ecc::BBMgr_ICERA_4bitECC::Calculate4bitECC(geo, page.data());
  EXPECT_EQ(page, keep);
}

TEST(BchIcera, HeaderChecksum) {
  EXPECT_EQ((u32)ecc::BBMgr_ICERA_4bitECC::CalculateChecksumI4(Bytes({1, 2, 3}).data(), 3), 0xFFFFFFFFu);
  auto a = Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}), b = a;
  b[3] = 0;
  b[7] = 0xFF;
  EXPECT_EQ(ecc::BBMgr_ICERA_4bitECC::CalculateChecksumI4(a.data(), 8), ecc::BBMgr_ICERA_4bitECC::CalculateChecksumI4(b.data(), 8));
  // (0x22 << 16 | 0x11 << 8 | 0x33) + (0x66 << 16 | 0x55 << 8 | 0x77) = 0x8866AA, folded 0x88 | 0x66AA.
  EXPECT_EQ((u32)ecc::BBMgr_ICERA_4bitECC::CalculateChecksumI4(a.data(), 8), ~(0x66AAu | 0x88u));
}
