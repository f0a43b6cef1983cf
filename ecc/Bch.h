// Binary BCH encoder core.
//
// Every BCH routine of the module computes the systematic parity
//   p(x) = (m(x) * x^d) mod g(x),  d = deg g,
// and differs from the others only in the generator, the order in which message
// bits enter, zero fill bits and the packing of p into bytes. The core does the
// division 32 message bits a step with four 256-entry remainder tables over a
// register of ceil(d / 32) 32-bit words (byte steps with the first of them for
// the unaligned ends); the routines are packings around it.
//
// Register layout: the remainder is held left-aligned, P_(d-1) in bit 31 of
// word 0 and P_0 in bit 31 - ((d - 1) mod 32) of the last word; the bits below
// it are always 0. Table entry v = (v(x) * x^d) mod g in the same layout, where
// v(x) has bit 7 of v as the coefficient of x^7. Wide table k (0 .. 3) holds
// (v(x) * x^(d + 8k)) mod g: table 0 is the byte table.
#pragma once
#include <vector>

#include "types.h"

namespace ecc {
namespace bch {

constexpr u32 kMaxWords = 14;               // register words
constexpr u32 kMaxDegree = kMaxWords * 32;  // 448

// A generator polynomial g(x) (monic, 8 <= degree <= kMaxDegree) with its table.
class Generator {
 public:
  // coeffs[i] = coefficient of x^i for i = 0 .. degree (nonzero = 1); the top
  // coefficient is taken as 1.
  Generator(const u8* coeffs, u32 degree);
  // From hexadecimal text, most significant digit first (bit i = x^i).
  static Generator FromHex(const char* hex);

  u32 Degree() const { return m_degree; }
  u32 Words() const { return m_words; }
  bool Coefficient(u32 i) const { return i <= m_degree && m_coeffs[i] != 0; }
  const u8* Coefficients() const { return m_coeffs.data(); }
  // Table entry v (Words() words).
  const u32* Entry(u32 v) const { return &m_table[(v & 0xFF) * m_words]; }
  // The four wide tables, one after the other (4 * 256 * Words() words).
  const u32* Wide() const { return m_wide.data(); }

 private:
  u32 m_degree;
  u32 m_words;
  std::vector<u8> m_coeffs;  // degree + 1 entries, 0 or 1
  std::vector<u32> m_table;  // 256 * words
  std::vector<u32> m_wide;   // 4 * 256 * words
};

// The running remainder of one message.
class Encoder {
 public:
  explicit Encoder(const Generator& g) : m_g(&g) { Reset(); }

  void Reset();
  // Message bytes, bit 7 of each byte first.
  void Update(const u8* data, u32 len);
  // Message bytes, bit 0 of each byte first.
  void UpdateReflected(const u8* data, u32 len);
  // Update or UpdateReflected a byte a step with the byte table only (the
  // reference the word steps are measured and checked against).
  void UpdateByteSteps(const u8* data, u32 len, bool reflected);
  void UpdateByte(u8 byte);
  // The low nbits (<= 32) of value, bit nbits - 1 first.
  void UpdateBits(u32 value, u32 nbits);
  // The low nbits (<= 32) of value, bit 0 first.
  void UpdateBitsReflected(u32 value, u32 nbits);
  void UpdateZeros(u32 nbits);
  // A bit array (one entry per bit, bit 0 of each entry counts), entry
  // count - 1 first: entries[i] is the coefficient of x^i of the message.
  template <typename T>
  void UpdateBitArrayDescending(const T* entries, u32 count);
  // A bit array, entry 0 first.
  template <typename T>
  void UpdateBitArrayAscending(const T* entries, u32 count);

  const Generator& Gen() const { return *m_g; }
  u32 Degree() const { return m_g->Degree(); }
  // P_i, the coefficient of x^i of the remainder (0 for i >= degree).
  u32 Parity(u32 i) const;
  const u32* Register() const { return m_reg; }

  // Packs the bit stream [lead zero bits, P_(d-1) .. P_0, zero bits ...] into
  // nbytes bytes, each byte filled from bit 7 down (bit7_first) or from bit 0 up.
  void PackHighFirst(u8* out, u32 nbytes, u32 lead, bool bit7_first) const;
  // Packs the stream [P_0 .. P_(d-1), zero bits ...] likewise.
  void PackLowFirst(u8* out, u32 nbytes, bool bit7_first) const;

 private:
  void Bit(u32 bit);

  const Generator* m_g;
  u32 m_reg[kMaxWords];
};

template <typename T>
void Encoder::UpdateBitArrayDescending(const T* entries, u32 count) {
  u32 i = count;
  while (i >= 8) {
    u32 b = 0;
    for (u32 j = 0; j < 8; ++j) b = (b << 1) | ((u32)entries[i - 1 - j] & 1u);
    UpdateByte((u8)b);
    i -= 8;
  }
  while (i > 0) {
    --i;
    Bit((u32)entries[i] & 1u);
  }
}

template <typename T>
void Encoder::UpdateBitArrayAscending(const T* entries, u32 count) {
  u32 i = 0;
  for (; i + 8 <= count; i += 8) {
    u32 b = 0;
    for (u32 j = 0; j < 8; ++j) b = (b << 1) | ((u32)entries[i + j] & 1u);
    UpdateByte((u8)b);
  }
  for (; i < count; ++i) Bit((u32)entries[i] & 1u);
}

// Coefficients (0/1, index = power of x) of the narrow-sense binary BCH
// generator with roots alpha^1 .. alpha^(2t) in GF(2^m), alpha a root of the
// primitive polynomial field_poly (bit i = x^i, bit m set): the least common
// multiple of the minimal polynomials of those roots. Empty when the field
// polynomial is not primitive or m is out of 2 .. 16.
std::vector<u8> BuildBchGenerator(u32 field_poly, u32 m, u32 t);

// The generators of the module's codes.
enum class Code {
  G13_T4,    // x^13 + x^4 + x^3 + x + 1, t = 4, degree 52
  G13_T6,    // same field, t = 6, degree 78
  G13_T8,    // t = 8, degree 104
  G13_T10,   // t = 10, degree 130
  G13_T12,   // t = 12, degree 156
  G13B_T4,   // x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1, t = 4
  G13C_T4,   // x^13 + x^10 + x^8 + x^7 + x^5 + x^3 + x^2 + x + 1, t = 4
  G13_T4X,   // G13_T4 * (x + 1), degree 53
  G14_T4,    // x^14 + x^12 + x^11 + x + 1, t = 4, degree 56
  G14V2_T18, // x^14 + x^5 + x^3 + x + 1, t = 18, degree 252
  G14V2_T30, // same field, t = 30, degree 420
  G14_12,    // x^14 + x^10 + x^6 + x + 1, t = 12, degree 168
  G15_T16,   // x^15 + x + 1, t = 16, degree 240
};
constexpr u32 kCodeCount = 13;

// The generator of a code, built on first use and kept for the run.
const Generator& Get(Code code);

// Byte with its bit order reversed.
u8 Reflect8(u8 v);

}  // namespace bch
}  // namespace ecc
