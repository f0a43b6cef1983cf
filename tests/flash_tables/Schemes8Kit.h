// Helpers of the table-scheme tests: QMP partition settings, the page a scheme
// hands over, page bytes as the engine reads them back, and the table code.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RsCodes.h"
#include "SchemeKit.h"

struct Part {
  u32 start, end, length;
};

// This module's device with two pages per block (keeps the image small).
inline BadBlockMgr::BB_SCHEME_PARAMS TableGeo(u32 blocks = 1024, u32 bus = 16, u32 main_words = 1024,
                                              u32 spare_words = 32) {
  BadBlockMgr::BB_SCHEME_PARAMS p = SchemeKit::DeviceGeometry();
  p.dev_blocks = blocks;
  p.img_blocks = blocks;
  p.pages_per_block = 2;
  p.bus_width = (u8)bus;
  p.page_main_words = main_words;
  p.page_spare_words = spare_words;
  return p;
}
inline BadBlockMgr::BB_SCHEME_PARAMS Geo8(u32 blocks = 1024) { return TableGeo(blocks, 8, 2048, 64); }

// All 48 QMP settings: the given partitions, the other slots empty.
inline void SetParts(SchemeKit& kit, const std::vector<Part>& parts) {
  for (u32 j = 0; j < 16; ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    const bool used = j < parts.size();
    kit.Set(n + "Start", used ? parts[j].start : 0xFFFFFFFFu);
    kit.Set(n + "End", used ? parts[j].end : 0xFFFFFFFFu);
    kit.Set(n + "Length", used ? parts[j].length : 0xFFFFFFFFu);
  }
}

struct PageOut {
  BadBlockMgr::DATA_MODE_E mode;
  u8* p[MAX_SOCKET_NUM];
};

inline PageOut GetPage(SchemeKit& kit, u32 block, u32 page) {
  if (kit.host.image.empty()) kit.MakeImage();
  ImagePageInfo req = kit.WholeWindow();
  PageOut out{};
  kit.scheme->PageDataGet(block, page, out.mode, out.p, req);
  return out;
}

inline std::vector<u8> Bytes(const u8* p, u32 n) { return std::vector<u8>(p, p + n); }
inline const u8* ImagePage(SchemeKit& kit, u32 block, u32 page) {
  return kit.host.image.data() + ((size_t)block * kit.params.pages_per_block + page) * kit.PageBytes();
}

// The words the engine reads from a page as programmed: 16-bit units high byte
// first, one byte per word on an 8-bit bus.
inline std::vector<u16> AsWords(const std::vector<u8>& page, u32 bus) {
  std::vector<u16> w;
  if (bus == 16)
    for (size_t k = 0; k + 1 < page.size(); k += 2) w.push_back((u16)(page[k] << 8 | page[k + 1]));
  else
    for (u8 b : page) w.push_back(b);
  return w;
}

// The nine NFC code bytes of bytes 0 .. 518 of the sector at `offset`.
inline std::vector<u8> NfcCode(const std::vector<u8>& page, u32 offset) {
  u8 code[9];
  ecc::BBMgr_GMPF_NFC_IMX25_BBT::ComputeNFC_ECC_IMX25(page.data(), code, (int)offset);
  return std::vector<u8>(code, code + 9);
}

inline bool HasLine(const SchemeKit& kit, const std::string& line) {
  return std::find(kit.host.evt_log.begin(), kit.host.evt_log.end(), line) != kit.host.evt_log.end();
}
inline bool HasLinePrefix(const SchemeKit& kit, const std::string& prefix) {
  for (const std::string& l : kit.host.evt_log)
    if (l.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}
