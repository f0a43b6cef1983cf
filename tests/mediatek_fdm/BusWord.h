// Image words of the MediaTek whole-job tests on this 16-bit device.
#pragma once
#include <cstddef>
#include <vector>

#include "types.h"

namespace mtkjob {

// A little-endian 32-bit word as the 16-bit bus carries it: the bytes of each
// pair exchanged.
inline void PutBusWord(std::vector<u8>& img, size_t at, u32 x) {
  img[at] = (u8)(x >> 8);
  img[at + 1] = (u8)x;
  img[at + 2] = (u8)(x >> 24);
  img[at + 3] = (u8)(x >> 16);
}

}  // namespace mtkjob
