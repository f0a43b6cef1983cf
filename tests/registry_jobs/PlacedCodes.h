// Small independent encoders of the codes structure pages carry, written from
// their definitions, bit by bit (slow and plain on purpose).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rows {
namespace codes {

inline unsigned Parity8(unsigned v) {
  v ^= v >> 4, v ^= v >> 2, v ^= v >> 1;
  return v & 1u;
}

// CRC-32, polynomial 0x04C11DB7 MSB first, the register preloaded with the
// complement of the first four bytes, no zero bytes appended, complemented.
inline uint32_t PalmCrc(const uint8_t* d, size_t n) {
  uint32_t r = ~((uint32_t)d[0] << 24 | (uint32_t)d[1] << 16 | (uint32_t)d[2] << 8 | d[3]);
  for (size_t i = 4; i < n; ++i)
    for (int b = 7; b >= 0; --b) {
      const bool top = r >> 31;
      r = r << 1 | ((d[i] >> b) & 1u);
      if (top) r ^= 0x04C11DB7u;
    }
  return ~r;
}

// CRC-16, polynomial 0x8005 MSB first, initial 0x4F4E, no final inversion.
inline uint16_t BtssCrc(const uint8_t* d, size_t n) {
  uint16_t r = 0x4F4E;
  for (size_t i = 0; i < n; ++i)
    for (int b = 7; b >= 0; --b) {
      const bool out = r >> 15, bit = (d[i] >> b) & 1u;
      r = (uint16_t)(r << 1);
      if (out != bit) r ^= 0x8005;
    }
  return r;
}

// Binary BCH parity: (m(x) x^deg) mod g(x), message bits MSB first, parity
// packed MSB first. `g` holds the low `deg` coefficients, MSB first.
// `fill` zero message bits follow the bytes.
inline std::vector<uint8_t> BchParity(const uint8_t* d, size_t n, const std::vector<uint8_t>& g, unsigned deg,
                                      unsigned fill = 0) {
  std::vector<bool> r(deg, false), gb(deg);
  for (unsigned i = 0; i < deg; ++i) gb[i] = (g[i / 8] >> (7 - i % 8)) & 1u;  // gb[0]: x^(deg-1)
  for (size_t i = 0; i < 8 * n + fill; ++i) {
    const bool bit = i < 8 * n && ((d[i / 8] >> (7 - i % 8)) & 1u);
    const bool fb = r[0] != bit;
    for (unsigned k = 0; k + 1 < deg; ++k) r[k] = r[k + 1] != (fb && gb[k]);
    r[deg - 1] = fb && gb[deg - 1];
  }
  std::vector<uint8_t> out((deg + 7) / 8, 0);
  for (unsigned i = 0; i < deg; ++i)
    if (r[i]) out[i / 8] |= (uint8_t)(0x80u >> (i % 8));
  return out;
}

// GF(2^13), t = 8 over a 512-byte sector: 13 parity bytes.
inline const std::vector<uint8_t>& G13T8() {
  static const std::vector<uint8_t> g = {0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13,
                                         0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23};
  return g;
}
inline std::vector<uint8_t> Bch13T8(const uint8_t* sector) { return BchParity(sector, 512, G13T8(), 104); }

// The narrow-sense binary BCH generator over GF(2^m) (primitive polynomial
// `poly`) correcting t bits: its coefficients g[0..deg], g[deg] = 1.
inline std::vector<uint8_t> BchGenerator(unsigned m, uint32_t poly, unsigned t) {
  const uint32_t order = (1u << m) - 1;
  std::vector<uint32_t> exp(order), log(order + 1, 0);
  uint32_t x = 1;
  for (uint32_t i = 0; i < order; ++i) {
    exp[i] = x, log[x] = i;
    x <<= 1;
    if (x >> m) x ^= poly;
  }
  std::vector<bool> root(order, false);
  for (uint32_t i = 1; i <= 2 * t; ++i)
    for (uint32_t r = i, j = 0; j < m; ++j, r = (uint32_t)((2ull * r) % order)) root[r] = true;
  std::vector<uint32_t> g(1, 1);  // field elements, index = power of x
  for (uint32_t r = 0; r < order; ++r) {
    if (!root[r]) continue;
    std::vector<uint32_t> n(g.size() + 1, 0);
    for (size_t k = 0; k < g.size(); ++k) {
      n[k + 1] ^= g[k];
      if (g[k]) n[k] ^= exp[(log[g[k]] + r) % order];
    }
    g = n;
  }
  std::vector<uint8_t> bits(g.size());
  for (size_t k = 0; k < g.size(); ++k) bits[k] = (uint8_t)g[k];  // every coefficient is 0 or 1
  return bits;
}
// The low `deg` coefficients of a generator packed MSB first, as BchParity takes them.
inline std::vector<uint8_t> PackLow(const std::vector<uint8_t>& g) {
  const unsigned deg = (unsigned)g.size() - 1;
  std::vector<uint8_t> out((deg + 7) / 8, 0);
  for (unsigned i = 0; i < deg; ++i)
    if (g[deg - 1 - i]) out[i / 8] |= (uint8_t)(0x80u >> (i % 8));
  return out;
}

// The boot-ROM code: GF(2^15) (x^15 + x + 1), t = 16 over 2080 bytes taken
// bit 0 first; 30 bytes of parity from x^0 up, each byte from bit 7.
inline std::vector<uint8_t> BootRom30(const uint8_t* d) {
  static const std::vector<uint8_t> g = PackLow(BchGenerator(15, 0x8003, 16));
  std::vector<uint8_t> m(2080);
  for (size_t i = 0; i < 2080; ++i) {
    uint8_t r = 0;
    for (unsigned b = 0; b < 8; ++b) r = (uint8_t)(r | ((d[i] >> b) & 1u) << (7 - b));
    m[i] = r;
  }
  const std::vector<uint8_t> p = BchParity(m.data(), m.size(), g, 240);  // P_239 first
  std::vector<uint8_t> out(30, 0);
  for (unsigned q = 0; q < 240; ++q)
    if ((p[(239 - q) / 8] >> (7 - (239 - q) % 8)) & 1u) out[q / 8] |= (uint8_t)(0x80u >> (q % 8));
  return out;
}

// ICERA header checksum: per whole group of four bytes add b1 << 16 | b0 << 8 | b2,
// fold to 16 bits, complement.
inline uint32_t IceraChecksum(const uint8_t* d, size_t n) {
  uint32_t sum = 0;
  for (size_t g = 0; g + 4 <= n; g += 4) sum += (uint32_t)d[g + 1] << 16 | (uint32_t)d[g] << 8 | d[g + 2];
  while (sum >> 16) sum = (sum & 0xFFFF) | (sum >> 16);
  return ~sum;
}
// ICERA spare code: (L << 4) | C, L the XOR of the indices of the bytes of odd
// parity, C a 4-bit check of the bytes' XOR.
inline uint32_t IceraEcc(const uint8_t* d, size_t n) {
  uint32_t l = 0;
  unsigned x = 0;
  for (size_t i = 0; i < n / 4 * 4; ++i) {
    x ^= d[i];
    if (Parity8(d[i])) l ^= (uint32_t)i;
  }
  auto b = [&](unsigned k) { return (x >> k) & 1u; };
  const uint32_t c = (b(0) ^ b(1) ^ b(5) ^ b(6) ^ b(7)) | (b(1) ^ b(3) ^ b(4) ^ b(7)) << 1 |
                     (b(0) ^ b(1) ^ b(2) ^ b(4) ^ b(6)) << 2 | (b(0) ^ b(2) ^ b(3) ^ b(5)) << 3;
  return l << 4 | c;
}

// Reflected CRC-32 (0xEDB88320) from `crc`, no final inversion.
inline uint32_t Crc32Reflected(uint32_t crc, const uint8_t* d, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= d[i];
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
  }
  return crc;
}

// GF(2^14), t = 4 (G14_T4) over a 512-byte sector and nine 0xFF bytes: seven
// parity bytes, most significant first.
inline std::vector<uint8_t> Humax7(const uint8_t* sector) {
  static const std::vector<uint8_t> g = {0xB9, 0x8B, 0x3A, 0x06, 0x37, 0x5B, 0x75};  // low 56 coefficients
  std::vector<uint8_t> m(sector, sector + 512);
  m.insert(m.end(), 9, 0xFF);
  return BchParity(m.data(), m.size(), g, 56);
}

static const std::vector<uint8_t> kG13T4 = {0x45, 0x23, 0x04, 0x3A, 0xB8, 0x6A, 0xB0};  // low 52 coefficients

// The t = 4 generator over GF(2^13) from x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1: its low 52 coefficients.
static const std::vector<uint8_t> kG13BT4 = PackLow(BchGenerator(13, 0x2E91, 4));

// GF(2^13), t = 4 over a 512-byte sector and nine 0xFF bytes in a 4172-bit
// field: the codeword's last seven bytes, four zero bits then the parity.
inline std::vector<uint8_t> Bcm7(const uint8_t* sector) {
  std::vector<uint8_t> m(sector, sector + 512);
  m.insert(m.end(), 9, 0xFF);
  const std::vector<uint8_t> p = BchParity(m.data(), m.size(), kG13T4, 52, 4);
  std::vector<uint8_t> out(7, 0);
  for (size_t i = 0; i < 7; ++i) out[i] = (uint8_t)((i ? p[i - 1] << 4 : 0) | p[i] >> 4);
  return out;
}

// The i.MX51 NFC code: GF(2^13), t = 4 over 520 bytes taken as inverted
// 16-bit little-endian words, bit 15 first; the inverted parity padded with 1
// bits to 64, its bytes exchanged in pairs.
inline std::vector<uint8_t> Imx51Bch4(const uint8_t* d) {
  std::vector<uint8_t> m(520);
  for (size_t i = 0; i < 520; ++i) m[i] = (uint8_t)~d[i ^ 1];
  std::vector<uint8_t> p = BchParity(m.data(), m.size(), kG13T4, 52);
  std::vector<uint8_t> s(8, 0xFF);
  for (size_t i = 0; i < p.size(); ++i) s[i] = (uint8_t)~p[i];
  s[6] |= 0x0F;
  std::vector<uint8_t> out(8);
  for (size_t i = 0; i < 8; ++i) out[i] = s[i ^ 1];
  return out;
}

// The i.MX NFC Reed-Solomon code over GF(2^9) (x^9 + x^4 + 1), eight parity
// symbols, of bytes 0..518 of a 528-byte sector: the nine bytes at 519..527.
inline std::vector<uint8_t> NfcRs9(const uint8_t* sector) {
  std::array<uint16_t, 512> exp{}, log{};
  uint16_t x = 1;
  for (unsigned i = 0; i < 511; ++i) {
    exp[i] = x;
    log[x] = (uint16_t)i;
    x = (uint16_t)(x << 1);
    if (x & 0x200) x ^= 0x211;
  }
  // g(x) = (x + a)(x + a^2) ... (x + a^8), coefficients g[0..8].
  std::array<uint16_t, 9> g{};
  g[0] = 1;
  for (unsigned root = 1; root <= 8; ++root) {
    std::array<uint16_t, 9> n{};
    for (unsigned k = 0; k < 9; ++k) {
      if (!g[k]) continue;
      if (k + 1 < 9) n[k + 1] ^= g[k];
      n[k] ^= exp[(log[g[k]] + root) % 511];
    }
    g = n;
  }
  auto bit = [&](unsigned i) -> unsigned { return i < 4152 ? (~sector[i / 8] >> (i % 8)) & 1u : 0u; };
  std::array<uint16_t, 8> r{};
  for (unsigned s = 0; s < 462; ++s) {
    uint16_t sym = 0;
    for (unsigned i = 0; i < 9; ++i) sym = (uint16_t)(sym | bit(9 * s + i) << i);
    const uint16_t f = (uint16_t)(sym ^ r[7]);
    for (unsigned k = 7; k > 0; --k) r[k] = (uint16_t)(r[k - 1] ^ (f ? exp[(log[f] + log[g[k]]) % 511] : 0));
    r[0] = f ? exp[(log[f] + log[g[0]]) % 511] : 0;
  }
  // P_7 first in the stream after bit 4152, each symbol low bit first, inverted.
  std::vector<uint8_t> out(9, 0);
  for (unsigned k = 0; k < 8; ++k)
    for (unsigned i = 0; i < 9; ++i) {
      const unsigned at = 9 * (7 - k) + i;
      if (!((r[k] >> i) & 1u)) out[at / 8] |= (uint8_t)(1u << (at % 8));
    }
  return out;
}

// The one-bit Hamming parity set of a block taken in natural order: line
// parities lp[0..17] (LP00 .. LP17) and column parities cp[0..5].
struct Parities {
  std::array<unsigned, 18> lp{};
  std::array<unsigned, 6> cp{};
};
// `order`: 0 natural, 3 for 32-bit little-endian words (index = offset ^ 3).
inline Parities HammingParities(const uint8_t* d, size_t n, size_t order = 0) {
  Parities r;
  unsigned x = 0;
  for (size_t o = 0; o < n; ++o) {
    const size_t i = o ^ order;
    const unsigned p = Parity8(d[o]);
    x ^= d[o];
    for (unsigned k = 0; k < 9; ++k) r.lp[2 * k + ((i >> k) & 1u)] ^= p;
  }
  const unsigned masks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  for (unsigned c = 0; c < 6; ++c) r.cp[c] = Parity8(x & masks[c]);
  return r;
}

// The three-byte SmartMedia packing, bit 7 first: LP07..LP00, LP15..LP08,
// CP5..CP0 LP17 LP16; not inverted.
inline std::array<uint8_t, 3> SmartMedia(const Parities& p) {
  std::array<uint8_t, 3> out{};
  for (unsigned j = 0; j < 8; ++j) out[0] |= (uint8_t)(p.lp[j] << j), out[1] |= (uint8_t)(p.lp[8 + j] << j);
  out[2] = (uint8_t)(p.lp[16] | p.lp[17] << 1);
  for (unsigned c = 0; c < 6; ++c) out[2] |= (uint8_t)(p.cp[c] << (2 + c));
  return out;
}

// The split halves of the parity set of 512 bytes: E = LP16 LP14 .. LP00 CP4
// CP2 CP0 and O = LP17 LP15 .. LP01 CP5 CP3 CP1, from bit 11 down.
struct Halves {
  uint32_t e = 0, o = 0;
};
inline Halves SplitHalves(const Parities& p) {
  Halves h;
  for (unsigned c = 0; c < 3; ++c) h.e |= p.cp[2 * c] << c, h.o |= p.cp[2 * c + 1] << c;
  for (unsigned k = 0; k < 9; ++k) h.e |= p.lp[2 * k] << (3 + k), h.o |= p.lp[2 * k + 1] << (3 + k);
  return h;
}

// Reflected CRC-16 (0x8408), initial 0xFFFF, no final inversion.
inline uint16_t Crc16Reflected(const uint8_t* d, size_t n) {
  uint16_t c = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= d[i];
    for (int b = 0; b < 8; ++b) c = (uint16_t)((c >> 1) ^ ((c & 1u) ? 0x8408u : 0u));
  }
  return c;
}

// Reed-Solomon over GF(2^10) (x^10 + x^3 + 1), roots alpha^0 .. alpha^5, of 520
// bytes taken each as a 10-bit symbol in reverse bit order (bit 0 to bit 9):
// four 0 bits, then P_5 .. P_0 each from bit 0 to bit 9, packed MSB first into
// eight bytes.
struct Gf1024 {
  std::array<uint16_t, 1023> exp{};
  std::array<uint16_t, 1024> log{};
  Gf1024() {
    uint16_t x = 1;
    for (unsigned i = 0; i < 1023; ++i) {
      exp[i] = x, log[x] = (uint16_t)i;
      x = (uint16_t)(x << 1);
      if (x & 0x400) x ^= 0x409;
    }
  }
  uint16_t Mul(uint16_t a, uint16_t b) const { return a && b ? exp[(log[a] + log[b]) % 1023] : 0; }
};
inline std::array<uint16_t, 7> PantechGenerator() {
  static const Gf1024 f;
  std::array<uint16_t, 7> g{};
  g[0] = 1;
  for (unsigned root = 0; root < 6; ++root) {
    std::array<uint16_t, 7> n{};
    for (unsigned k = 0; k < 7; ++k) {
      if (k + 1 < 7) n[k + 1] ^= g[k];
      n[k] ^= f.Mul(g[k], f.exp[root]);
    }
    g = n;
  }
  return g;
}
inline std::array<uint8_t, 8> PantechRs8(const uint8_t* d) {
  static const Gf1024 f;
  static const std::array<uint16_t, 7> g = PantechGenerator();
  std::array<uint16_t, 6> r{};
  for (size_t i = 0; i < 520; ++i) {
    uint16_t sym = 0;
    for (unsigned b = 0; b < 8; ++b) sym = (uint16_t)(sym | ((d[i] >> b) & 1u) << (9 - b));
    const uint16_t fb = (uint16_t)(sym ^ r[5]);
    for (unsigned k = 5; k > 0; --k) r[k] = (uint16_t)(r[k - 1] ^ f.Mul(fb, g[k]));
    r[0] = f.Mul(fb, g[0]);
  }
  std::array<uint8_t, 8> out{};
  unsigned at = 4;
  for (unsigned k = 6; k-- > 0;)
    for (unsigned b = 0; b < 10; ++b, ++at)
      if ((r[k] >> b) & 1u) out[at / 8] |= (uint8_t)(0x80u >> (at % 8));
  return out;
}

// The Samsung XSR layout of 512 bytes, every parity inverted: ~LP13 .. ~LP06;
// ~CP3 .. ~CP0 ~LP17 .. ~LP14; ~LP05 .. ~LP00 ~CP5 ~CP4 (bit 7 first).
inline std::array<uint8_t, 3> XsrEcc(const uint8_t* d) {
  const Parities p = HammingParities(d, 512);
  unsigned o0 = 0, o1 = 0, o2 = 0;
  for (unsigned j = 0; j < 8; ++j) o0 |= p.lp[6 + j] << j;
  for (unsigned j = 0; j < 4; ++j) o1 |= p.lp[14 + j] << j | p.cp[j] << (4 + j);
  o2 = p.cp[4] | p.cp[5] << 1;
  for (unsigned j = 0; j < 6; ++j) o2 |= p.lp[j] << (2 + j);
  return {(uint8_t)~o0, (uint8_t)~o1, (uint8_t)~o2};
}

// The Datalight code of 512 bytes: bits 5..0 ~CP5..~CP0, then for k = 0..12
// ~LP(2k), ~LP(2k+1) from bit 6 up; index bits past the block give LP = T
// (the total parity) and 0.
inline uint32_t DclEcc(const uint8_t* d) {
  const Parities p = HammingParities(d, 512);
  const unsigned t = p.lp[0] ^ p.lp[1];
  uint32_t v = 0;
  for (unsigned c = 0; c < 6; ++c) v |= (uint32_t)p.cp[c] << c;
  for (unsigned k = 0; k < 13; ++k) {
    const unsigned even = k < 9 ? p.lp[2 * k] : t, odd = k < 9 ? p.lp[2 * k + 1] : 0;
    v |= (uint32_t)even << (2 * k + 6) | (uint32_t)odd << (2 * k + 7);
  }
  return ~v;
}

// The plane code of 512 bytes as 256 words, each two bytes high byte first:
// the halves of the odd and even bit planes interleaved, 44 bits, low byte first.
inline std::array<uint8_t, 6> PlaneCode(const uint8_t* d) {
  std::vector<uint8_t> a(256, 0), b(256, 0);
  for (uint32_t k = 0; k < 256; ++k) {
    const uint32_t w = (uint32_t)d[2 * k] << 8 | d[2 * k + 1];
    for (uint32_t j = 0; j < 8; ++j) a[k] |= (uint8_t)(((w >> (2 * j + 1)) & 1u) << j), b[k] |= (uint8_t)(((w >> (2 * j)) & 1u) << j);
  }
  const Halves ha = SplitHalves(HammingParities(a.data(), 256));
  const Halves hb = SplitHalves(HammingParities(b.data(), 256));
  uint64_t ei = 0, oi = 0;
  for (uint32_t j = 0; j < 11; ++j) {
    ei |= (uint64_t)((ha.e >> j) & 1u) << (2 * j + 1) | (uint64_t)((hb.e >> j) & 1u) << (2 * j);
    oi |= (uint64_t)((ha.o >> j) & 1u) << (2 * j + 1) | (uint64_t)((hb.o >> j) & 1u) << (2 * j);
  }
  const uint64_t w = oi << 22 | ei;
  std::array<uint8_t, 6> out{};
  for (uint32_t i = 0; i < 6; ++i) out[i] = (uint8_t)(w >> (8 * i));
  return out;
}

// The ICERA 52-bit parity: the division by G13C_T4 (0x1000061B19E2E9) in
// reflected form over whole little-endian 32-bit words, bit 0 first (the
// first bit the highest power); R bit i = P_(51 - i), as low and high words.
inline uint64_t IceraFeedback() {
  const uint64_t g = 0x1000061B19E2E9ull;
  uint64_t k = 0;
  for (unsigned i = 0; i < 52; ++i)
    if ((g >> i) & 1u) k |= 1ull << (51 - i);
  return k;
}
inline std::array<uint32_t, 2> Icera52(const uint8_t* d, size_t bytes) {
  static const uint64_t k = IceraFeedback();
  uint64_t r = 0;
  for (size_t w = 0; w < bytes / 4; ++w) {
    const uint32_t v = (uint32_t)d[4 * w] | (uint32_t)d[4 * w + 1] << 8 | (uint32_t)d[4 * w + 2] << 16 | (uint32_t)d[4 * w + 3] << 24;
    for (unsigned b = 0; b < 32; ++b) {
      const bool f = ((r ^ (v >> b)) & 1u) != 0;
      r >>= 1;
      if (f) r ^= k;
    }
  }
  return {(uint32_t)r, (uint32_t)(r >> 32)};
}

// The PocketMory code: (m(x) x^53) mod G13_T4X (0x3CF650C4FC8BFD), message
// bits 7 first; the 53 parity bits most significant first, then three 0 bits.
inline std::vector<uint8_t> PocketMory7(const uint8_t* d, size_t n) {
  std::vector<uint8_t> g(54, 0);
  for (unsigned i = 0; i < 54; ++i) g[i] = (uint8_t)((0x3CF650C4FC8BFDull >> i) & 1u);
  return BchParity(d, n, PackLow(g), 53);
}

// The i.MX NFC layout over 512 bytes: bits 0..15 ~LP02..~LP17, 16..21
// ~CP0..~CP5, 22 ~LP00, 23 ~LP01.
inline uint32_t ImxEcc512(const uint8_t* d) {
  const Parities p = HammingParities(d, 512);
  uint32_t v = 0;
  for (unsigned j = 0; j < 16; ++j) v |= (uint32_t)p.lp[j + 2] << j;
  for (unsigned c = 0; c < 6; ++c) v |= (uint32_t)p.cp[c] << (16 + c);
  v |= (uint32_t)p.lp[0] << 22 | (uint32_t)p.lp[1] << 23;
  return ~v & 0xFFFFFFu;
}
// The same over three bytes: bits 0, 1 ~LP02, ~LP03; 2..7 ~CP0..~CP5; 8, 9 ~LP00, ~LP01.
inline uint32_t ImxEcc3(const uint8_t* d) {
  const Parities p = HammingParities(d, 3);
  uint32_t v = p.lp[2] | p.lp[3] << 1;
  for (unsigned c = 0; c < 6; ++c) v |= (uint32_t)p.cp[c] << (2 + c);
  v |= (uint32_t)p.lp[0] << 8 | (uint32_t)p.lp[1] << 9;
  return ~v & 0x3FFu;
}

// HCC EFFS list CRC: a reflected register from 1, 0x84088000 fed when bit 0
// differs from the data bit (bits from the least significant), no inversion.
inline uint32_t HccCrc(const uint8_t* d, size_t n) {
  uint32_t r = 1;
  for (size_t i = 0; i < n; ++i)
    for (unsigned b = 0; b < 8; ++b) r = ((r ^ (d[i] >> b)) & 1u) ? (r >> 1) ^ 0x84088000u : r >> 1;
  return r;
}
// HCC EFFS spare code: the XOR of (k + 1) * 0xFFFF over every set bit k of
// the whole 32-bit words, bit k = bit k % 8 of byte k / 8.
inline uint32_t HccWeights(const uint8_t* d, size_t n) {
  uint32_t a = 0;
  for (size_t k = 0; k < n / 4 * 32; ++k)
    if ((d[k / 8] >> (k % 8)) & 1u) a ^= (uint32_t)(k + 1) * 0xFFFFu;
  return a;
}

// The ZIMG head CRC over 32-bit values: R = ~w0; per following value four
// steps R = T[R & 0xFF] ^ (R >> 8) with the MSB-first 0x04C11DB7 table, then
// R ^= w; complemented.
inline uint32_t ZimgCrcWords(const std::vector<uint32_t>& w) {
  auto entry = [](uint32_t v) {
    uint32_t r = v << 24;
    for (unsigned b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    return r;
  };
  uint32_t r = ~w[0];
  for (size_t j = 1; j < w.size(); ++j) {
    for (unsigned k = 0; k < 4; ++k) r = entry(r & 0xFFu) ^ (r >> 8);
    r ^= w[j];
  }
  return ~r;
}

// GF(2^10) (x^10 + x^3 + 1) product, carry-less then reduced bit by bit.
inline uint32_t Gf10Mul(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (unsigned i = 0; i < 10; ++i)
    if ((b >> i) & 1u) r ^= a << i;
  for (unsigned i = 19; i >= 10; --i)
    if ((r >> i) & 1u) r ^= 0x409u << (i - 10);
  return r;
}
// (x + a)(x + a^2) .. (x + a^8) over GF(2^10), a = x: coefficients x^0 .. x^8.
inline std::array<uint32_t, 9> MixedRsGenerator() {
  std::array<uint32_t, 9> g{};
  g[0] = 1;
  uint32_t root = 1;
  for (unsigned i = 1; i <= 8; ++i) {
    root = Gf10Mul(root, 2);
    for (unsigned k = i; k > 0; --k) g[k] = g[k - 1] ^ Gf10Mul(g[k], root);
    g[0] = Gf10Mul(g[0], root);
  }
  return g;
}
// The mixed-style map code: 512 bytes as the coefficients of x^519 .. x^8,
// the remainder mod the generator r0..r7 packed bit 0 first into ten bytes.
inline std::vector<uint8_t> MixedRs10(const uint8_t* d) {
  const std::array<uint32_t, 9> g = MixedRsGenerator();
  std::vector<uint32_t> c(520, 0);
  for (unsigned j = 0; j < 512; ++j) c[519 - j] = d[j];
  for (unsigned m = 519; m >= 8; --m) {
    const uint32_t v = c[m];
    if (!v) continue;
    for (unsigned k = 1; k <= 8; ++k) c[m - k] ^= Gf10Mul(v, g[8 - k]);
    c[m] = 0;
  }
  std::vector<uint8_t> out(10, 0);
  for (unsigned j = 0; j < 8; ++j)
    for (unsigned q = 0; q < 10; ++q)
      if ((c[j] >> q) & 1u) out[(10 * j + q) / 8] |= (uint8_t)(1u << ((10 * j + q) % 8));
  return out;
}

inline uint8_t BitReverse8(uint8_t v) {
  uint8_t r = 0;
  for (unsigned i = 0; i < 8; ++i) r = (uint8_t)(r | (((v >> i) & 1u) << (7 - i)));
  return r;
}
// The i.MX28 chunk code: the G13_T8 remainder of `n` bytes taken bit 0 first,
// the parity from the highest power packed bit 0 first (13 bytes).
inline std::vector<uint8_t> Imx28Bch(const uint8_t* d, size_t n) {
  std::vector<uint8_t> m(d, d + n);
  for (uint8_t& b : m) b = BitReverse8(b);
  std::vector<uint8_t> out = BchParity(m.data(), n, G13T8(), 104);
  for (uint8_t& b : out) b = BitReverse8(b);
  return out;
}

// The Xilinx unit code of 512 bytes: ~(E << 12 | O), low byte first.
inline std::array<uint8_t, 3> XilinxEcc(const uint8_t* d) {
  const Halves h = SplitHalves(HammingParities(d, 512));
  const uint32_t v = ~(h.e << 12 | h.o);
  return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16)};
}

}  // namespace codes
}  // namespace rows
