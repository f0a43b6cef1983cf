// Eight-bit parallel BCH encoder of the i.MX28 layout.
#include "BchImx28.h"

#include <cstdio>
#include <cstring>

namespace ecc {
namespace BBMgr_GMPF_NFC_IMX28_BBT {

namespace {

constexpr int kStride = kMaxRedundancy;
constexpr u32 kFieldInts = 8192;
constexpr u32 kMatrixBytes = 43268;
constexpr u32 kDataBitsBytes = 32764;

// Primitive polynomials by degree, bit i = x^i.
const u32 kPrimitive[21] = {0,      0,       0x7,     0xB,     0x13,    0x25,    0x43,
                            0x83,   0x171,   0x211,   0x409,   0x805,   0x1099,  0x201B,
                            0x41D5, 0x8003,  0x1002D, 0x20009, 0x40081, 0x80063, 0x100009};

void* Take(const BchState& st, u32 bytes) { return st.host.api ? st.host.api->MemAlloc(bytes) : nullptr; }

template <typename T>
void Give(const BchState& st, T*& p) {
  if (p && st.host.api) st.host.api->MemFree(p);
  p = nullptr;
}

s32 Mul(const BchState& st, s32 v, s32 e) {
  return v == 0 ? 0 : st.alpha_to[(st.index_of[v] + e) % st.n];
}

bool LanesHeld(const BchState& st) {
  for (int j = 0; j < kMaxLanes; ++j)
    if (!st.dataP[j]) return false;
  return true;
}

}  // namespace

void generate_gf_imx28(BchState& st) {
  const s32 m = st.m;
  if (m < 2 || m > 13 || st.n != (1 << m) - 1 || !st.alpha_to || !st.index_of) {
    st.host.raise(EXC_CONFIG, __LINE__, "generate_gf_imx28: no field tables for this degree");
    return;
  }
  for (int i = 0; i < 16; ++i) st.poly[i] = 0;
  st.poly[0] = st.poly[m] = 1;
  for (int i = 1; i < m; ++i) st.poly[i] = (s32)((kPrimitive[m] >> i) & 1u);

  s32 mask = 1;
  st.alpha_to[m] = 0;
  for (s32 i = 0; i < m; ++i) {
    st.alpha_to[i] = mask;
    st.index_of[mask] = i;
    if (st.poly[i]) st.alpha_to[m] ^= mask;
    mask <<= 1;
  }
  st.index_of[st.alpha_to[m]] = m;
  mask >>= 1;
  for (s32 i = m + 1; i < st.n; ++i) {
    if (st.alpha_to[i - 1] >= mask)
      st.alpha_to[i] = st.alpha_to[m] ^ ((st.alpha_to[i - 1] ^ mask) << 1);
    else
      st.alpha_to[i] = st.alpha_to[i - 1] << 1;
    st.index_of[st.alpha_to[i]] = i;
  }
  st.index_of[0] = -1;
}

void gen_poly_imx28(BchState& st) {
  if (!st.alpha_to || !st.index_of || !st.TG || !st.TGR_Temp || !st.TGR || st.n < 3 || st.n > 8191) {
    st.host.raise(EXC_CONFIG, __LINE__, "gen_poly_imx28: the field tables and matrices are not set up");
    return;
  }
  s32* gen_roots = static_cast<s32*>(Take(st, 4 * kFieldInts));
  if (!gen_roots) {
    st.host.raise(EXC_CONFIG, __LINE__, "Malloc for gen_roots is not successful.");
    return;
  }
  s32* gen_roots_true = static_cast<s32*>(Take(st, 4 * kFieldInts));
  if (!gen_roots_true) {
    Give(st, gen_roots);
    st.host.raise(EXC_CONFIG, __LINE__, "Malloc for gen_roots_true is not successful.");
    return;
  }
  const s32 n = st.n;
  for (s32 i = 0; i <= n; ++i) gen_roots[i] = gen_roots_true[i] = 0;
  for (s64 j = 1; j <= 2 * (s64)st.t && j < n; ++j)
    for (s32 i = 0; i < st.m; ++i) gen_roots_true[(j << i) % n] = 1;
  s32 count = 0;
  for (s32 e = 0; e < n; ++e)
    if (gen_roots_true[e]) gen_roots[++count] = e;

  if (count < 1 || count > kMaxRedundancy || st.par < 1 || st.par > kMaxLanes) {
    Give(st, gen_roots);
    Give(st, gen_roots_true);
    char msg[96];
    std::snprintf(msg, sizeof msg, "gen_poly_imx28: %d parity bits, %d per step do not fit the encoder", (int)count,
                  (int)st.par);
    st.host.raise(EXC_CONFIG, __LINE__, msg);
    return;
  }
  st.redundancy = count;
  st.k = n - count;

  for (int i = 0; i <= kMaxRedundancy; ++i) st.gen[i] = 0;
  st.gen[0] = st.alpha_to[gen_roots[1]];
  st.gen[1] = 1;
  for (s32 j = 2; j <= count; ++j) {
    const s32 r = gen_roots[j];
    st.gen[j] = 1;
    for (s32 i = j - 1; i >= 1; --i) st.gen[i] = st.gen[i - 1] ^ Mul(st, st.gen[i], r);
    st.gen[0] = Mul(st, st.gen[0], r);
  }
  if (st.redundancy < st.par) st.par = st.redundancy;

  // Companion matrix of gen: multiplication by x modulo gen.
  const s32 R = st.redundancy;
  std::memset(st.TG, 0, kMatrixBytes);
  for (s32 j = 1; j < R; ++j) st.TG[j * kStride + j - 1] = 1;
  for (s32 j = 0; j < R; ++j) st.TG[j * kStride + R - 1] = st.gen[j];
  // TGR = TG^par: multiplication by x^par.
  std::memcpy(st.TGR, st.TG, kMatrixBytes);
  for (s32 p = 1; p < st.par; ++p) {
    std::memset(st.TGR_Temp, 0, kMatrixBytes);
    for (s32 i = 0; i < R; ++i)
      for (s32 l = 0; l < R; ++l) {
        if (!(st.TGR[i * kStride + l] & 1)) continue;
        for (s32 j = 0; j < R; ++j) st.TGR_Temp[i * kStride + j] ^= st.TG[l * kStride + j];
      }
    std::memcpy(st.TGR, st.TGR_Temp, kMatrixBytes);
  }
  for (s32 row = 0; row < kMaxRedundancy; ++row)
    for (int w = 0; w < 4; ++w) st.TGR_packed[row][w] = 0;
  for (s32 row = 0; row < R; ++row)
    for (s32 c = 0; c < R; ++c)
      if (st.TGR[row * kStride + c] & 1) st.TGR_packed[row][c / 32] |= 0x80000000u >> (c % 32);

  Give(st, gen_roots);
  Give(st, gen_roots_true);
}

void parallel_encode_bch(BchState& st) {
  const s32 R = st.redundancy, P = st.par;
  if (!st.dataBits || R < 1 || R > kMaxRedundancy || P < 1 || P > kMaxLanes || P > R || st.msg_bits < 0 ||
      st.msg_bits > 8191)
    return;
  for (s32 j = 0; j < P; ++j)
    if (!st.dataP[j]) return;
  const s32 steps = st.msg_bits / P;
  for (s32 j = 0; j < P; ++j)
    for (s32 s = 0; s < steps; ++s) {
      const s32 idx = j + s * P;
      st.dataP[j][s] = idx < st.msg_bits ? st.dataBits[idx] : 0;
    }
  // The register is kept packed as TGR_packed's rows are: element c in bit
  // 31 - c % 32 of word c / 32.
  u32 reg[4] = {0, 0, 0, 0};
  for (s32 s = steps - 1; s >= 0; --s) {
    u32 temp[4] = {reg[0], reg[1], reg[2], reg[3]};
    for (s32 j = 0; j < P; ++j) {
      const s32 c = R - P + j;
      if (st.dataP[j][s] & 1) temp[c / 32] ^= 0x80000000u >> (c % 32);
    }
    reg[0] = reg[1] = reg[2] = reg[3] = 0;
    for (s32 row = 0; row < R; ++row) {
      const u32* t = st.TGR_packed[row];
      u32 x = (t[0] & temp[0]) ^ (t[1] & temp[1]) ^ (t[2] & temp[2]) ^ (t[3] & temp[3]);
      x ^= x >> 16;
      x ^= x >> 8;
      x ^= x >> 4;
      if ((0x6996u >> (x & 0xF)) & 1u) reg[row / 32] |= 0x80000000u >> (row % 32);
    }
  }
  for (s32 i = 0; i < R; ++i) st.r[i] = (s32)((reg[i / 32] >> (31 - i % 32)) & 1u);
}

void BCH_8bits_m13(BchState& st, const u8* data, u8* ecc, int whole) {
  st.first_use = 0;
  // Checked on every call: a raise on the first call must not let a later one
  // run on missing arrays.
  if (!st.dataBits || !LanesHeld(st) || !st.TGR) {
    st.host.raise(EXC_CONFIG, __LINE__, "Malloc for dataBits/dataP/TGR was not successful.");
    return;
  }
  st.par = 8;
  const s32 bytes = whole ? 512 : 522;
  const u8* src = whole ? data : data - 10;
  const s32 top = 8 * bytes - 1;
  for (s32 b = 0; b < bytes; ++b)
    for (s32 j = 0; j < 8; ++j) st.dataBits[top - 8 * b - j] = (src[b] >> j) & 1;
  st.t = 8;
  st.msg_bits = 8 * bytes;
  st.length = st.msg_bits + st.redundancy;
  parallel_encode_bch(st);
  for (int j = 0; j < 13; ++j) {
    u32 v = 0;
    for (int b = 0; b < 8; ++b) v |= (u32)(st.r[103 - 8 * j - b] & 1) << b;
    ecc[j] = (u8)v;
  }
}

void Init_BCH_8bits_m13(BchState&) {}

void SetUpEncoder(BchState& st) {
  st.m = 13;
  st.n = 8191;
  st.t = 8;
  st.par = 8;
  st.length = 8191;
  st.msg_bits = 8191;
  st.index_of = static_cast<s32*>(Take(st, 4 * kFieldInts));
  st.alpha_to = static_cast<s32*>(Take(st, 4 * kFieldInts));
  if (!st.index_of || !st.alpha_to) {
    ReleaseEncoder(st);
    st.host.raise(EXC_CONFIG, __LINE__, "Malloc for index_of/alpha_to was not successful.");
    return;
  }
  generate_gf_imx28(st);
  st.TG = static_cast<s32*>(Take(st, kMatrixBytes));
  st.TGR_Temp = static_cast<s32*>(Take(st, kMatrixBytes));
  st.TGR = static_cast<s32*>(Take(st, kMatrixBytes));
  if (!st.TG || !st.TGR_Temp || !st.TGR) {
    ReleaseEncoder(st);
    st.host.raise(EXC_CONFIG, __LINE__, "Malloc for TG/TGR_Temp/TGR was not successful.");
    return;
  }
  gen_poly_imx28(st);
  Give(st, st.alpha_to);
  Give(st, st.TG);
  Give(st, st.TGR_Temp);
  // Missing message arrays are reported by the first encoding.
  st.dataBits = static_cast<s32*>(Take(st, kDataBitsBytes));
  for (int j = 0; j < kMaxLanes; ++j) st.dataP[j] = static_cast<s32*>(Take(st, 4 * kFieldInts));
  st.first_use = 1;
}

void ReleaseEncoder(BchState& st) {
  Give(st, st.alpha_to);
  Give(st, st.index_of);
  Give(st, st.TG);
  Give(st, st.TGR_Temp);
  Give(st, st.TGR);
  Give(st, st.dataBits);
  for (int j = 0; j < kMaxLanes; ++j) Give(st, st.dataP[j]);
}

}  // namespace BBMgr_GMPF_NFC_IMX28_BBT
}  // namespace ecc
