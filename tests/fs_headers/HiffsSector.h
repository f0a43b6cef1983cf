// The HiFFS map sector as the file system reads it, for the scheme tests.
#pragma once
#include <algorithm>
#include <map>
#include <vector>

#include "types.h"

// The sector as the file system reads it, from the entry list.
inline std::vector<u8> ExpectedSector(u32 seq, u32 reserve_blocks, const std::map<u32, std::vector<u8>>& entries) {
  std::vector<u8> s(512, 0xFF);
  const u8 sig[4] = {0x0E, 0xC7, 0xB3, 0x5D};
  std::copy(sig, sig + 4, s.begin());
  le32_put(&s[4], seq);
  le32_put(&s[8], 0);
  for (u32 k = 0; k < reserve_blocks; ++k) s[15 + 4 * k] = 0;
  for (auto& e : entries) std::copy(e.second.begin(), e.second.end(), s.begin() + 12 + 4 * e.first);
  for (u32 i = 492; i < 508; ++i) s[i] = 0;
  u32 sum = 0;
  for (u32 i = 0; i < 508; i += 4) sum += le32_get(&s[i]);
  le32_put(&s[508], sum);
  return s;
}

