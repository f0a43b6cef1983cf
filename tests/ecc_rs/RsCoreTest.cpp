// The shared encoder core against the plain division reference.
#include <gtest/gtest.h>
#include "ReedSolomon.h"
#include "RsReference.h"

using namespace ecc;

namespace {

// A code with its reference field. The generator's roots are alpha^fcr .. alpha^(fcr + nroots -
// 1); fcr 0 with nroots 6 means alpha^0 .. alpha^5.
struct CodeCase {
  const char* name;
  const RsCode* code;
  const rsref::Field* ref;
  u32 fcr;
  u32 nroots;
};

const CodeCase kCodes[] = {
    {"imx_nfc_gf9", &kRsImxNfc, &rsref::kGf9, 1, 8},
    {"gf10_roots1to8", &kRsGf10R1, &rsref::kGf10, 1, 8},
    {"gf10_roots0to5", &kRsGf10R0, &rsref::kGf10, 0, 6},
};

TEST(RsCore, FieldTablesMatchReference) {
  const std::pair<const RsField*, const rsref::Field*> fields[] = {{&kRsGf9, &rsref::kGf9}, {&kRsGf10, &rsref::kGf10}};
  for (const auto& pair : fields) {
    const RsField& f = *pair.first;
    const rsref::Field& r = *pair.second;
    SCOPED_TRACE(f.m);
    ASSERT_EQ(f.n, (1u << r.m) - 1);
    u32 v = 1;
    for (u32 i = 0; i < f.n; ++i) {
      ASSERT_EQ(f.exp[i], v) << i;
      // The second copy of the table lets a sum of two logs, at most 2n - 2, be looked up without
      // reducing it mod n.
      ASSERT_EQ(f.exp[i + f.n], v) << i;
      ASSERT_EQ(f.log[v], i) << v;
      v = r.Mul(v, 2);
    }
    EXPECT_EQ(v, 1u);  // alpha has order 2^m - 1
  }
}

TEST(RsCore, GeneratorsMatchReferenceAndGivenLogs) {
  for (const auto& c : kCodes) {
    SCOPED_TRACE(c.name);
    std::vector<u32> g = rsref::Generator(*c.ref, c.fcr, c.nroots);
    ASSERT_EQ(c.code->nroots, c.nroots);
    // The bound includes k = nroots, the leading coefficient.
    for (u32 k = 0; k <= c.nroots; ++k) EXPECT_EQ(c.code->g[k], g[k]) << k;
  }
  const u16 imx_logs[8] = {36, 427, 227, 130, 112, 121, 209, 400};
  const u16 pantech_logs[6] = {15, 976, 308, 603, 303, 966};
  const u16 rb_gx[9] = {836, 587, 58, 928, 663, 323, 51, 510, 1};
  // glog holds exponents of alpha for the coefficients below the leading one, whereas rb_gx lists
  // the coefficients themselves, with the leading 1 last.
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(kRsImxNfc.glog[k], imx_logs[k]) << k;
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(kRsGf10R0.glog[k], pantech_logs[k]) << k;
  for (u32 k = 0; k < 9; ++k) EXPECT_EQ(kRsGf10R1.g[k], rb_gx[k]) << k;
}

// Random messages, with runs of zero symbols so the zero-feedback path is taken.
TEST(RsCore, EncoderEqualsPolynomialDivision) {
  std::mt19937 rng(1234);
  for (const auto& c : kCodes) {
    SCOPED_TRACE(c.name);
    const std::vector<u32> g = rsref::Generator(*c.ref, c.fcr, c.nroots);
    // n = 2^m - 1 has its low m bits set, so it doubles as the symbol mask (511 for m = 9).
    const u32 mask = c.code->field->n;
    for (int trial = 0; trial < 40; ++trial) {
      // Lengths up to 600 go past the 511 nonzero elements of GF(2^9); the division and the root
      // check hold for any length.
      size_t len = 1 + rng() % 600;
      std::vector<u32> msg(len);
      for (auto& s : msg) s = (rng() % 4 == 0) ? 0u : (rng() & mask);
      RsEncoder enc(*c.code);
      for (u32 s : msg) enc.Push(s);
      std::vector<u32> r = rsref::Remainder(*c.ref, msg, g);
      for (u32 k = 0; k < c.nroots; ++k) ASSERT_EQ(enc.Parity(k), r[k]) << "trial " << trial << " k " << k;

      // The codeword vanishes at every root: checks the reference as well.
      std::vector<u32> cw(msg);
      // Symbols run from the highest power down, so the parity is appended from k = nroots - 1 to
      // 0. Addition equals subtraction here, which makes the codeword a multiple of g.
      for (u32 k = c.nroots; k-- > 0;) cw.push_back(r[k]);
      for (u32 i = 0; i < c.nroots; ++i) ASSERT_EQ(rsref::Eval(*c.ref, cw, c.ref->Pow(c.fcr + i)), 0u);
    }
  }
}

TEST(RsCore, ClearRestartsAndHighBitsAreIgnored) {
  RsEncoder a(kRsImxNfc), b(kRsImxNfc);
  a.Push(0x1FF);
  a.Push(7);
  a.Clear();
  for (u32 s : {5u, 0u, 300u}) {
    // With m = 9, 300 | 0xFE00 is 0xFF2C, whose low nine bits are 300 again.
    a.Push(s | 0xFE00);  // bits above m are not part of the symbol
    b.Push(s);
  }
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(a.Parity(k), b.Parity(k));
  // Index 8 is one past the last parity symbol and reads as 0.
  EXPECT_EQ(a.Parity(8), 0u);
}

}  // namespace
