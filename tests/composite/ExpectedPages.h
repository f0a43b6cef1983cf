// Expected bytes of the pages the composites generate, laid out here from their
// on-flash formats: the FlashFX block-map page (with the 4.1 header code and the
// composite signature) and the Monahans relocation-table page, as a 16-bit
// device's page buffer holds them.
#pragma once

#include <utility>
#include <vector>

#include "types.h"

namespace expect {

typedef std::vector<u8> Bytes;

// Reserve-map entry values.
const u32 kFree = 0xFFFFFFFFu;
const u32 kBadReserve = 0x7FFFFFFEu;
const u32 kMapBlock = 0x7FFFFFFFu;
inline u32 Replaces(u32 block) { return block | 0x80000000u; }

const Bytes kSignature = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

// `value` with bit `bit` set or cleared so that it holds an odd number of ones.
inline u32 OddParity(u32 value, unsigned bit) {
  value &= ~(1u << bit);
  unsigned ones = 0;
  for (unsigned i = 0; i < 32; ++i) ones += (value >> i) & 1u;
  return ones % 2 == 0 ? value | (1u << bit) : value;
}

inline u32 BlockSizeCode(u32 block_bytes) {
  for (u32 code = 15; code <= 21; ++code)
    if (block_bytes == (1u << code)) return code;
  return block_bytes;
}

inline void PutLe16(Bytes& b, size_t at, u32 v) {
  b[at] = (u8)v;
  b[at + 1] = (u8)(v >> 8);
}

inline void PutLe32(Bytes& b, size_t at, u32 v) {
  PutLe16(b, at, v);
  PutLe16(b, at + 2, v >> 16);
}

// Every byte pair exchanged: between the logical stream and a 16-bit page buffer.
inline Bytes PairsExchanged(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

inline unsigned Parity8(u8 v) {
  unsigned p = 0;
  for (unsigned i = 0; i < 8; ++i) p ^= (v >> i) & 1u;
  return p;
}

// The header code of the 4.1 map page over `n` bytes in natural order, bit by bit:
// bits 5..0 the inverted column parities CP5..CP0, from bit 6 upward the inverted
// line parities LP00, LP01, ... of index bits 0..12 (LP(2k) = T, LP(2k+1) = 0 for
// index bits the block does not have).
inline u32 HeaderCode(const u8* data, size_t n) {
  unsigned x = 0;
  unsigned lp[26] = {};
  for (size_t i = 0; i < n; ++i) {
    const unsigned p = Parity8(data[i]);
    x ^= data[i];
    for (unsigned k = 0; k < 13; ++k) lp[2 * k + ((i >> k) & 1u)] ^= p;
  }
  const u8 masks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
  u32 d = 0;
  for (unsigned j = 0; j < 6; ++j) d |= (u32)(1u ^ Parity8((u8)(x & masks[j]))) << j;
  for (unsigned k = 0; k < 13; ++k) {
    d |= (u32)(1u ^ lp[2 * k]) << (2 * k + 6);
    d |= (u32)(1u ^ lp[2 * k + 1]) << (2 * k + 7);
  }
  return d;
}

struct FxArea {
  u32 blocks;           // N of the FlashFX area
  u32 reserve;          // R
  u32 pages_per_block;
  u32 main_bytes = 2048;
  u32 spare_bytes = 64;
};

// Page 0 of a FlashFX block-map block as the composite hands it to a 16-bit device:
// the map page (entries from entry 0 on, the rest free), the 4.1 status byte and the
// two copies of the chunk-0 header code at their default places, and the composite
// signature over the first spare bytes.
inline Bytes MapPage(const FxArea& a, const std::vector<u32>& entries, u32 copy) {
  const u32 main = a.main_bytes, spare = a.spare_bytes;
  Bytes s(main + spare, 0xFF);
  static const u8 kMagic[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
  for (unsigned i = 0; i < 8; ++i) s[i] = kMagic[i];
  const u32 before = OddParity(a.blocks - a.reserve, 31);
  const u32 size_code = OddParity(BlockSizeCode(main * a.pages_per_block), 15);
  const u32 reserve = OddParity(a.reserve, 15);
  PutLe32(s, 8, before);
  PutLe16(s, 12, size_code);
  PutLe16(s, 14, copy == 0 ? 0x0000 : 0xFFFF);
  PutLe32(s, 16, before);
  PutLe16(s, 20, size_code);
  PutLe16(s, 22, main <= 512 ? 0x0200 : 0x0800);
  PutLe16(s, 26, reserve);
  PutLe16(s, 28, reserve);
  const u32 capacity = (main - 32) / 4;
  for (u32 k = 0; k < capacity; ++k) PutLe32(s, 32 + 4 * k, k < entries.size() ? entries[k] : kFree);

  // Header code of chunk 0 at logical spare 12 and 8 (three bytes each, when they fit).
  const u32 d = HeaderCode(s.data(), 512);
  const u8 code[3] = {(u8)(d >> 14), (u8)(d >> 6), (u8)((d << 2) | 3)};
  for (u32 at : {12u, 8u})
    if (at + 3 <= spare)
      for (unsigned i = 0; i < 3; ++i) s[main + at + i] = code[i];

  Bytes buf = PairsExchanged(s);
  if (spare > 7) buf[main + 7] = 0x0F;  // block status, buffer order
  for (size_t i = 0; i < kSignature.size() && main + i < buf.size(); ++i) buf[main + i] = kSignature[i];
  return buf;
}

// The Monahans relocation-table page of a 16-bit device: "NR", the count and each
// listed block with its replacement (0xFFFF for a block inside the pool), 16-bit
// values high byte first, 0xFF up to 4 R + 4, then the image's page from there on.
inline Bytes RelocationPage(u32 reserve, const std::vector<std::pair<u32, u32>>& listed, const Bytes& image_page) {
  Bytes t = image_page;
  const size_t head = 4 * (size_t)reserve + 4;
  for (size_t i = 0; i < head; ++i) t[i] = 0xFF;
  auto put = [&](size_t at, u32 v) {
    t[at] = (u8)(v >> 8);
    t[at + 1] = (u8)v;
  };
  put(0, 0x524E);
  put(2, (u32)listed.size());
  for (size_t j = 0; j < listed.size(); ++j) {
    put(4 + 4 * j, listed[j].first);
    put(6 + 4 * j, listed[j].second);
  }
  return t;
}

}  // namespace expect
