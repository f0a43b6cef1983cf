// Plain references for the BCH tests: bit arrays and bit-serial division,
// written from the definitions, sharing nothing with the module's core.
#pragma once
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "types.h"

namespace bchref {

typedef std::vector<u8> Bits;  // one 0/1 entry per bit

// Coefficients (index = power of x) from hexadecimal text, bit i = x^i.
inline Bits HexPoly(const std::string& hex) {
  Bits c(hex.size() * 4, 0);
  for (size_t k = 0; k < hex.size(); ++k) {
    char ch = hex[hex.size() - 1 - k];
    unsigned d = (ch >= '0' && ch <= '9') ? unsigned(ch - '0') : unsigned((ch | 0x20) - 'a' + 10);
    for (int b = 0; b < 4; ++b) c[4 * k + b] = (d >> b) & 1;
  }
  while (!c.empty() && !c.back()) c.pop_back();
  return c;
}

// Polynomial product over GF(2).
inline Bits Mul(const Bits& a, const Bits& b) {
  Bits r(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i])
      for (size_t j = 0; j < b.size(); ++j) r[i + j] ^= b[j];
  return r;
}

// Message bits in the order they enter (first = highest power).
inline Bits MsbFirst(const u8* p, size_t n) {
  Bits b;
  for (size_t i = 0; i < n; ++i)
    for (int j = 7; j >= 0; --j) b.push_back((p[i] >> j) & 1);
  return b;
}
inline Bits LsbFirst(const u8* p, size_t n) {
  Bits b;
  for (size_t i = 0; i < n; ++i)
    for (int j = 0; j < 8; ++j) b.push_back((p[i] >> j) & 1);
  return b;
}

// The bit-serial LFSR: P = (m(x) * x^d) mod g, message bits highest power first.
// P[i] = coefficient of x^i.
inline Bits Remainder(const Bits& g, const Bits& msg) {
  const size_t d = g.size() - 1;
  Bits r(d, 0);
  for (u8 bit : msg) {
    u8 f = bit ^ r[d - 1];
    for (size_t i = d - 1; i >= 1; --i) r[i] = r[i - 1] ^ (f & g[i]);
    r[0] = f & g[0];
  }
  return r;
}

// c(x) mod g by long division, bits highest power first.
inline Bits Mod(const Bits& g, const Bits& c) {
  const size_t d = g.size() - 1;
  Bits r(d, 0);
  for (u8 bit : c) {
    u8 top = r[d - 1];
    for (size_t i = d - 1; i >= 1; --i) r[i] = r[i - 1];
    r[0] = bit;
    if (top)
      for (size_t i = 0; i < d; ++i) r[i] ^= g[i];
  }
  return r;
}

// Packs a bit stream into bytes, bit 7 first or bit 0 first; missing bits are 0.
inline std::vector<u8> Pack(const Bits& s, size_t nbytes, bool bit7_first) {
  std::vector<u8> out(nbytes, 0);
  for (size_t q = 0; q < s.size() && q < 8 * nbytes; ++q)
    if (s[q]) out[q / 8] |= bit7_first ? (0x80 >> (q % 8)) : (1 << (q % 8));
  return out;
}

// Parity stream P_(d-1) .. P_0.
inline Bits HighFirst(const Bits& p) { return Bits(p.rbegin(), p.rend()); }

inline std::vector<u8> Bytes(std::initializer_list<int> v) {
  std::vector<u8> r;
  for (int x : v) r.push_back((u8)x);
  return r;
}

inline std::vector<u8> Random(std::mt19937& rng, size_t n) {
  std::vector<u8> v(n);
  for (auto& b : v) b = (u8)rng();
  return v;
}

// GF(2^m) product by shift and reduce.
inline u32 GfMul(u32 a, u32 b, u32 poly, u32 m) {
  u32 r = 0;
  while (b) {
    if (b & 1) r ^= a;
    b >>= 1;
    a <<= 1;
    if (a >> m) a ^= poly;
  }
  return r;
}

}  // namespace bchref
