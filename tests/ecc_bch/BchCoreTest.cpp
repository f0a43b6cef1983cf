// The BCH core: its generators and its table division against the bit-serial LFSR.
#include <gtest/gtest.h>

#include "Bch.h"
#include "BchReference.h"

using namespace bchref;
using ecc::bch::Code;

namespace {

Bits CoreCoeffs(Code c) {
  const ecc::bch::Generator& g = ecc::bch::Get(c);
  Bits b(g.Degree() + 1);
  for (u32 i = 0; i <= g.Degree(); ++i) b[i] = g.Coefficient(i);
  return b;
}

struct CodeCase {
  const char* name;
  Code code;
  u32 field_poly, m, t;
  u32 degree;
  const char* hex;  // as the generator is given, or null where it is built from the field
};

const CodeCase kCodes[] = {
    {"G13_T4", Code::G13_T4, 0x201B, 13, 4, 52, "14523043AB86AB"},
    {"G13_T6", Code::G13_T6, 0x201B, 13, 6, 78, nullptr},
    {"G13_T8", Code::G13_T8, 0x201B, 13, 8, 104, "115F914E07B0C138741C5C4FB23"},
    {"G13_T10", Code::G13_T10, 0x201B, 13, 10, 130, nullptr},
    {"G13_T12", Code::G13_T12, 0x201B, 13, 12, 156, "1E4873256115A56784A6940A4C6E6D7E1205E051"},
    {"G13B_T4", Code::G13B_T4, 0x2E91, 13, 4, 52, "1381A10BDA2D8F"},
    {"G13C_T4", Code::G13C_T4, 0x25AF, 13, 4, 52, "1000061B19E2E9"},
    {"G14_T4", Code::G14_T4, 0x5803, 14, 4, 56, "1B98B3A06375B75"},
    {"G14V2_T18", Code::G14V2_T18, 0x402B, 14, 18, 252, nullptr},
    {"G14V2_T30", Code::G14V2_T30, 0x402B, 14, 30, 420, nullptr},
    {"G14_12", Code::G14_12, 0x4443, 14, 12, 168, nullptr},
    {"G15_T16", Code::G15_T16, 0x8003, 15, 16, 240, nullptr},
};

// g(alpha^j) in GF(2^m) by Horner's rule.
u32 Evaluate(const Bits& g, u32 x, u32 poly, u32 m) {
  u32 v = 0;
  for (size_t i = g.size(); i-- > 0;) v = GfMul(v, x, poly, m) ^ g[i];
  return v;
}

}  // namespace

// Each BCH generator is the one of its field and t: it vanishes at alpha^1 ..
// alpha^(2t), its degree is the size of the union of their cyclotomic cosets
// (so it is their least common multiple), and it equals the hexadecimal form
// where one is given. The field builder reproduces the given ones too.
TEST(BchGenerator, EveryCodeIsTheBchGeneratorOfItsField) {
  for (const CodeCase& c : kCodes) {
    SCOPED_TRACE(c.name);
    Bits g = CoreCoeffs(c.code);
    ASSERT_EQ(g.size() - 1, c.degree);
    u32 n = (1u << c.m) - 1, a = 1;
    std::vector<u8> in_union(n, 0);
    for (u32 j = 1; j <= 2 * c.t; ++j)
      for (u32 e = j, i = 0; i < c.m; ++i, e = 2 * e % n) in_union[e] = 1;
    u32 union_size = 0;
    for (u8 x : in_union) union_size += x;
    EXPECT_EQ(union_size, c.degree);
    for (u32 j = 1; j <= 2 * c.t; ++j) {
      a = GfMul(a, 2, c.field_poly, c.m);
      EXPECT_EQ(Evaluate(g, a, c.field_poly, c.m), 0u) << "root alpha^" << j;
    }
    std::vector<u8> built = ecc::bch::BuildBchGenerator(c.field_poly, c.m, c.t);
    EXPECT_EQ(Bits(built.begin(), built.end()), g);
    if (c.hex) {
      EXPECT_EQ(HexPoly(c.hex), g);
    }
  }
  // The PocketMory generator carries an overall parity factor.
  EXPECT_EQ(CoreCoeffs(Code::G13_T4X), Mul(HexPoly("14523043AB86AB"), Bits{1, 1}));
  EXPECT_EQ(CoreCoeffs(Code::G13_T4X), HexPoly("3CF650C4FC8BFD"));
  // A polynomial that is not primitive gives no generator.
  EXPECT_TRUE(ecc::bch::BuildBchGenerator(0x2001, 13, 4).empty());
}

// Random messages, every generator, both bit orders, lengths that are not whole
// bytes: the table core equals the bit-serial LFSR, and message followed by
// parity is a codeword (divisible by g).
TEST(BchCore, TableDivisionEqualsBitSerialLfsr) {
  std::mt19937 rng(13);
  std::vector<Code> codes;
  for (const CodeCase& c : kCodes) codes.push_back(c.code);
  codes.push_back(Code::G13_T4X);
  for (Code code : codes) {
    Bits g = CoreCoeffs(code);
    for (int round = 0; round < 6; ++round) {
      for (bool reflected : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "degree " << g.size() - 1 << " round " << round << " reflected " << reflected);
        size_t len = round == 0 ? 0 : round == 1 ? 1 : rng() % 700;
        u32 tail_bits = (u32)(rng() % 8), tail = (u32)rng();
        std::vector<u8> msg = Random(rng, len);
        ecc::bch::Encoder enc(ecc::bch::Get(code));
        Bits bits = reflected ? LsbFirst(msg.data(), len) : MsbFirst(msg.data(), len);
        if (reflected) {
          enc.UpdateReflected(msg.data(), (u32)len);
          enc.UpdateBitsReflected(tail, tail_bits);
          for (u32 i = 0; i < tail_bits; ++i) bits.push_back((tail >> i) & 1);
        } else {
          enc.Update(msg.data(), (u32)len);
          enc.UpdateBits(tail, tail_bits);
          for (u32 i = tail_bits; i > 0; --i) bits.push_back((tail >> (i - 1)) & 1);
        }
        Bits p = Remainder(g, bits);
        for (u32 i = 0; i < p.size(); ++i) ASSERT_EQ(enc.Parity(i), p[i]) << "P_" << i;
        Bits codeword = bits;
        for (size_t i = p.size(); i-- > 0;) codeword.push_back(p[i]);
        EXPECT_EQ(Mod(g, codeword), Bits(p.size(), 0));
      }
    }
  }
}

// Zero fill, bit arrays and the four packings agree with the stream they describe.
TEST(BchCore, FillBitArraysAndPackings) {
  std::mt19937 rng(5);
  std::vector<u8> msg = Random(rng, 37);
  Bits g = CoreCoeffs(Code::G13_T4);
  Bits bits = MsbFirst(msg.data(), msg.size());
  Bits with_fill = bits;
  with_fill.insert(with_fill.end(), 11, 0);
  Bits p = Remainder(g, with_fill);

  ecc::bch::Encoder enc(ecc::bch::Get(Code::G13_T4));
  enc.Update(msg.data(), (u32)msg.size());
  enc.UpdateZeros(11);
  ecc::bch::Encoder arr(ecc::bch::Get(Code::G13_T4));
  std::vector<int> desc(with_fill.rbegin(), with_fill.rend());  // index = power of x
  arr.UpdateBitArrayDescending(desc.data(), (u32)desc.size());
  ecc::bch::Encoder asc(ecc::bch::Get(Code::G13_T4));
  asc.UpdateBitArrayAscending(with_fill.data(), (u32)with_fill.size());
  for (u32 i = 0; i < 52; ++i) {
    ASSERT_EQ(enc.Parity(i), p[i]);
    ASSERT_EQ(arr.Parity(i), p[i]);
    ASSERT_EQ(asc.Parity(i), p[i]);
  }
  EXPECT_EQ(enc.Parity(52), 0u);

  Bits high = HighFirst(p), low = p, lead = Bits(5, 0);
  lead.insert(lead.end(), high.begin(), high.end());
  for (bool bit7 : {true, false}) {
    std::vector<u8> out(9, 0xEE);
    enc.PackHighFirst(out.data(), 9, 5, bit7);
    EXPECT_EQ(out, Pack(lead, 9, bit7));
    enc.PackLowFirst(out.data(), 9, bit7);
    EXPECT_EQ(out, Pack(low, 9, bit7));
  }
}

// The word steps against the byte steps: every code, both bit orders, random
// lengths, start offsets (word-aligned or not) and splits into several updates.
TEST(BchCore, WordStepsEqualByteSteps) {
  std::mt19937 rng(26);
  std::vector<Code> codes;
  for (const CodeCase& c : kCodes) codes.push_back(c.code);
  codes.push_back(Code::G13_T4X);
  const std::vector<u8> pool = Random(rng, 4096 + 8);
  for (Code code : codes) {
    const ecc::bch::Generator& g = ecc::bch::Get(code);
    for (int round = 0; round < 40; ++round) {
      for (bool reflected : {false, true}) {
        const u32 offset = (u32)(rng() % 8), len = round < 8 ? (u32)round : (u32)(rng() % 4097);
        const u32 split = len ? (u32)(rng() % (len + 1)) : 0;
        SCOPED_TRACE(::testing::Message() << "degree " << g.Degree() << " offset " << offset << " length " << len
                                          << " split " << split << " reflected " << reflected);
        const u8* msg = pool.data() + offset;
        ecc::bch::Encoder word(g), byte(g);
        if (reflected) {
          word.UpdateReflected(msg, split);
          word.UpdateReflected(msg + split, len - split);
        } else {
          word.Update(msg, split);
          word.Update(msg + split, len - split);
        }
        byte.UpdateByteSteps(msg, len, reflected);
        for (u32 i = 0; i < g.Words(); ++i) ASSERT_EQ(word.Register()[i], byte.Register()[i]) << "word " << i;
      }
    }
  }
}
