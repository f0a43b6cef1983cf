// Bit-by-bit references for the code tests and the benchmark: each follows the
// definition one bit at a time, with no table and no word-parallel trick.
#pragma once
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "types.h"

namespace ref {

inline u32 bit_parity(u32 v) {
  u32 p = 0;
  for (int b = 0; b < 32; ++b) p ^= (v >> b) & 1u;
  return p;
}

// The parity set of a block from its definition: byte at offset o has index
// (o XOR order) AND index_mask.
struct Parity {
  u32 lp[32] = {};  // LP00 .. LP31
  u32 cp[6] = {};
  u32 t = 0;
};

inline Parity parity(const u8* data, u32 length, u32 order = 0, u32 index_mask = 0xFFFFFFFFu) {
  static const u8 masks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  Parity r;
  u32 x = 0;
  for (u32 o = 0; o < length; ++o) {
    const u32 idx = (o ^ order) & index_mask;
    const u32 p = bit_parity(data[o]);
    x ^= data[o];
    r.t ^= p;
    for (u32 k = 0; k < 16; ++k) {
      if ((idx >> k) & 1u)
        r.lp[2 * k + 1] ^= p;
      else
        r.lp[2 * k] ^= p;
    }
  }
  for (int j = 0; j < 6; ++j) r.cp[j] = bit_parity(x & masks[j]);
  return r;
}

// Evaluates a layout written bit by bit, most significant first: tokens LPnn, CPn,
// T, 0 or 1, each optionally prefixed by "~"; "|" separates bytes for reading only.
inline u64 layout(const Parity& p, const std::string& layout_text) {
  std::istringstream in(layout_text);
  std::string tok;
  u64 v = 0;
  while (in >> tok) {
    if (tok == "|") continue;
    bool neg = tok[0] == '~';
    if (neg) tok = tok.substr(1);
    u32 bit;
    if (tok == "0")
      bit = 0;
    else if (tok == "1")
      bit = 1;
    else if (tok == "T")
      bit = p.t;
    else if (tok.rfind("LP", 0) == 0)
      bit = p.lp[std::atoi(tok.c_str() + 2)];
    else if (tok.rfind("CP", 0) == 0)
      bit = p.cp[std::atoi(tok.c_str() + 2)];
    else
      std::abort();
    v = v << 1 | (bit ^ (neg ? 1u : 0u));
  }
  return v;
}

// Bytes as one big-endian value (first byte most significant).
inline u64 bytes_value(const u8* p, u32 n) {
  u64 v = 0;
  for (u32 i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// CRC one bit at a time, most significant bit first.
inline u32 crc_msb(u32 width, u32 poly, u32 reg, const u8* data, u32 length) {
  const u32 top = 1u << (width - 1);
  const u32 mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
  for (u32 i = 0; i < length; ++i)
    for (int b = 7; b >= 0; --b) {
      const bool t = ((reg & top) != 0) != (((data[i] >> b) & 1u) != 0);
      reg = (reg << 1) & mask;
      if (t) reg ^= poly;
    }
  return reg;
}

// CRC one bit at a time, least significant bit first (reflected constant).
inline u32 crc_lsb(u32 poly, u32 reg, const u8* data, u32 length) {
  for (u32 i = 0; i < length; ++i) {
    u32 byte = data[i];
    for (int b = 0; b < 8; ++b) {
      reg = ((reg ^ byte) & 1u) ? (reg >> 1) ^ poly : reg >> 1;
      byte >>= 1;
    }
  }
  return reg;
}

// Remainder modulo x^32 + poly of the message bits (MSB first), not augmented.
inline u32 poly_remainder32(const std::vector<u32>& bits, u32 poly) {
  u64 r = 0;
  for (u32 b : bits) {
    r = r << 1 | b;
    if (r >> 32) r ^= (1ull << 32) | poly;
  }
  return (u32)r;
}

inline std::vector<u8> random_bytes(std::mt19937& rng, u32 n) {
  std::vector<u8> v(n);
  for (auto& b : v) b = (u8)rng();
  return v;
}

}  // namespace ref
