// The boot-ROM BCH code over GF(2^15).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Bch.h"
#include "Bch15.h"
#include "BchReference.h"
#include "dbgport.h"

using namespace bchref;

namespace {
std::string g_port;
void Capture(const char* text) { g_port += text; }

Bits Generator(const BCH& b) { return Bits(b.generator, b.generator + 241); }
}  // namespace

// The first call builds the module's object quietly; zeros give zeros.
TEST(BootRomBch, FirstCallBuildsQuietlyAndZerosGiveZeros) {
  DbgPortBind(Capture);
  std::vector<u8> out(30, 0xEE);
  CalBootRomEcc(std::vector<u8>(2080, 0).data(), out.data());
  DbgPortBind(nullptr);
  EXPECT_EQ(g_port, "");
  EXPECT_EQ(out, std::vector<u8>(30, 0));
}

// The code against its definition: the t = 16 remainder of the message read
// from bit 0 of each byte up, output from x^0 up with x^0 in bit 7 of ecc[0];
// and the object's own steps (codeword array, findRemainderGF2) agree.
TEST(BootRomBch, MatchesTheDefinitionAndTheObjectsOwnDivision) {
  auto b = std::make_unique<BCH>();
  Bits g = Generator(*b);
  std::mt19937 rng(15);
  std::vector<int> codeword(16880), rem(240);
  for (int round = 0; round < 2; ++round) {
    std::vector<u8> data = Random(rng, 2080), out(30);
    CalBootRomEcc(data.data(), out.data());
    Bits p = Remainder(g, LsbFirst(data.data(), data.size()));
    EXPECT_EQ(out, Pack(p, 30, true));

    for (int i = 0; i < 2080; ++i)
      for (int j = 0; j < 8; ++j) codeword[16879 - 8 * i - j] = (data[i] >> j) & 1;
    b->encode(codeword.data(), rem.data());
    EXPECT_EQ(Bits(rem.begin(), rem.end()), p);
  }
}

TEST(BootRomBch, ObjectTablesAndGenerator) {
  auto b = std::make_unique<BCH>();
  // The generator is the narrow-sense t = 16 one of x^15 + x + 1.
  const ecc::bch::Generator& core = ecc::bch::Get(ecc::bch::Code::G15_T16);
  for (int i = 0; i <= 240; ++i) ASSERT_EQ((u32)b->generator[i], (u32)core.Coefficient(i)) << i;

  EXPECT_EQ(BCH::exp2IntConversionTable[0], 1);
  EXPECT_EQ(BCH::exp2IntConversionTable[15], 3);  // x^15 = x + 1
  EXPECT_EQ(BCH::exp2IntConversionTable[32767], 0);
  EXPECT_EQ(b->int2exp[0], 0x7FFF);
  EXPECT_EQ(b->int2exp[1], 0);
  for (int e : {1, 2, 777, 32766}) EXPECT_EQ(b->int2exp[BCH::exp2IntConversionTable[e]], e);
  const int first[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  EXPECT_TRUE(std::equal(first, first + 20, BCH::root));
  for (int i = 1; i < 240; ++i) EXPECT_LT(BCH::root[i - 1], BCH::root[i]);
  EXPECT_EQ(BCH::root[32], 34);  // 33 lies in no coset of 1 .. 32; 34 = 2 * 17 does
  EXPECT_EQ(BCH::pp[0], 1);
  EXPECT_EQ(BCH::pp[14] + BCH::pp[15], 2);

  EXPECT_EQ(b->add(1234, 1234), 0x7FFF);
  EXPECT_EQ(b->add(5, 0x7FFF), 5);
  EXPECT_EQ(b->add(0, 1), b->int2exp[1 ^ 2]);
  EXPECT_EQ(BCH::multiply(0x7FFF, 5), 0x7FFF);
  EXPECT_EQ(BCH::multiply(32766, 2), 1);
  EXPECT_EQ(BCH::multiply(3, 4), 7);

  // (x + alpha)(x + alpha^2) = x^2 + alpha^5 x + alpha^3 (alpha + alpha^2 = alpha^e).
  const int a[2] = {1, 0}, c[2] = {2, 0};
  int out[3];
  b->polyMult(a, 1, c, 1, out);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[1], b->int2exp[2 ^ 4]);
  EXPECT_EQ(out[0], 3);

  // A dividend below the divisor's degree is its own remainder.
  const int src[3] = {1, 0, 1}, div[5] = {1, 1, 0, 0, 1};
  int r[4] = {9, 9, 9, 9};
  BCH::findRemainderGF2(src, 2, div, 4, r);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{1, 0, 1, 0}));
  // x^5 mod (x^4 + x + 1) = x^2 + x.
  const int x5[6] = {0, 0, 0, 0, 0, 1};
  BCH::findRemainderGF2(x5, 5, div, 4, r);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 1, 1, 0}));
}
