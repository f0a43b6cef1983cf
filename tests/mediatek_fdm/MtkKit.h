// Shared set-up of the MediaTek file-transfer scheme tests: a 512 + 16 byte page
// device on an 8-bit bus, sixteen partition settings and a logical table in the image.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Hamming.h"
#include "SchemeKit.h"

namespace mtktest {

inline BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 img_blocks) {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = 700;
  p.img_blocks = img_blocks;
  p.pages_per_block = 4;
  p.max_bad_blocks = 20;
  p.page_main_words = 512;
  p.page_spare_words = 16;
  p.bus_width = 8;
  return p;
}

const u32 kPageBytes = 528, kMain = 512, kBlockBytes = 4 * kPageBytes;

struct Part {
  u32 start, size, code, flag, max;
};

// Partition N + 1 from parts[N]; the rest unused (start 0xFFFFFFFF, code).
// `flag_kind` is "MFlag" or "MRFlag"; `max_kind` empty leaves "Max blocks" out.
inline void SetParts(SchemeKit& kit, const std::vector<Part>& parts, const char* flag_kind, const char* max_kind) {
  for (u32 n = 0; n < 16; ++n) {
    Part p = n < parts.size() ? parts[n] : Part{0xFFFFFFFFu, 0, 1, 0, 0};
    const std::string pre = "MTK Partition " + std::to_string(n + 1) + " ";
    kit.Set(pre + "Start", p.start);
    kit.Set(pre + "Size", p.size);
    kit.Set(pre + "CodeFlag", p.code);
    kit.Set(pre + flag_kind, p.flag);
    if (max_kind) kit.Set(pre + max_kind, p.max);
  }
}

// Big-endian logical table entries at image block `block`.
inline void PutTable(SchemeKit& kit, u32 block, const std::vector<u32>& v) {
  for (size_t i = 0; i < v.size(); ++i)
    for (int b = 0; b < 4; ++b)
      kit.host.image[(size_t)block * kBlockBytes + 4 * i + b] = (u8)(v[i] >> (8 * (3 - b)));
}

inline std::vector<u8> ImagePage(const SchemeKit& kit, u32 block, u32 page) {
  const u8* p = kit.host.image.data() + ((size_t)block * 4 + page) * kPageBytes;
  return std::vector<u8>(p, p + kPageBytes);
}

inline u32 Le32(const std::vector<u8>& b, u32 at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((u32)b[at + 3] << 24);
}
inline u16 Le16(const std::vector<u8>& b, u32 at) { return (u16)(b[at] | (b[at + 1] << 8)); }

// The MTK code-page spare of a small page: ECC of the sector at 8-11, sum of
// the little-endian words 0..6 at 14-15; other bytes from `spare`.
inline std::vector<u8> CodeSpare(const std::vector<u8>& page) {
  std::vector<u8> out = page;
  u8 e[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  ecc::BBMgr_MTK::GetECCVal(out.data(), e);
  for (int i = 0; i < 4; ++i) out[kMain + 8 + i] = e[i];
  u32 sum = 0;
  for (u32 j = 0; j < 7; ++j) sum += Le16(out, kMain + 2 * j);
  out[kMain + 14] = (u8)sum;
  out[kMain + 15] = (u8)(sum >> 8);
  return out;
}

}  // namespace mtktest
