// GF(2^10): BinaryGaloisField, the RBALGE14 code and the Pantech code.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "ReedSolomon.h"
#include "RsCodes.h"
#include "RsReference.h"
#include "dbgport.h"

using namespace ecc;
using rsref::kGf10;

namespace {

// ---- BinaryGaloisField ----

TEST(BinaryGaloisField, Degree10Tables) {
  // The expected powers come from kGf10.Mul, which multiplies without tables, so this class is not
  // checked against its own results.
  BinaryGaloisField f(10);
  EXPECT_EQ(f.FieldPolynomial(), 0x409u);
  EXPECT_EQ(f.GeneratorElement(), 2u);
  ASSERT_EQ(f.Size(), 1024u);
  EXPECT_EQ(f.Antilog(0), 1);
  EXPECT_EQ(f.Antilog(1023), 1);
  // Zero has no logarithm; its entry is a fixed 1. The entry for 1 is 1023 and not 0, because
  // alpha^1023 is 1 as well.
  EXPECT_EQ(f.Log(0), 1);
  EXPECT_EQ(f.Log(1), 1023);
  u32 v = 1;
  for (u32 i = 0; i < 1024; ++i) {
    ASSERT_EQ(f.Element(i), i);
    ASSERT_EQ(f.Antilog(i), v) << i;
    // Power 0 is skipped here: it gives 1, whose logarithm reads back as 1023, the other exponent
    // with that value.
    if (i >= 1) {
      ASSERT_EQ(f.Log(v), (s16)(v == 1 ? 1023 : i)) << v;
    }
    v = kGf10.Mul(v, 2);
  }
  // Out-of-range lookups answer 0 instead of reading past the tables.
  EXPECT_EQ(f.Antilog(1024), 0);
  EXPECT_EQ(f.Log(5000), 0);
}

TEST(BinaryGaloisField, EveryDegreeIsPrimitive) {
  // Indexed by degree, with 0 to 2 unused as degrees except 2 itself, where the loop starts. Bit k
  // stands for x^k, so 0x409 is x^10 + x^3 + 1.
  const u32 polys[17] = {0, 0, 0x7, 0xB, 0x13, 0x25, 0x43, 0x89, 0x11D, 0x211, 0x409, 0x805, 0x1053, 0x201B, 0x4443, 0x8003, 0x1100B};
  for (u32 m = 2; m <= 16; ++m) {
    SCOPED_TRACE(m);
    BinaryGaloisField f(m);
    ASSERT_EQ(f.FieldPolynomial(), polys[m]);
    ASSERT_EQ(f.Size(), 1u << m);
    std::vector<bool> seen(f.Size(), false);
    // The 2^m - 1 powers from 1 up must be nonzero and all different, so they hit every nonzero
    // element once, which is what makes the polynomial primitive. Power 0 is left out because it
    // repeats the last one.
    for (u32 i = 1; i < f.Size(); ++i) {
      u32 a = f.Antilog(i);
      ASSERT_TRUE(a != 0 && !seen[a]) << i;
      seen[a] = true;
      ASSERT_EQ((u16)f.Log(a), (u16)i);  // degree 16: entry 1 = 65535 reads back as -1
    }
  }
}

TEST(BinaryGaloisField, Multiply) {
  BinaryGaloisField f(10);
  // The fixed seed gives the same operands on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (u32 a = 0; a < 1024; ++a)
    for (int j = 0; j < 16; ++j) {
      u32 b = rng() & 0x3FF;
      ASSERT_EQ(f.Multiply(a, b), kGf10.Mul(a, b)) << a << " * " << b;
    }
  // Edge cases beyond ten-bit operands. The first argument is cut to 16 bits, so 0x10003 acts as
  // 3, while the second is used in full.
  struct { u32 a, b, want; } cases[] = {
      {3, 5, 15},                            // lower degree than the polynomial: unreduced
      {0x200, 2, 0x9},                       // x^10 reduces to x^3 + 1
      {0x10003, 5, 15},                      // only the low 16 bits of a count
      {1, 0x10000, kGf10.Mul(1, 0x10000)},   // b is not cut
      {0xFFFF, 0xFFFFFFFF, kGf10.Mul(0xFFFF, 0xFFFFFFFF)},
      {0, 0x3FF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(f.Multiply(c.a, c.b), c.want) << c.a << " * " << c.b;
}

TEST(BinaryGaloisField, OrderAndAlphaFromIndex) {
  // The result is the position of the highest set bit, so 0x409 gives 10. Both 0 and 1 give 0, and
  // a caller cannot tell them apart by the result.
  struct { u32 x, order; } orders[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {0x409, 10}, {0x80000000u, 31}, {0xFFFFFFFFu, 31}, {0x1100B, 16}};
  for (const auto& c : orders) EXPECT_EQ(BinaryGaloisField::Order(c.x), c.order) << c.x;
  BinaryGaloisField f(10);
  // Exponents are taken modulo 1023: 1023 becomes 0, 1033 becomes 10, and -1 becomes 1022. The
  // value for 10 is 9, as x^10 reduces to x^3 + 1.
  EXPECT_EQ(f.AlphaFromIndex(1023), 1u);
  EXPECT_EQ(f.AlphaFromIndex(0), 1u);
  EXPECT_EQ(f.AlphaFromIndex(10), 9u);
  EXPECT_EQ(f.AlphaFromIndex(1023 + 10), 9u);
  EXPECT_EQ(f.AlphaFromIndex(-1), f.Antilog(1022));  // alpha^-1, not a read before the table
  EXPECT_EQ(f.Multiply(f.AlphaFromIndex(-1), 2), 1u);
}

TEST(BinaryGaloisField, CopyKeepsFieldAndTables) {
  BinaryGaloisField a(9);
  BinaryGaloisField b(a);
  // The target starts as a larger field of another degree, so the assignment has to replace the
  // polynomial, the size and the tables, going from 1024 elements to 512.
  BinaryGaloisField c(10);
  c = a;
  for (const BinaryGaloisField* x : {&b, &c}) {
    EXPECT_EQ(x->FieldPolynomial(), 0x211u);
    EXPECT_EQ(x->GeneratorElement(), 2u);
    ASSERT_EQ(x->Size(), 512u);
    for (u32 i = 0; i < 512; ++i) {
      ASSERT_EQ(x->Element(i), a.Element(i));
      ASSERT_EQ(x->Antilog(i), a.Antilog(i));
      ASSERT_EQ(x->Log(i), a.Log(i));
    }
  }
}

std::string g_port;
// The hook receives nothing but the text, so the output is gathered in a global. It appends, so a
// message sent in several pieces still ends up whole.
void Capture(const char* text) { g_port += text; }

TEST(BinaryGaloisField, UnknownDegreeGivesEmptyField) {
  // The global keeps its text between tests, so it is emptied first. The hook must be bound before
  // the constructor runs, since the message is sent from there.
  g_port.clear();
  DbgPortBind(Capture);
  BinaryGaloisField f(17);
  DbgPortBind(nullptr);
  EXPECT_NE(g_port.find("Galois field degree out of range"), std::string::npos) << g_port;
  EXPECT_EQ(f.Size(), 0u);
  EXPECT_EQ(f.AlphaFromIndex(5), 0u);
  EXPECT_EQ(f.Antilog(0), 0);
  // The field is empty, yet the product is still formed: (x + 1)(x^2 + 1) = x^3 + x^2 + x + 1,
  // which is 15.
  EXPECT_EQ(f.Multiply(3, 5), 15u);
}

// The mixed-style scheme builds its generator with Multiply and AlphaFromIndex:
// it is the generator of the core's GF(2^10) code with roots alpha^1 .. alpha^8.
TEST(BinaryGaloisField, MixedStyleGenerator) {
  BinaryGaloisField f(10);
  // Coefficients from x^0 up, starting as the constant polynomial 1.
  u32 g[9] = {1};
  for (u32 i = 1; i <= 8; ++i) {
    u32 root = f.AlphaFromIndex((s32)i);
    // Multiplies g by (x + root) in place. k runs downwards so that g[k - 1] is still the old
    // coefficient when it is added; running upwards would mix in values already updated. At k = i
    // the old g[k] is 0, so the leading coefficient stays 1.
    for (u32 k = i; k > 0; --k) g[k] = g[k - 1] ^ f.Multiply(g[k], root);
    g[0] = f.Multiply(g[0], root);
    // The constant term is the product of the roots so far, so the exponents add up: after three
    // rounds it is alpha^(1 + 2 + 3) = alpha^6.
    EXPECT_EQ(g[0], f.AlphaFromIndex((s32)(i * (i + 1) / 2)));
  }
  for (u32 k = 0; k <= 8; ++k) EXPECT_EQ(g[k], kRsGf10R1.g[k]) << k;
}

// ---- RBALGE14 ----

// Spare bytes 6 .. 15: the parity of the pair-exchanged bytes, P_7 .. P_0 from
// bit 9 down in an 80-bit stream, as five little-endian words.
std::vector<u8> RefRbalge(const u8* sector, const u8* spare) {
  // 518 message symbols, one byte each, so the top two bits of a ten-bit symbol are 0. Within each
  // pair the odd byte goes first.
  std::vector<u32> msg;
  for (int j = 0; j < 512; j += 2) {
    msg.push_back(sector[j + 1]);
    msg.push_back(sector[j]);
  }
  for (int j = 0; j < 6; j += 2) {
    msg.push_back(spare[j + 1]);
    msg.push_back(spare[j]);
  }
  std::vector<u32> r = rsref::Remainder(kGf10, msg, rsref::Generator(kGf10, 1, 8));
  std::vector<u8> bits;
  // Eight symbols of ten bits fill five 16-bit words exactly. The first word takes all of P_7 and
  // the top six bits of P_6.
  for (int k = 7; k >= 0; --k)
    for (int b = 9; b >= 0; --b) bits.push_back((r[k] >> b) & 1u);
  std::vector<u8> out;
  for (int w = 0; w < 5; ++w) {
    u32 word = 0;
    for (int b = 0; b < 16; ++b) word = (word << 1) | bits[16 * w + b];
    out.push_back((u8)word);
    out.push_back((u8)(word >> 8));
  }
  return out;
}

// The chunk is taken by value, so the caller's bytes stay as they were and can be compared with
// the returned ones.
std::vector<u8> CalcRbalge(std::vector<u8> chunk /* 528 bytes */) {
  BBMgrRBALGE14::Calculate_ECC(chunk.data(), chunk.data() + 512);
  return chunk;
}

TEST(RsRbalge14, GivenVectors) {
  // The code is linear and nothing is inverted, so an all-zero message has zero parity. A chunk of
  // 0xFF bytes therefore gets a code that is not 0xFF.
  std::vector<u8> zero = CalcRbalge(std::vector<u8>(528, 0x00));
  EXPECT_EQ(zero, std::vector<u8>(528, 0x00));
  std::vector<u8> ff = CalcRbalge(std::vector<u8>(528, 0xFF));
  const u8 want[10] = {0x56, 0x05, 0xC9, 0x71, 0x3F, 0x71, 0x03, 0x6B, 0x1D, 0x14};
  EXPECT_EQ(std::vector<u8>(ff.begin(), ff.begin() + 518), std::vector<u8>(518, 0xFF));
  EXPECT_EQ(std::vector<u8>(ff.begin() + 518, ff.end()), std::vector<u8>(want, want + 10));
}

// Calculate_ECC, the division reference and the named steps (word2sym, rs_enc,
// sym2word_parity) agree; only spare[6 .. 15] change.
TEST(RsRbalge14, RandomChunksMatchReferenceAndSteps) {
  std::mt19937 rng(21);
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<u8> in = rsref::RandomBytes(rng, 528);
    std::vector<u8> out = CalcRbalge(in);
    ASSERT_EQ(std::vector<u8>(out.begin(), out.begin() + 518), std::vector<u8>(in.begin(), in.begin() + 518));
    const std::vector<u8> want = RefRbalge(in.data(), in.data() + 512);
    ASSERT_EQ(std::vector<u8>(out.begin() + 518, out.end()), want);

    // 259 words are the 518 message bytes; 526 symbols are those bytes plus eight parity symbols,
    // which rs_enc leaves from index 518 on.
    u16 words[259], symbols[526];
    // Reading little-endian words and then splitting them high byte first yields the pair
    // exchange: bytes 0x12, 0x34 become the word 0x3412 and then the symbols 0x34, 0x12.
    for (int j = 0; j < 259; ++j) words[j] = le16_get(in.data() + 2 * j);
    BBMgrRBALGE14::word2sym(words, symbols);
    BBMgrRBALGE14::rs_enc(symbols);
    s16 w[5];
    BBMgrRBALGE14::sym2word_parity(symbols + 518, w, 5);
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ((u8)w[i], want[2 * i]);
      ASSERT_EQ((u8)((u16)w[i] >> 8), want[2 * i + 1]);
    }
  }
}

TEST(RsRbalge14, GfMultEveryPair) {
  for (u32 a = 0; a < 1024; ++a)
    for (u32 b = 0; b < 1024; ++b) ASSERT_EQ(BBMgrRBALGE14::gf_mult((u16)a, (u16)b), kGf10.Mul(a, b)) << a << " * " << b;
  EXPECT_EQ(BBMgrRBALGE14::gf_mult(0x200, 2), 9);  // alpha^9 * alpha
}

TEST(RsRbalge14, TablesAndGfGen) {
  using BBMgrRBALGE14::gf_table;
  // This table is shifted by one place: entry 0 is zero and entry k is alpha^(k - 1), so entry 11
  // holds alpha^10 = 9.
  EXPECT_EQ(gf_table[0], 0);
  u32 v = 1;
  for (u32 k = 1; k < 1024; ++k) {
    ASSERT_EQ(gf_table[k], v) << k;
    v = kGf10.Mul(v, 2);
  }
  // The table is shared by the whole program. It is overwritten so that gf_gen has to rebuild it,
  // and a correct rebuild also restores it for the tests that follow.
  const auto saved = gf_table;
  gf_table.fill(0x155);
  BBMgrRBALGE14::gf_gen();
  EXPECT_EQ(gf_table, saved);
  for (u32 k = 0; k < 9; ++k) EXPECT_EQ(BBMgrRBALGE14::gx[k], kRsGf10R1.g[k]);
}

TEST(RsRbalge14, BitVectorHelpers) {
  u16 cells[10];
  BBMgrRBALGE14::sym2bit(0x2A5, cells);
  // The highest bit comes first: cell 0 is bit 9 of 0x2A5.
  const u16 want[10] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(cells[i], want[i]) << i;
  u16 v = 0;
  // bit2sym delivers the symbol twice, as its return value and through the pointer, so both are
  // checked.
  EXPECT_EQ(BBMgrRBALGE14::bit2sym(cells, &v), 0x2A5);
  EXPECT_EQ(v, 0x2A5);
  EXPECT_EQ(BBMgrRBALGE14::gf_add(0x2A5, 0x0FF), 0x2A5 ^ 0x0FF);

  std::mt19937 rng(4);
  u16 words[259], symbols[526], back[259];
  for (auto& w : words) w = (u16)rng();
  BBMgrRBALGE14::word2sym(words, symbols);
  // Each word gives two symbols, the high byte first; sym2word has to undo exactly this.
  EXPECT_EQ(symbols[0], words[0] >> 8);
  EXPECT_EQ(symbols[1], words[0] & 0xFF);
  BBMgrRBALGE14::sym2word(symbols, back);
  EXPECT_EQ(std::memcmp(words, back, sizeof words), 0);
}

TEST(RsRbalge14, Sym2WordParity) {
  // Symbols cross the word borders. Word 0 is the ten ones of 0x3FF and six zeros, 0xFFC0; word 1
  // holds the top bit of 0x200 after four zeros, 0x0800.
  const u16 sym[8] = {0x3FF, 0x000, 0x200, 0x001, 0x155, 0x2AA, 0x3C3, 0x0F0};
  // count 5: the 80 bits of the eight symbols, most significant first.
  std::string bits;
  for (u16 s : sym)
    for (int b = 9; b >= 0; --b) bits += ((s >> b) & 1) ? '1' : '0';
  s16 w[5] = {0};
  BBMgrRBALGE14::sym2word_parity(sym, w, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ((u16)w[i], (u16)std::stoul(bits.substr(16 * i, 16), nullptr, 2)) << i;
  // With these counts nothing may be written, so the marker value 7 must survive in all five
  // words.
  for (s16 count : {2, 1, 0, -1}) {
    s16 untouched[5] = {7, 7, 7, 7, 7};
    BBMgrRBALGE14::sym2word_parity(sym, untouched, count);
    for (s16 x : untouched) EXPECT_EQ(x, 7) << count;
  }
}

// ---- Pantech ----

// Eight code bytes of the reversed-group target: message symbol = the byte's
// bits reversed into ten bits; stream = four 0 bits, R5 .. R0 each bit 0 first.
std::vector<u8> RefPantech(const u8* target) {
  std::vector<u32> msg;
  for (int b = 0; b < 520; ++b) {
    u32 s = 0;
    // Bit i moves to bit 9 - i, so 0x01 becomes 0x200 and 0xFF becomes 0x3FC; the two lowest bits
    // of a message symbol stay 0.
    for (int i = 0; i < 8; ++i) s |= ((target[b] >> i) & 1u) << (9 - i);
    msg.push_back(s);
  }
  // The roots start at alpha^0 here, not alpha^1, and there are six, giving 60 parity bits. With
  // the four leading zeros that makes eight bytes.
  std::vector<u32> r = rsref::Remainder(kGf10, msg, rsref::Generator(kGf10, 0, 6));
  std::vector<u8> bits(4, 0);
  for (int k = 5; k >= 0; --k)
    for (int b = 0; b < 10; ++b) bits.push_back((r[k] >> b) & 1u);
  std::vector<u8> out(8, 0);
  for (int i = 0; i < 64; ++i) out[i / 8] |= (u8)(bits[i] << (7 - i % 8));
  return out;
}

std::vector<u8> Reversed(const std::vector<u8>& src) {
  std::vector<u8> t(520);
  // Each group of four bytes is turned round: 0 1 2 3 becomes 3 2 1 0.
  for (int g = 0; g < 520; g += 4)
    for (int i = 0; i < 4; ++i) t[g + i] = src[g + 3 - i];
  return t;
}

TEST(RsPantech, GivenVectors) {
  struct { u8 fill; u8 code[8]; } cases[] = {
      {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0xFF, {0x0A, 0xDD, 0xC5, 0xF4, 0x61, 0x41, 0xF2, 0xCB}},
  };
  for (const auto& c : cases) {
    // The target is prefilled with 0x5A so that a byte left unwritten shows up. The source is
    // uniform, so reversing its groups does not change it and it can be compared directly.
    std::vector<u8> src(520, c.fill), target(528, 0x5A);
    BBMgr_PantechH9_Skip::shm_gen_ecc520(src.data(), target.data());
    EXPECT_EQ(std::vector<u8>(target.begin(), target.begin() + 520), src);
    EXPECT_EQ(std::vector<u8>(target.begin() + 520, target.end()), std::vector<u8>(c.code, c.code + 8)) << (int)c.fill;
  }
}

TEST(RsPantech, RandomBlocksMatchReference) {
  std::mt19937 rng(31);
  for (int trial = 0; trial < 30; ++trial) {
    std::vector<u8> src = rsref::RandomBytes(rng, 520);
    std::vector<u8> target(528, 0);
    BBMgr_PantechH9_Skip::shm_gen_ecc520(src.data(), target.data());
    const std::vector<u8> rev = Reversed(src);
    ASSERT_EQ(std::vector<u8>(target.begin(), target.begin() + 520), rev);
    // The code covers the bytes in their reversed order, as they stand in the target, and not the
    // source order.
    ASSERT_EQ(std::vector<u8>(target.begin() + 520, target.end()), RefPantech(rev.data()));

    // In place: the source buffer is also the target.
    std::vector<u8> inplace(src);
    inplace.resize(528, 0);
    // Sharing one buffer must give the same 528 bytes as two buffers, so a group's bytes have to
    // be read before they are overwritten.
    BBMgr_PantechH9_Skip::ecc_gen_ecc(inplace.data(), inplace.data());
    ASSERT_EQ(inplace, target);
  }
}

TEST(RsPantech, Tables) {
  using BBMgr_PantechH9_Skip::antilog_table;
  using BBMgr_PantechH9_Skip::log_table;
  u32 v = 1;
  for (u32 i = 0; i < 1023; ++i) {
    ASSERT_EQ(antilog_table[i], (s32)v);
    ASSERT_EQ(log_table[v], (s32)i);
    v = kGf10.Mul(v, 2);
  }
  // The powers are stored twice in a row, so the sum of two logarithms, at most 1022 + 1022, can
  // be used as an index without a reduction.
  for (u32 j = 0; j < 1024; ++j) ASSERT_EQ(antilog_table[1023 + j], antilog_table[j]);
  // Zero and one share the logarithm 0, so a product with zero has to be handled apart from the
  // tables.
  EXPECT_EQ(log_table[0], 0);
  EXPECT_EQ(log_table[1], 0);
  const auto a = antilog_table;
  const auto l = log_table;
  // No valid entry is negative, so a place that init_gf_table misses stays visible as -1.
  antilog_table.fill(-1);
  log_table.fill(-1);
  BBMgr_PantechH9_Skip::init_gf_table();
  EXPECT_EQ(antilog_table, a);
  EXPECT_EQ(log_table, l);
}

TEST(RsPantech, Gimulti) {
  // The first argument is an exponent and the second a field element: 5 * alpha^3 = 5 * 8 = 40.
  EXPECT_EQ(BBMgr_PantechH9_Skip::gimulti(3, 5), 40);
  EXPECT_EQ(BBMgr_PantechH9_Skip::gimulti(500, 0), 0);
  std::mt19937 rng(2);
  for (int t = 0; t < 2000; ++t) {
    // The largest exponent, 1024, plus the largest logarithm, 1022, is 2046, the last index of the
    // doubled table.
    int v = (int)(rng() % 1024), e = (int)(rng() % 1025);
    ASSERT_EQ((u32)BBMgr_PantechH9_Skip::gimulti(e, v), kGf10.Mul((u32)v, kGf10.Pow((u32)e))) << e << " " << v;
  }
  // Exponents past the doubled table reduce instead of reading beyond it.
  for (int e : {1025, 5000, -1, -1023, -5000}) {
    // The remainder in C++ takes the sign of the dividend, so 1023 is added and the remainder
    // taken again: -5000 gives -908 and then 115.
    u32 want = kGf10.Mul(7, kGf10.Pow((u32)(((e % 1023) + 1023) % 1023)));
    EXPECT_EQ((u32)BBMgr_PantechH9_Skip::gimulti(e, 7), want) << e;
  }
}

TEST(RsPantech, AdjustBitAndPacking) {
  // The low ten bits are mirrored and the higher ones kept: in 0x1401 bit 0 moves to bit 9, while
  // 0x1400 stays, giving 0x1600.
  struct { int in, out; } cases[] = {{0x001, 0x200}, {0x200, 0x001}, {0x0FF, 0x3FC}, {0x2A5, 0x295}, {0x1400, 0x1400}, {0x1401, 0x1600}};
  for (const auto& c : cases) {
    int v = c.in;
    BBMgr_PantechH9_Skip::adjust_bit(&v);
    EXPECT_EQ(v, c.out) << c.in;
  }
  // One bit at a time: bit b of symbol k lands at stream bit 4 + 10(5 - k) + b.
  for (int k = 0; k < 6; ++k)
    for (int b = 0; b < 10; ++b) {
      int sym[6] = {0}, bytes[8];
      sym[k] = 1 << b;
      EXPECT_EQ(BBMgr_PantechH9_Skip::cal_ecc8bit_code(bytes, sym), 0);
      // Symbol 5, bit 0 gives position 4, which is 0x08 in byte 0; symbol 0, bit 9 gives position
      // 63, which is 0x01 in byte 7.
      int pos = 4 + 10 * (5 - k) + b;
      for (int i = 0; i < 8; ++i) ASSERT_EQ(bytes[i], i == pos / 8 ? (0x80 >> (pos % 8)) : 0) << k << " " << b;
    }
}

}  // namespace
