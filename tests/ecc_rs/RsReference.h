// Plain reference for the Reed-Solomon tests: field arithmetic by carry-less
// multiplication and reduction, generators from their roots, and the parity as
// the remainder of a long polynomial division. No tables, no shift register.
#pragma once
#include <random>
#include <vector>
#include "types.h"

namespace rsref {

struct Field {
  u32 m;
  u32 poly;

  u32 Mul(u32 a, u32 b) const {
    u64 p = 0;
    for (u32 i = 0; i < 32; ++i)
      if ((b >> i) & 1u) p ^= (u64)a << i;
    for (int bit = 63; bit >= (int)m; --bit)
      if ((p >> bit) & 1u) p ^= (u64)poly << (bit - (int)m);
    return (u32)p;
  }
  u32 Pow(u32 e) const {
    u32 v = 1;
    for (u32 i = 0; i < e % ((1u << m) - 1); ++i) v = Mul(v, 2);
    return v;
  }
};

inline const Field kGf9{9, 0x211};
inline const Field kGf10{10, 0x409};

// Coefficients from x^0 up; monic.
inline std::vector<u32> Generator(const Field& f, u32 first_root, u32 nroots) {
  std::vector<u32> g{1};
  for (u32 i = 0; i < nroots; ++i) {
    u32 root = f.Pow(first_root + i);
    std::vector<u32> next(g.size() + 1, 0);
    for (size_t k = 0; k < g.size(); ++k) {
      next[k + 1] ^= g[k];            // x * g
      next[k] ^= f.Mul(g[k], root);   // root * g
    }
    g = next;
  }
  return g;
}

// Remainder of msg(x) * x^nroots divided by g(x); msg[0] is the highest power.
// Result r[k] = coefficient of x^k.
inline std::vector<u32> Remainder(const Field& f, const std::vector<u32>& msg, const std::vector<u32>& g) {
  const size_t nroots = g.size() - 1;
  std::vector<u32> c(msg);
  c.resize(msg.size() + nroots, 0);
  for (size_t i = 0; i < msg.size(); ++i) {
    u32 lead = c[i];
    if (!lead) continue;
    for (size_t j = 0; j <= nroots; ++j) c[i + j] ^= f.Mul(lead, g[nroots - j]);
  }
  std::vector<u32> r(nroots);
  for (size_t k = 0; k < nroots; ++k) r[k] = c[c.size() - 1 - k];
  return r;
}

// Value of the polynomial (highest power first) at x.
inline u32 Eval(const Field& f, const std::vector<u32>& poly_hi_first, u32 x) {
  u32 acc = 0;
  for (u32 c : poly_hi_first) acc = f.Mul(acc, x) ^ c;
  return acc;
}

inline std::vector<u8> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<u8> v(n);
  for (auto& b : v) b = (u8)rng();
  return v;
}

}  // namespace rsref
