// Reed-Solomon encoder core over GF(2^m), m <= 10.
//
// A field is a pair of log / antilog tables built at compile time from its
// primitive polynomial (alpha = x). A code is a field plus a monic generator
// g(x) = (x + alpha^fcr)(x + alpha^(fcr+1)) ... (x + alpha^(fcr+nroots-1)).
// The encoder is the usual division register: message symbols go in highest
// power first, and the remainder of m(x) * x^nroots mod g(x) comes out as the
// parity, parity k being the coefficient of x^k. Symbol packing (bits to
// symbols, parity to bytes) belongs to the callers.
#pragma once
#include "types.h"

namespace ecc {

constexpr u32 kRsMaxDegree = 10;
constexpr u32 kRsMaxOrder = (1u << kRsMaxDegree) - 1;  // 1023
constexpr u32 kRsMaxRoots = 16;

// Log / antilog tables of GF(2^m). `exp` is doubled so that a sum of two
// logarithms needs no reduction; `log[0]` is unused (0 has no logarithm).
struct RsField {
  u32 m;
  u32 poly;
  u32 n;  // 2^m - 1, also the symbol mask
  u16 exp[2 * kRsMaxOrder];
  u16 log[kRsMaxOrder + 1];

  constexpr RsField(u32 degree, u32 polynomial) : m(degree), poly(polynomial), n((1u << degree) - 1), exp(), log() {
    u32 v = 1;
    for (u32 i = 0; i < n; ++i) {
      exp[i] = (u16)v;
      exp[i + n] = (u16)v;
      log[v] = (u16)i;
      v <<= 1;
      if (v & (1u << m)) v ^= poly;
    }
  }

  constexpr u32 Mul(u32 a, u32 b) const {
    return (a == 0 || b == 0) ? 0u : exp[log[a] + log[b]];
  }
  // alpha^e for any e >= 0.
  constexpr u32 Pow(u32 e) const { return exp[e % n]; }
};

// A Reed-Solomon code: field and generator.
struct RsCode {
  const RsField* field;
  u32 fcr;       // log of the first root
  u32 nroots;    // parity symbols, <= kRsMaxRoots
  u16 g[kRsMaxRoots + 1];     // g[k] = coefficient of x^k, g[nroots] = 1
  u16 glog[kRsMaxRoots + 1];  // log of g[k]; kRsNoLog when g[k] = 0
  static constexpr u16 kRsNoLog = 0xFFFF;

  constexpr RsCode(const RsField& f, u32 first_root, u32 roots)
      : field(&f), fcr(first_root), nroots(roots > kRsMaxRoots ? kRsMaxRoots : roots), g(), glog() {
    g[0] = 1;
    for (u32 i = 0; i < nroots; ++i) {
      // g(x) *= (x + alpha^(fcr + i))
      u32 root = f.Pow(fcr + i);
      for (u32 k = i + 1; k > 0; --k) g[k] = (u16)(g[k - 1] ^ f.Mul(g[k], root));
      g[0] = (u16)f.Mul(g[0], root);
    }
    for (u32 k = 0; k <= nroots; ++k) glog[k] = g[k] ? f.log[g[k]] : kRsNoLog;
  }
};

// The fields and codes the module writes; built at compile time (read-only
// data, nothing runs at start-up).
inline constexpr RsField kRsGf9(9, 0x211);          // x^9 + x^4 + 1
inline constexpr RsField kRsGf10(10, 0x409);        // x^10 + x^3 + 1
inline constexpr RsCode kRsImxNfc(kRsGf9, 1, 8);    // roots alpha^1 .. alpha^8
inline constexpr RsCode kRsGf10R1(kRsGf10, 1, 8);   // roots alpha^1 .. alpha^8
inline constexpr RsCode kRsGf10R0(kRsGf10, 0, 6);   // roots alpha^0 .. alpha^5

// Division register over one code.
class RsEncoder {
 public:
  explicit RsEncoder(const RsCode& code) : code_(code) { Clear(); }

  void Clear() {
    for (u32 k = 0; k < kRsMaxRoots; ++k) r_[k] = 0;
  }

  // Feeds the next message symbol (highest power first); bits above m are ignored.
  void Push(u32 symbol) {
    const RsField& f = *code_.field;
    const u32 top = code_.nroots - 1;
    u32 fb = (symbol ^ r_[top]) & f.n;
    if (fb == 0) {
      for (u32 k = top; k > 0; --k) r_[k] = r_[k - 1];
      r_[0] = 0;
      return;
    }
    u32 lf = f.log[fb];
    for (u32 k = top; k > 0; --k) {
      u16 gl = code_.glog[k];
      r_[k] = (u16)(r_[k - 1] ^ (gl == RsCode::kRsNoLog ? 0u : f.exp[lf + gl]));
    }
    u16 gl0 = code_.glog[0];
    r_[0] = (u16)(gl0 == RsCode::kRsNoLog ? 0u : f.exp[lf + gl0]);
  }

  void Push(const u16* symbols, u32 count) {
    for (u32 i = 0; i < count; ++i) Push(symbols[i]);
  }

  // Coefficient of x^k of the remainder.
  u32 Parity(u32 k) const { return k < code_.nroots ? r_[k] : 0u; }

  const RsCode& Code() const { return code_; }

 private:
  const RsCode& code_;
  u16 r_[kRsMaxRoots];
};

}  // namespace ecc
