// The ex-header FMD5 job of the MTK WCT scheme tests (0xb2 and its V306 form):
// header blocks 0..1 with the map table in block 1, boot 2..3, partition 1 at
// 4..5 (the ex-header blocks), list block 6, partition 3 at 7..8, partition 4
// at 9..10, and one FS region at image blocks 12..16 (record, mapping-table
// block 13, data 14..16).
#pragma once
#include <string>
#include <vector>

#include "MtkKit.h"

namespace mtktest {

struct WctFmd5Job {
  SchemeKit kit{Geometry(20)};
  explicit WctFmd5Job(u32 attr3 = 0, u32 attr4 = 1, u32 ex_addr = 448) {
    kit.Set("FMD Version", 0x500);
    kit.Set("Feature set", 1);
    kit.Set("Map Table Offset", 4 * kMain);
    kit.Set("Ex-Header Block", 4 | (5u << 16));
    kit.Set("Ex-Header Addr", ex_addr);
    kit.Set("Max Partitions", 6);
    const u32 parts[6][3] = {{2, 2, 0}, {4, 2, 0}, {6, 1, 0}, {7, 2, attr3}, {9, 2, attr4}, {12, 5, 4}};
    for (u32 i = 0; i < 6; ++i) {
      const std::string pre = "MTK Partition " + std::to_string(i) + " ";
      kit.Set(pre + "Start", parts[i][0]);
      kit.Set(pre + "Size", parts[i][1]);
      kit.Set(pre + "Attribute", parts[i][2]);
      kit.Set(pre + "Max Blks", 0);
    }
    kit.MakeImage();
    // Map table: entries 0, 1, then 10, 11, ...
    for (u32 j = 0; j < 40; ++j) Put(kBlockBytes + 4 + 4 * j, j < 2 ? j : j + 8);
    // Region record and table.
    const size_t rec = (size_t)12 * kBlockBytes;
    const u32 words[12] = {1, 2, 8, 3, 0, 5, 0, 64, 0, 0, 0, 0};
    for (u32 w = 0; w < 12; ++w) Put(rec + 4 * w, words[w]);
    const u32 table[8] = {100 << 8, 101 << 8 | 1, 102 << 8, 103 << 8 | 1,
                          104 << 8, 105 << 8 | 1, 106 << 8, 107 << 8};
    for (u32 i = 0; i < 8; ++i) Put(rec + 48 + 4 * i, table[i]);
  }
  // A little-endian word of the image (8-bit bus).
  void Put(size_t at, u32 x) {
    for (int b = 0; b < 4; ++b) kit.host.image[at + b] = (u8)(x >> (8 * b));
  }
};

}  // namespace mtktest
