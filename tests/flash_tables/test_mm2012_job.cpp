// A whole MM2012 job with an image up to the reserve: the RAW, RSC and ARM-DSP
// windows move past bad blocks, and no physical block takes a second block or
// a bad block data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JobCheck.h"
#include "JobRig.h"

namespace {

struct Mm2012Job : JobRig {
  Mm2012Job() {
    Set("Bad block handling type", 0x11f);
    for (u32 n = 1; n <= 256; ++n) Set("MM2012 Partition " + std::to_string(n) + " Attribute", 0xFFFFFFFFu);
    Part(1, 0x20000000, 1, 100000);
    Part(2, 0x21000000, 2, 100000);
    Part(3, 0x22000000, 3, 100000);
    Part(4, 0x30000000, 10, 0);  // RAW 10..12
    Part(5, 0x40000000, 20, 4096 * 3);  // RSC window 20..44
    Part(6, 0x70000000, 7, 9);
    Part(7, 0xA0000000, 100, 2048 * 5);  // ARM-DSP window 100..179
    Part(8, 0xB0000000, 150, 2048 * 3);
    Set("MON: Number of Reserved blocks", 20);
    Set("ARMDSP Checksum 0 ", 0x1234);
    MakeImage(1004, 0x11f);
  }
  void Part(u32 n, u32 attr, u32 start, u32 size) {
    const std::string p = "MM2012 Partition " + std::to_string(n) + " ";
    Set(p + "Attribute", attr);
    Set(p + "StartBlk", start);
    Set(p + "StartPage", 0);
    Set(p + "SizeByte", size);
  }
};

bool Has(const std::vector<u32>& v, u32 b) { return std::find(v.begin(), v.end(), b) != v.end(); }

// The physical block of every image block from the windows of the layout; the
// other blocks stay in place unless a window took their block or it is bad
// (0xFFFFFFFF: not programmed on that socket).
std::vector<u32> Expected(const std::vector<u32>& bad) {
  std::vector<u32> at(1004);
  for (u32 b = 0; b < 1004; ++b) at[b] = b;
  u32 raw = 10;
  for (u32 u : bad)
    if (raw <= u && u <= raw + 2) raw = u + 1;
  for (u32 k = 0; k < 3; ++k) at[10 + k] = raw + k;
  for (u32 start : {20u, 100u}) {
    const u32 size = start == 20 ? 25 : 80;
    u32 p = start;
    for (u32 v = start; v < start + size; ++v, ++p) {
      while (Has(bad, p)) ++p;
      at[v] = p;
    }
  }
  std::vector<bool> taken(1024, false);
  for (u32 b : {10u, 11u, 12u}) taken[at[b]] = true;
  for (u32 v = 20; v < 45; ++v) taken[at[v]] = true;
  for (u32 v = 100; v < 180; ++v) taken[at[v]] = true;
  for (u32 b = 0; b < 1004; ++b) {
    const bool window = (b >= 10 && b <= 12) || (b >= 20 && b < 45) || (b >= 100 && b < 180);
    if (window) continue;
    if (taken[at[b]] || Has(bad, at[b]))
      at[b] = 0xFFFFFFFFu;
    else
      taken[at[b]] = true;
  }
  return at;
}

TEST(Mm2012Job, WindowsAndInPlaceBlocksNeverShareABlock) {
  Mm2012Job job;
  // RAW start 10 with bad 11: window 12..14 over logical 13 and 14; bad 25 in
  // the RSC window, 105 in the ARM-DSP window, 500 outside every window.
  const std::vector<u32> bad[4] = {{}, {11}, {25, 500}, {2, 105}};
  job.Up(bad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  for (int pass = 0; pass < 2; ++pass) {
    ImagePageInfo w = job.Window();
    if (pass == 0) {
      ASSERT_EQ(job.e->Program(w), OP_PASS);
    }
    ASSERT_EQ(job.e->Verify(w), OP_PASS);
    ASSERT_TRUE(job.host().raises.empty());
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      const std::vector<u32> at = Expected(bad[d]);
      std::vector<bool> used(1024, false);
      for (u32 b = 4; b < 1004; ++b) {
        if (at[b] == 0xFFFFFFFFu) continue;
        used[at[b]] = true;
        if (b != 10) ExpectImageBlock(job, d, at[b], b);  // 10: the information page only
      }
      for (u32 b = 4; b < 1024; ++b)
        if (!used[b]) ExpectUnwritten(job, d, b);
    }
    NextJob(job, 0);
    ASSERT_TRUE(job.host().fail_reports.empty());
  }
}

}  // namespace
