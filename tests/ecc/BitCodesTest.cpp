// Bit-plane, bit-level and spare-record codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BitCodes.h"
#include "EccReference.h"

namespace {

using Bytes = std::vector<u8>;

Bytes block(u32 n, std::vector<std::pair<u32, u8>> set = {}) {
  Bytes b(n, 0);
  for (auto& s : set) b[s.first] = s.second;
  return b;
}

// ---- Plane code, from its definition ----

const char* kE11 = "LP14 LP12 LP10 LP08 LP06 LP04 LP02 LP00 CP4 CP2 CP0";
const char* kO11 = "LP15 LP13 LP11 LP09 LP07 LP05 LP03 LP01 CP5 CP3 CP1";

u64 ref_plane_code(const std::vector<u32>& w) {
  u8 a[256] = {}, b[256] = {};
  for (u32 k = 0; k < 256; ++k)
    for (u32 j = 0; j < 8; ++j) {
      a[k] |= (u8)(((w[k] >> (2 * j + 1)) & 1u) << j);
      b[k] |= (u8)(((w[k] >> (2 * j)) & 1u) << j);
    }
  const ref::Parity pa = ref::parity(a, 256), pb = ref::parity(b, 256);
  const u64 ea = ref::layout(pa, kE11), eb = ref::layout(pb, kE11);
  const u64 oa = ref::layout(pa, kO11), ob = ref::layout(pb, kO11);
  u64 ei = 0, oi = 0;
  for (u32 j = 0; j < 11; ++j) {
    ei |= ((ea >> j) & 1u) << (2 * j + 1) | ((eb >> j) & 1u) << (2 * j);
    oi |= ((oa >> j) & 1u) << (2 * j + 1) | ((ob >> j) & 1u) << (2 * j);
  }
  return oi << 22 | ei;
}

std::vector<u32> words_of(const Bytes& d, bool high_first) {
  std::vector<u32> w(256);
  for (u32 k = 0; k < 256; ++k)
    w[k] = high_first ? (u32)d[2 * k] << 8 | d[2 * k + 1] : (u32)d[2 * k] | (u32)d[2 * k + 1] << 8;
  return w;
}

Bytes yaffs_image(u64 w) {
  Bytes o(16, 0xFF);
  for (u32 piece = 0; piece < 3; ++piece) {
    o[8 + 2 * piece] = (u8)(w >> (16 * piece + 8));
    o[9 + 2 * piece] = (u8)(w >> (16 * piece));
  }
  return o;
}

TEST(PlaneCode, MatchesDefinitionOnRandomSectors) {
  std::mt19937 rng(21);
  for (int rep = 0; rep < 30; ++rep) {
    Bytes d = ref::random_bytes(rng, 512);
    if (rep % 3 == 0) {  // sparse: one or two bits
      d.assign(512, 0);
      d[rng() % 512] |= (u8)(1u << (rng() % 8));
      d[rng() % 512] |= (u8)(1u << (rng() % 8));
    }
    for (u8 mode : {1, 2}) {
      u8 out[6];
      ECC_Monahans_6BYTE(d.data(), out, mode);
      const u64 w = ref_plane_code(words_of(d, mode == 2));
      for (u32 i = 0; i < 6; ++i) ASSERT_EQ(out[i], (u8)(w >> (8 * i))) << "mode " << (int)mode << " byte " << i;
    }
    // stream_split and EccGen_IMI6B take the memory bytes as little-endian words.
    u16 words[256];
    std::memcpy(words, d.data(), 512);
    u8 a[256], b[256], out[16];
    EXPECT_EQ(stream_split(words, a, b), 0);
    yaffs_ECCCalculate(a, b, out);
    const Bytes want = yaffs_image(ref_plane_code(words_of(d, false)));
    EXPECT_EQ(Bytes(out, out + 16), want);
    EccGen_IMI6B(words, out);
    EXPECT_EQ(Bytes(out, out + 16), want);
  }
}

TEST(PlaneCode, Vectors) {
  const Bytes z = block(512);
  u8 out6[6];
  for (u8 mode : {1, 2}) {
    ECC_Monahans_6BYTE(z.data(), out6, mode);
    EXPECT_EQ(Bytes(out6, out6 + 6), Bytes(6, 0));
  }
  u16 words[256];
  u8 out16[16];
  std::memcpy(words, z.data(), 512);
  EccGen_IMI6B(words, out16);
  EXPECT_EQ(Bytes(out16, out16 + 16), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}));

  // Byte 0 = 0x02. Mode 1: word 0 = 0x0002, bit 1, the odd plane's byte 0 bit 0:
  // E(A) = 0x7FF, the rest 0, W = 0x2AAAAA.
  const Bytes one = block(512, {{0, 0x02}});
  ECC_Monahans_6BYTE(one.data(), out6, 1);
  EXPECT_EQ(Bytes(out6, out6 + 6), (Bytes{0xAA, 0xAA, 0x2A, 0, 0, 0}));
  // Mode 2: word 0 = 0x0200, bit 9, the odd plane's byte 0 = 0x10: E(A) = 0x7FB,
  // O(A) = 0x004, W = 0x20 << 22 | 0x2AAA8A.
  ECC_Monahans_6BYTE(one.data(), out6, 2);
  EXPECT_EQ(Bytes(out6, out6 + 6), (Bytes{0x8A, 0xAA, 0x2A, 0x08, 0, 0}));
  std::memcpy(words, one.data(), 512);
  EccGen_IMI6B(words, out16);
  EXPECT_EQ(Bytes(out16 + 8, out16 + 14), (Bytes{0xAA, 0xAA, 0x00, 0x2A, 0x00, 0x00}));

  // Equal halves in every word: both modes agree.
  std::mt19937 rng(22);
  Bytes eq(512);
  for (u32 k = 0; k < 256; ++k) eq[2 * k] = eq[2 * k + 1] = (u8)rng();
  u8 m1[6], m2[6];
  ECC_Monahans_6BYTE(eq.data(), m1, 1);
  ECC_Monahans_6BYTE(eq.data(), m2, 2);
  EXPECT_EQ(Bytes(m1, m1 + 6), Bytes(m2, m2 + 6));
  ecc::BBMgr_Reserve_BBT::ECC_Monahans_6BYTE_2(eq.data(), m2, 1);
  EXPECT_EQ(Bytes(m1, m1 + 6), Bytes(m2, m2 + 6));
}

TEST(PlaneCode, ColumnParityTable) {
  for (u32 v = 0; v < 256; ++v) {
    const u8 b = (u8)v;
    const ref::Parity r = ref::parity(&b, 1);
    u32 e = r.t;
    for (u32 j = 0; j < 6; ++j) e |= r.cp[j] << (j + 2);
    ASSERT_EQ(ecc::column_parity_table[v], e) << v;
  }
}

// ---- Bit-level position codes ----

TEST(BitLevel, WspParitiesAreTheParitySetOfTheFirst256Bytes) {
  using namespace ecc::BBMgr_MTK_WSP;
  std::mt19937 rng(23);
  for (int rep = 0; rep < 20; ++rep) {
    Bytes d = ref::random_bytes(rng, 300);
    const ref::Parity r = ref::parity(d.data(), 256);
    // count 1, 2, 4: CP1/CP0, CP3/CP2, CP5/CP4; 8 .. 1024: LP01/LP00 .. LP15/LP14.
    for (u32 k = 0; k <= 10; ++k) {
      const u32 count = 1u << k;
      const u32 set = k < 3 ? r.cp[2 * k + 1] : r.lp[2 * (k - 3) + 1];
      const u32 clear = k < 3 ? r.cp[2 * k] : r.lp[2 * (k - 3)];
      ASSERT_EQ((u32)calculate_ecc1(d.data(), count), set) << count;
      ASSERT_EQ((u32)calculate_ecc2(d.data(), count), clear) << count;
    }
    // Any count: the positions of the definition, within the first 2048 bits.
    for (u32 count : {3u, 5u, 100u, 700u, 1023u}) {
      u32 e1 = 0, e2 = 0;
      for (u32 i = 0; i < 2048 / (2 * count); ++i)
        for (u32 j = 0; j < count; ++j) {
          const u32 p1 = i * 2 * count + count + j, p2 = i * 2 * count + j;
          e1 ^= (d[p1 / 8] >> (p1 % 8)) & 1u;
          e2 ^= (d[p2 / 8] >> (p2 % 8)) & 1u;
        }
      EXPECT_EQ((u32)calculate_ecc1(d.data(), count), e1) << count;
      EXPECT_EQ((u32)calculate_ecc2(d.data(), count), e2) << count;
    }
  }
  const Bytes ff(256, 0xFF);
  for (u32 count : {0u, 1025u, 2048u}) {
    EXPECT_EQ(calculate_ecc1(ff.data(), count), 0);
    EXPECT_EQ(calculate_ecc2(ff.data(), count), 0);
  }
  // count 1: parity of every odd-numbered bit of the first 256 bytes.
  const Bytes b = block(256, {{255, 0x02}});
  EXPECT_EQ(calculate_ecc1(b.data(), 1), 1);
  EXPECT_EQ(calculate_ecc2(b.data(), 1), 0);
  u8 spare[4] = {1, 2, 3, 4};
  UpdateECC(nullptr, spare);
  EXPECT_EQ(spare[0], 1);
}

TEST(BitLevel, HccSpareArea) {
  using ecc::BBMgr_Skip_HCC_EFFS::CalculateECC_SpareArea;
  struct Case {
    Bytes data;
    u32 length;
    Bytes expect;
  };
  const Case cases[] = {
      {block(4, {{0, 0x01}}), 4, {0xFF, 0xFF, 0x00, 0x00}},
      {block(4, {{0, 0x02}}), 4, {0xFE, 0xFF, 0x01, 0x00}},
      {block(4, {{0, 0x03}}), 4, {0x01, 0x00, 0x01, 0x00}},  // 0xFFFF ^ 0x1FFFE
      {block(8, {{0, 0x01}, {5, 0xFF}}), 7, {0xFF, 0xFF, 0x00, 0x00}},  // length 7 covers 4 bytes
      {block(8, {{4, 0x01}}), 8, {0xDF, 0xFF, 0x20, 0x00}},  // bit 32: (33 * 0xFFFF) = 0x20FFDF
      {block(3, {{0, 0xFF}}), 3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    u8 out[4];
    CalculateECC_SpareArea(out, c.data.data(), c.length);
    EXPECT_EQ(Bytes(out, out + 4), c.expect);
  }
}

// ---- ICERA ----

TEST(Icera, CodeOfVectorsAndRandomSectors) {
  using ecc::BBMgr_ICERA::mphalnand_ECCCalculate;
  const Bytes z = block(528);
  EXPECT_EQ(mphalnand_ECCCalculate(z.data(), 528), 0u);
  const Bytes last = block(528, {{527, 0x01}});
  EXPECT_EQ(mphalnand_ECCCalculate(last.data(), 528), 0x20FDu);
  EXPECT_EQ(mphalnand_ECCCalculate(last.data(), 527), 0u);  // whole 32-bit units only

  std::mt19937 rng(24);
  for (int rep = 0; rep < 20; ++rep) {
    const u32 n = 1 + rng() % 1100;
    Bytes d = ref::random_bytes(rng, n);
    const u32 covered = n / 4 * 4;
    const ref::Parity r = ref::parity(d.data(), covered);
    u32 l = 0;
    for (u32 k = 0; k < 16; ++k) l |= r.lp[2 * k + 1] << k;
    u32 x = 0;
    for (u32 i = 0; i < covered; ++i) x ^= d[i];
    auto bit = [x](u32 k) { return (x >> k) & 1u; };
    const u32 c = (bit(0) ^ bit(1) ^ bit(5) ^ bit(6) ^ bit(7)) | (bit(1) ^ bit(3) ^ bit(4) ^ bit(7)) << 1 |
                  (bit(0) ^ bit(1) ^ bit(2) ^ bit(4) ^ bit(6)) << 2 | (bit(0) ^ bit(2) ^ bit(3) ^ bit(5)) << 3;
    EXPECT_EQ(mphalnand_ECCCalculate(d.data(), n), l << 4 | c) << n;
  }
}

// ---- HiFFS spare record ----

TEST(HiffsSpare, Vectors) {
  using ecc::BBMgr_ADI_HiFFS::ECC_SpareGen;
  struct Case {
    Bytes spare;
    Bytes expect;
  };
  const Case cases[] = {
      {Bytes(6, 0xFF), {0xFF, 0xFF, 0x00}},
      {Bytes(6, 0x00), {0xFF, 0xFF, 0x30}},
      // h0 = 0x0001: masks 0, 1, 2 hit, T = 1, parity(h0) = 1; 47 zero bits.
      {{0x01, 0, 0, 0, 0, 0}, {0xF8, 0xDC, 0x2F}},
      // h1 = 0x8000: masks 2, 3, 5 hit, T = 1, parity(h1) = 1.
      {{0, 0, 0, 0x80, 0, 0}, {0xD3, 0xEC, 0x2F}},
      // s4 and s5 enter only the zero count.
      {{0x01, 0, 0, 0, 0xFF, 0x0F}, {0xF8, 0xDC, 0x23}},
  };
  for (const Case& c : cases) {
    u8 out[3];
    ECC_SpareGen(c.spare.data(), out);
    EXPECT_EQ(Bytes(out, out + 3), c.expect);
  }
}

}  // namespace
