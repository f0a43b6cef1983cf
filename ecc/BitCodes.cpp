#include "BitCodes.h"

#include "Hamming.h"

namespace ecc {

namespace {

struct Table8 {
  u8 v[256];
};

constexpr u32 ones(u32 v) {
  u32 n = 0;
  for (; v; v >>= 1) n += v & 1u;
  return n;
}

constexpr Table8 make_column_parity_table() {
  const u8 masks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  Table8 t{};
  for (u32 v = 0; v < 256; ++v) {
    u32 e = ones(v) & 1u;
    for (u32 j = 0; j < 6; ++j) e |= (ones(v & masks[j]) & 1u) << (j + 2);
    t.v[v] = (u8)e;
  }
  return t;
}

// Entry v: the number of 0 bits in v.
constexpr Table8 make_zero_count_table() {
  Table8 t{};
  for (u32 v = 0; v < 256; ++v) t.v[v] = (u8)(8 - ones(v));
  return t;
}

// Bits 0, 2, 4, 6 (even) and 1, 3, 5, 7 (odd) of v packed into four bits.
constexpr Table8 make_compress_table(u32 first) {
  Table8 t{};
  for (u32 v = 0; v < 256; ++v)
    for (u32 j = 0; j < 4; ++j) t.v[v] = (u8)(t.v[v] | ((v >> (2 * j + first)) & 1u) << j);
  return t;
}

constexpr Table8 kEvenBits = make_compress_table(0);
constexpr Table8 kOddBits = make_compress_table(1);
constexpr Table8 kColumnParity = make_column_parity_table();
constexpr Table8 kZeroCount = make_zero_count_table();

// The odd plane byte and the even plane byte of the word lo | hi << 8.
void split_word(u32 lo, u32 hi, u8* a, u8* b) {
  *a = (u8)(kOddBits.v[lo] | kOddBits.v[hi] << 4);
  *b = (u8)(kEvenBits.v[lo] | kEvenBits.v[hi] << 4);
}

// Bit 2j + 1 from hi, bit 2j from lo, j < 11.
u64 interleave11(u32 hi, u32 lo) {
  u64 v = 0;
  for (u32 j = 0; j < 11; ++j) v |= (u64)((hi >> j) & 1u) << (2 * j + 1) | (u64)((lo >> j) & 1u) << (2 * j);
  return v;
}

}  // namespace

const u8 (&column_parity_table)[256] = kColumnParity.v;

u64 plane_code(const u8* a, const u8* b) {
  const ParitySet pa = parity_set(a, 256), pb = parity_set(b, 256);
  const u64 ei = interleave11(pa.even_half(8), pb.even_half(8));
  const u64 oi = interleave11(pa.odd_half(8), pb.odd_half(8));
  return oi << 22 | ei;
}

namespace BBMgr_MTK_WSP {

namespace {
u32 bit_at(const u8* data, u32 pos) { return (data[pos >> 3] >> (pos & 7u)) & 1u; }

int position_parity(const u8* data, u32 count, u32 skip) {
  if (count == 0 || count > 1024) return 0;
  u32 acc = 0;
  for (u32 i = 0; i < 2048 / (2 * count); ++i)
    for (u32 j = 0; j < count; ++j) acc ^= bit_at(data, i * 2 * count + skip + j);
  return (int)acc;
}
}  // namespace

int calculate_ecc1(const u8* data, u32 count) { return position_parity(data, count, count); }
int calculate_ecc2(const u8* data, u32 count) { return position_parity(data, count, 0); }
void UpdateECC(u8*, u8*) {}

}  // namespace BBMgr_MTK_WSP

namespace BBMgr_Skip_HCC_EFFS {

void CalculateECC_SpareArea(u8* out, const u8* data, u32 length) {
  u32 a = 0;
  const u32 n = length & ~3u;
  for (u32 i = 0; i < n; ++i)
    for (u32 b = 0; b < 8; ++b)
      if ((data[i] >> b) & 1u) a ^= (8 * i + b + 1) * 0xFFFFu;
  le32_put(out, a);
}

}  // namespace BBMgr_Skip_HCC_EFFS

namespace BBMgr_ICERA {

u32 mphalnand_ECCCalculate(const u8* data, u32 length) {
  const ParitySet ps = parity_set(data, length & ~3u);
  const u32 x = ps.column;
  auto bit = [x](u32 k) { return (x >> k) & 1u; };
  const u32 c = (bit(0) ^ bit(1) ^ bit(5) ^ bit(6) ^ bit(7)) | (bit(1) ^ bit(3) ^ bit(4) ^ bit(7)) << 1 |
                (bit(0) ^ bit(1) ^ bit(2) ^ bit(4) ^ bit(6)) << 2 | (bit(0) ^ bit(2) ^ bit(3) ^ bit(5)) << 3;
  return ps.odd_index << 4 | c;
}

}  // namespace BBMgr_ICERA

namespace BBMgr_ADI_HiFFS {

// Only s0..s3 enter the check bytes: after the unit reversal the second value
// the code reads is the work area's zero fill.
void ECC_SpareGen(const u8* spare, u8* out) {
  static const u16 masks[6] = {0x443F, 0x13C7, 0xE1D1, 0xEE60, 0x3E8A, 0x993C};
  const u32 h0 = (u32)spare[0] | (u32)spare[1] << 8;
  const u32 h1 = (u32)spare[2] | (u32)spare[3] << 8;
  const u32 x = h0 ^ h1;
  const u32 t = parity16(h0) ^ parity16(h1);
  u32 p = 0;
  for (u32 j = 0; j < 6; ++j) p |= parity16(x & masks[j]) << j;
  out[0] = (u8)~p;
  out[1] = (u8)~(parity16(h0) << 5 | parity16(h1) << 4 | t << 1 | t);
  u32 zeros = 0;
  for (u32 i = 0; i < 6; ++i) zeros += kZeroCount.v[spare[i]];
  out[2] = (u8)zeros;
}

}  // namespace BBMgr_ADI_HiFFS

}  // namespace ecc

void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) {
  u8 a[256], b[256];
  const u32 lo_at = mode == 2 ? 1u : 0u;  // offset of each word's low byte in its pair
  for (u32 k = 0; k < 256; ++k)
    ecc::split_word(data[2 * k + lo_at], data[2 * k + (lo_at ^ 1u)], a + k, b + k);
  const u64 w = ecc::plane_code(a, b);
  for (u32 i = 0; i < 6; ++i) out[i] = (u8)(w >> (8 * i));
}

void yaffs_ECCCalculate(const u8* a, const u8* b, u8* out) {
  const u64 w = ecc::plane_code(a, b);
  for (u32 i = 0; i < 8; ++i) out[i] = 0xFF;
  for (u32 piece = 0; piece < 3; ++piece) {
    out[8 + 2 * piece] = (u8)(w >> (16 * piece + 8));
    out[9 + 2 * piece] = (u8)(w >> (16 * piece));
  }
  out[14] = out[15] = 0xFF;
}

int stream_split(const u16* words, u8* a, u8* b) {
  const u8* p = reinterpret_cast<const u8*>(words);
  for (u32 k = 0; k < 256; ++k) ecc::split_word(p[2 * k], p[2 * k + 1], a + k, b + k);
  return 0;
}

void EccGen_IMI6B(const u16* words, u8* out) {
  u8 planes[512];
  stream_split(words, planes, planes + 256);
  yaffs_ECCCalculate(planes, planes + 256, out);
}
