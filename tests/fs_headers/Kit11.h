// Shared pieces of the file-system-header scheme tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SchemeKit.h"
#include "types.h"

namespace kit11 {

inline BadBlockMgr::BB_SCHEME_PARAMS Geometry(u32 blocks, u32 ppb, u32 main_words, u32 spare_words, u8 bus,
                                              u32 max_bad = 20) {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = blocks;
  p.img_blocks = blocks;
  p.pages_per_block = ppb;
  p.max_bad_blocks = max_bad;
  p.page_main_words = main_words;
  p.page_spare_words = spare_words;
  p.bus_width = bus;
  return p;
}

// 256 blocks of 4 pages, 512 + 16 bytes on a 16-bit bus.
inline BadBlockMgr::BB_SCHEME_PARAMS Mid16() { return Geometry(256, 4, 256, 8, 16); }

// Bytes of a page buffer in the target's stream order (pairs exchanged back on a 16-bit bus).
inline std::vector<u8> Logical(std::vector<u8> b, u32 bus) {
  if (bus == 16)
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

// The page a scheme hands over for one socket, outside the image, as the engine asks it.
inline std::vector<u8> GeneratedPage(SchemeKit& kit, u32 block, u32 page, int s, u32* mode_out = nullptr) {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
  u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  ImagePageInfo req = {};
  req.image_offs64 = 0;
  kit.scheme->PageDataGet(block, page, mode, pages, req);
  if (mode_out) *mode_out = mode;
  if (!pages[s]) return {};
  return std::vector<u8>(pages[s], pages[s] + kit.PageBytes());
}

inline u32 Le32(const std::vector<u8>& b, size_t at) { return le32_get(&b[at]); }
inline u16 Le16(const std::vector<u8>& b, size_t at) { return le16_get(&b[at]); }

inline bool Logged(const SchemeKit& kit, const std::string& line) {
  for (const auto& l : kit.host.evt_log)
    if (l == line) return true;
  return false;
}

}  // namespace kit11
