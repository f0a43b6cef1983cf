// The three-byte XSR code the ADI targets check, written out from its bit table
// for the tests: line parities LP00..LP17 over the byte addresses, column
// parities CP0..CP5 over the bit positions, all inverted.
#pragma once
#include <array>

#include "types.h"

namespace xsrcode {

// `words`: the 512 bytes are taken as 32-bit words, each group of four bytes
// reversed before the parities are counted.
inline std::array<u8, 3> Code(const u8* data, bool words) {
  u8 lp[18] = {}, cp[6] = {};
  for (u32 i = 0; i < 512; ++i) {
    const u8 v = data[words ? (i & ~3u) | (3 - (i & 3)) : i];
    for (u32 b = 0; b < 8; ++b) {
      if (!((v >> b) & 1)) continue;
      for (u32 k = 0; k < 9; ++k) lp[2 * k + ((i >> k) & 1)] ^= 1;
      for (u32 k = 0; k < 3; ++k) cp[2 * k + ((b >> k) & 1)] ^= 1;
    }
  }
  auto pack = [](std::initializer_list<u8> bits) {  // most significant first, inverted
    u8 out = 0;
    for (u8 bit : bits) out = (u8)(out << 1 | (bit ^ 1));
    return out;
  };
  return {pack({lp[13], lp[12], lp[11], lp[10], lp[9], lp[8], lp[7], lp[6]}),
          pack({cp[3], cp[2], cp[1], cp[0], lp[17], lp[16], lp[15], lp[14]}),
          pack({lp[5], lp[4], lp[3], lp[2], lp[1], lp[0], cp[5], cp[4]})};
}

// Odd number of one bits in the 512 bytes: the sectors where the word order matters.
inline bool OddParity(const u8* data) {
  u32 ones = 0;
  for (u32 i = 0; i < 512; ++i)
    for (u8 v = data[i]; v; v &= (u8)(v - 1)) ++ones;
  return ones & 1;
}

}  // namespace xsrcode
