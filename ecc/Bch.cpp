// Binary BCH encoder core: generators, tables and the byte-step division.
#include "Bch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ecc {
namespace bch {

namespace {

// Computes BCH parity as the remainder of the message, times x^d, divided by a generator g(x) of
// degree d. A Generator turns the coefficients into a byte table and four wide tables; an Encoder
// holds only the running remainder and looks up its table entries there. Register and table
// entries share one layout, with x^(d-1) in bit 31 of word 0 and unused low bits zero, so entries
// are XORed in without shifting. The register carries over between update calls, so byte and bit
// updates can be mixed in message order before parity is read or packed.
struct ReflectTable {
  // Entry i is i with its bits in reverse order, so 0x13 gives 0xC8.
  u8 v[256];
  constexpr ReflectTable() : v() {
    for (u32 i = 0; i < 256; ++i) {
      u32 r = 0;
      for (u32 b = 0; b < 8; ++b)
        if (i & (1u << b)) r |= 0x80u >> b;
      v[i] = (u8)r;
    }
  }
};
constexpr ReflectTable kReflect;

// One byte step over a W-word register.
template <u32 W, bool kReflected>
void Run(u32* reg, const u32* table, const u8* p, u32 len) {
  u32 w[W];
  for (u32 i = 0; i < W; ++i) w[i] = reg[i];
  for (u32 n = 0; n < len; ++n) {
    u32 b = kReflected ? kReflect.v[p[n]] : p[n];
    // The byte leaving the register is combined with the input byte before the shift below
    // destroys it.
    const u32* t = table + ((w[0] >> 24) ^ b) * W;
    // Ascending order matters: w[i + 1] must still hold its old value when its top byte moves into
    // w[i].
    for (u32 i = 0; i + 1 < W; ++i) w[i] = ((w[i] << 8) | (w[i + 1] >> 24)) ^ t[i];
    w[W - 1] = (w[W - 1] << 8) ^ t[W - 1];
  }
  for (u32 i = 0; i < W; ++i) reg[i] = w[i];
}

// 32 message bits a step over a W-word register: the top register word with the
// four message bytes leaves the register, and its four bytes come back through
// the four wide tables. Byte steps until the data is word-aligned and for the
// last bytes; the words are assembled from bytes, whatever the host's order.
template <u32 W, bool kReflected>
void RunWide(u32* reg, const u32* wide, const u8* p, u32 len) {
  // Bytes up to the next multiple of four: an address ending in binary 01 gives 3, an aligned one
  // 0.
  u32 head = (u32)((0u - (u32)reinterpret_cast<std::uintptr_t>(p)) & 3u);
  if (head > len) head = len;
  // The first 256 entries of the wide tables are a copy of the byte table, so the byte steps can
  // use the same pointer.
  Run<W, kReflected>(reg, wide, p, head);
  p += head;
  len -= head;
  const u32* t0 = wide;
  const u32* t1 = wide + 256 * W;
  const u32* t2 = wide + 2 * 256 * W;
  const u32* t3 = wide + 3 * 256 * W;
  u32 w[W];
  for (u32 i = 0; i < W; ++i) w[i] = reg[i];
  for (; len >= 4; len -= 4, p += 4) {
    u32 m;
    if (kReflected)
      m = (u32)kReflect.v[p[0]] << 24 | (u32)kReflect.v[p[1]] << 16 | (u32)kReflect.v[p[2]] << 8 | kReflect.v[p[3]];
    else
      m = (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
    const u32 x = w[0] ^ m;
    // The first message byte has three more bytes behind it in this step, so it needs the table
    // advanced by three zero bytes; the last byte needs none and uses t0.
    const u32* a = t3 + (x >> 24) * W;
    const u32* b = t2 + ((x >> 16) & 0xFFu) * W;
    const u32* c = t1 + ((x >> 8) & 0xFFu) * W;
    const u32* d = t0 + (x & 0xFFu) * W;
    // A 32-bit shift is a move by one whole word. With W = 1 this loop does not run and the new
    // register comes from the tables alone.
    for (u32 i = 0; i + 1 < W; ++i) w[i] = w[i + 1] ^ a[i] ^ b[i] ^ c[i] ^ d[i];
    w[W - 1] = a[W - 1] ^ b[W - 1] ^ c[W - 1] ^ d[W - 1];
  }
  for (u32 i = 0; i < W; ++i) reg[i] = w[i];
  Run<W, kReflected>(reg, wide, p, len);
}

typedef void (*RunFn)(u32*, const u32*, const u8*, u32);

template <u32... Ws>
struct RunTables {
  static constexpr RunFn plain[sizeof...(Ws)] = {&Run<Ws, false>...};
  static constexpr RunFn reflected[sizeof...(Ws)] = {&Run<Ws, true>...};
  static constexpr RunFn wide[sizeof...(Ws)] = {&RunWide<Ws, false>...};
  static constexpr RunFn wide_reflected[sizeof...(Ws)] = {&RunWide<Ws, true>...};
};
// Widths must run from 1 without gaps, because the encoder picks entry Words() - 1.
typedef RunTables<1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14> Runs;
static_assert(kMaxWords == 14, "one run per register width");

u32 HexDigit(char c) {
  if (c >= '0' && c <= '9') return (u32)(c - '0');
  if (c >= 'a' && c <= 'f') return (u32)(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return (u32)(c - 'A' + 10);
  return 0;
}

// Product of two elements of GF(2^m), reduced by the field polynomial.
u32 FieldMul(u32 a, u32 b, u32 poly, u32 m) {
  // Shift-and-add without carries. Both operands must be below 2^m; a is brought back below it
  // after each doubling, e.g. for m = 13 and poly 0x201B, 0x1000 doubles to 0x2000 and reduces to
  // 0x1B.
  u32 r = 0;
  const u32 top = 1u << m;
  while (b) {
    if (b & 1) r ^= a;
    b >>= 1;
    a <<= 1;
    if (a & top) a ^= poly;
  }
  return r;
}

}  // namespace

// The initialisers read m_degree and m_words, so the class must declare these two, in this order,
// ahead of the vectors sized by them.
Generator::Generator(const u8* coeffs, u32 degree)
    : m_degree(degree < 8 ? 8 : (degree > kMaxDegree ? kMaxDegree : degree)),
      m_words((m_degree + 31) / 32),
      m_coeffs(m_degree + 1, 0),
      m_table(256 * m_words, 0),
      m_wide(4 * 256 * m_words, 0) {
  // The second bound keeps a degree raised to 8 from reading past the caller's degree + 1
  // coefficients. The leading coefficient is then set to 1 whatever was passed.
  for (u32 i = 0; i < m_degree && i <= degree; ++i) m_coeffs[i] = coeffs[i] ? 1 : 0;
  m_coeffs[m_degree] = 1;

  // g(x) - x^d, left-aligned: the table entry of v = 1.
  std::vector<u32> low(m_words, 0);
  for (u32 i = 0; i < m_degree; ++i) {
    if (!m_coeffs[i]) continue;
    u32 s = m_degree - 1 - i;  // stream position of x^i
    // For d = 52, x^0 has s = 51 and lands in word 1 as 0x00001000, leaving the 12 bits below it
    // unused.
    low[s >> 5] |= 0x80000000u >> (s & 31);
  }
  // Entry v by the bit-serial division of v(x) * x^d.
  for (u32 v = 1; v < 256; ++v) {
    u32* e = &m_table[v * m_words];
    for (int b = 7; b >= 0; --b) {
      u32 f = (e[0] >> 31) ^ ((v >> b) & 1u);
      for (u32 i = 0; i + 1 < m_words; ++i) e[i] = (e[i] << 1) | (e[i + 1] >> 31);
      e[m_words - 1] <<= 1;
      if (f)
        for (u32 i = 0; i < m_words; ++i) e[i] ^= low[i];
    }
  }
  // Wide table k from table k - 1: a byte step of each entry with zero input.
  std::copy(m_table.begin(), m_table.end(), m_wide.begin());
  // Entry v of table k is the remainder of v(x) * x^(d + 8k). Each pass reads the finished table
  // before it.
  for (u32 k = 1; k < 4; ++k) {
    for (u32 v = 0; v < 256; ++v) {
      const u32* src = &m_wide[((k - 1) * 256 + v) * m_words];
      u32* dst = &m_wide[(k * 256 + v) * m_words];
      const u32* t = Entry(src[0] >> 24);
      for (u32 i = 0; i + 1 < m_words; ++i) dst[i] = ((src[i] << 8) | (src[i + 1] >> 24)) ^ t[i];
      dst[m_words - 1] = (src[m_words - 1] << 8) ^ t[m_words - 1];
    }
  }
}

// The last digit holds x^3 to x^0. Leading zero bits are dropped to find the degree: 14 digits
// starting with 1 give 52, not 56.
Generator Generator::FromHex(const char* hex) {
  u32 digits = (u32)std::strlen(hex);
  std::vector<u8> c(digits * 4 + 1, 0);
  for (u32 k = 0; k < digits; ++k) {
    u32 d = HexDigit(hex[digits - 1 - k]);
    for (u32 b = 0; b < 4; ++b) c[4 * k + b] = (u8)((d >> b) & 1u);
  }
  u32 degree = digits * 4;
  while (degree > 0 && !c[degree]) --degree;
  return Generator(c.data(), degree);
}

void Encoder::Reset() { std::memset(m_reg, 0, sizeof(m_reg)); }

void Encoder::Update(const u8* data, u32 len) {
  if (len) Runs::wide[m_g->Words() - 1](m_reg, m_g->Wide(), data, len);
}

void Encoder::UpdateReflected(const u8* data, u32 len) {
  if (len) Runs::wide_reflected[m_g->Words() - 1](m_reg, m_g->Wide(), data, len);
}

void Encoder::UpdateByteSteps(const u8* data, u32 len, bool reflected) {
  if (len) (reflected ? Runs::reflected : Runs::plain)[m_g->Words() - 1](m_reg, m_g->Entry(0), data, len);
}

void Encoder::UpdateByte(u8 byte) { UpdateByteSteps(&byte, 1, false); }

// Looks only at the lowest bit of its argument, which lets the callers pass a shifted value
// unmasked.
void Encoder::Bit(u32 bit) {
  const u32 words = m_g->Words();
  u32 f = (m_reg[0] >> 31) ^ (bit & 1u);
  for (u32 i = 0; i + 1 < words; ++i) m_reg[i] = (m_reg[i] << 1) | (m_reg[i + 1] >> 31);
  m_reg[words - 1] <<= 1;
  if (f) {
    // Entry 1 is g(x) without its leading term: seven zero bits leave the register empty, then a
    // single one bit is divided.
    const u32* low = m_g->Entry(1);
    for (u32 i = 0; i < words; ++i) m_reg[i] ^= low[i];
  }
}

void Encoder::UpdateBits(u32 value, u32 nbits) {
  // A shift by 32 or more would be undefined for a 32-bit value.
  if (nbits > 32) nbits = 32;
  for (u32 i = nbits; i > 0; --i) Bit(value >> (i - 1));
}

void Encoder::UpdateBitsReflected(u32 value, u32 nbits) {
  if (nbits > 32) nbits = 32;
  for (u32 i = 0; i < nbits; ++i) Bit(value >> i);
}

// Zero bits still advance the division; only on a zero register do they change nothing.
void Encoder::UpdateZeros(u32 nbits) {
  for (; nbits >= 8; nbits -= 8) UpdateByte(0);
  for (; nbits > 0; --nbits) Bit(0);
}

// Coefficient of x^i. With d = 52, i = 51 is bit 31 of word 0 and i = 0 is bit 12 of word 1; an i
// at or past d reads as 0.
u32 Encoder::Parity(u32 i) const {
  const u32 d = m_g->Degree();
  if (i >= d) return 0;
  u32 s = d - 1 - i;
  return (m_reg[s >> 5] >> (31 - (s & 31))) & 1u;
}

// Writes lead zero bits, then parity from x^(d-1) down, then zeros to the end of nbytes. With d =
// 52 and lead = 4 the parity exactly fills 7 bytes; a shorter output loses the lowest
// coefficients.
void Encoder::PackHighFirst(u8* out, u32 nbytes, u32 lead, bool bit7_first) const {
  const u32 d = m_g->Degree();
  for (u32 j = 0; j < nbytes; ++j) {
    u32 v = 0;
    for (u32 b = 0; b < 8; ++b) {
      u32 q = 8 * j + b;  // stream position
      if (q < lead || q - lead >= d) continue;
      u32 s = q - lead;
      if ((m_reg[s >> 5] >> (31 - (s & 31))) & 1u) v |= bit7_first ? (0x80u >> b) : (1u << b);
    }
    out[j] = (u8)v;
  }
}

void Encoder::PackLowFirst(u8* out, u32 nbytes, bool bit7_first) const {
  for (u32 j = 0; j < nbytes; ++j) {
    u32 v = 0;
    for (u32 b = 0; b < 8; ++b)
      if (Parity(8 * j + b)) v |= bit7_first ? (0x80u >> b) : (1u << b);
    out[j] = (u8)v;
  }
}

// Returns the coefficients lowest first, or an empty vector when the polynomial is not of degree
// m, m is outside 2 to 16, or x does not generate the whole field.
std::vector<u8> BuildBchGenerator(u32 field_poly, u32 m, u32 t) {
  std::vector<u8> none;
  if (m < 2 || m > 16 || !(field_poly & (1u << m)) || field_poly >> (m + 1)) return none;
  const u32 n = (1u << m) - 1;
  // alpha = x must have order n.
  std::vector<u32> power(n);
  u32 a = 1;
  for (u32 i = 0; i < n; ++i) {
    // Reaching 1 early means the powers of x repeat before covering all n nonzero elements.
    if (i > 0 && a == 1) return none;
    power[i] = a;
    a <<= 1;
    if (a & (1u << m)) a ^= field_poly;
  }
  if (a != 1) return none;

  std::vector<u8> root(n, 0);
  // Marks exponents 1 to 2t with their conjugates, found by doubling modulo n; for m = 4, 3 brings
  // in 6, 12 and 9. Full conjugate sets are what make the product's coefficients binary, and the
  // flags keep a shared root from being multiplied in twice.
  for (u32 j = 1; j <= 2 * t && j < n; ++j) {
    u32 e = j;
    for (u32 i = 0; i < m; ++i) {
      root[e] = 1;
      e = (2 * e) % n;
    }
  }
  // g(x) = product of (x + alpha^r) over the roots, coefficients in GF(2^m).
  std::vector<u32> g(1, 1);
  for (u32 r = 0; r < n; ++r) {
    if (!root[r]) continue;
    u32 ar = power[r];
    g.push_back(0);
    // Runs downwards so that g[i - 1] is still the old coefficient.
    for (u32 i = (u32)g.size() - 1; i > 0; --i) g[i] = g[i - 1] ^ FieldMul(g[i], ar, field_poly, m);
    g[0] = FieldMul(g[0], ar, field_poly, m);
  }
  std::vector<u8> c(g.size());
  for (u32 i = 0; i < g.size(); ++i) {
    if (g[i] > 1) return none;
    c[i] = (u8)g[i];
  }
  return c;
}

namespace {

Generator FromField(u32 poly, u32 m, u32 t) {
  std::vector<u8> c = BuildBchGenerator(poly, m, t);
  // On an empty vector size() - 1 would wrap; nine ones give degree 8, the lowest a Generator
  // keeps.
  if (c.size() < 9) c.assign(9, 1);  // not reached with the fields below
  return Generator(c.data(), (u32)c.size() - 1);
}

Generator Make(Code code) {
  switch (code) {
    case Code::G13_T4: return Generator::FromHex("14523043AB86AB");
    case Code::G13_T6: return FromField(0x201B, 13, 6);
    case Code::G13_T8: return Generator::FromHex("115F914E07B0C138741C5C4FB23");
    case Code::G13_T10: return FromField(0x201B, 13, 10);
    case Code::G13_T12: return Generator::FromHex("1E4873256115A56784A6940A4C6E6D7E1205E051");
    case Code::G13B_T4: return Generator::FromHex("1381A10BDA2D8F");
    case Code::G13C_T4: return Generator::FromHex("1000061B19E2E9");
    case Code::G13_T4X: return Generator::FromHex("3CF650C4FC8BFD");
    case Code::G14_T4: return Generator::FromHex("1B98B3A06375B75");
    case Code::G14V2_T18: return FromField(0x402B, 14, 18);
    case Code::G14V2_T30: return FromField(0x402B, 14, 30);
    case Code::G14_12: return FromField(0x4443, 14, 12);
    case Code::G15_T16: return FromField(0x8003, 15, 16);
  }
  return Generator::FromHex("14523043AB86AB");
}

template <Code C>
const Generator& Cached() {
  // Built on the first call for this code and then shared; C++ makes that initialisation happen
  // once even with concurrent callers.
  static const Generator g = Make(C);
  return g;
}

}  // namespace

const Generator& Get(Code code) {
  switch (code) {
    case Code::G13_T4: return Cached<Code::G13_T4>();
    case Code::G13_T6: return Cached<Code::G13_T6>();
    case Code::G13_T8: return Cached<Code::G13_T8>();
    case Code::G13_T10: return Cached<Code::G13_T10>();
    case Code::G13_T12: return Cached<Code::G13_T12>();
    case Code::G13B_T4: return Cached<Code::G13B_T4>();
    case Code::G13C_T4: return Cached<Code::G13C_T4>();
    case Code::G13_T4X: return Cached<Code::G13_T4X>();
    case Code::G14_T4: return Cached<Code::G14_T4>();
    case Code::G14V2_T18: return Cached<Code::G14V2_T18>();
    case Code::G14V2_T30: return Cached<Code::G14V2_T30>();
    case Code::G14_12: return Cached<Code::G14_12>();
    case Code::G15_T16: return Cached<Code::G15_T16>();
  }
  // A value outside the enumerators gets the G13_T4 generator.
  return Cached<Code::G13_T4>();
}

u8 Reflect8(u8 v) { return kReflect.v[v]; }

}  // namespace bch
}  // namespace ecc
