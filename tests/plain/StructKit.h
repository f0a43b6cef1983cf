// Helpers of the structure-writing scheme tests (geometries and page requests
// in PageKit.h) and bit-serial references for the codes the structures carry.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageKit.h"

inline void PutLE(Bytes& b, u32 at, u32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (u8)(v >> (8 * i));
}
inline u32 GetLE(const Bytes& b, u32 at) {
  return (u32)b[at] | ((u32)b[at + 1] << 8) | ((u32)b[at + 2] << 16) | ((u32)b[at + 3] << 24);
}

// The list-page CRC bit by bit: remainder mod x^32 + 0x04C11DB7 of the message with
// its first 32 bits complemented, no zero bits appended, complemented.
inline u32 RefListCrc(const u8* d, u32 n) {
  u32 r = ~((u32)d[0] << 24 | (u32)d[1] << 16 | (u32)d[2] << 8 | d[3]);
  for (u32 i = 4; i < n; ++i)
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = r >> 31;
      r = (r << 1) | ((d[i] >> bit) & 1u);
      if (top) r ^= 0x04C11DB7u;
    }
  return ~r;
}

// First differing byte, for readable failures.
inline std::string FirstDiff(const Bytes& got, const Bytes& want) {
  if (got.size() != want.size()) return "size " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " vs " + std::to_string(want[i]);
  return "equal";
}
