// Images of eight blocks, far short of the reserved area: the special blocks
// (PCB pages) of the GBBM family and the two table blocks of "WSP NAND
// Training" are written ahead of the image on every socket, and again by a
// second job after an erase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobRig.h"
#include "ShortJob.h"

namespace {

typedef std::vector<u8> Bytes;

// Bytes as this 16-bit device holds a generated page: each pair exchanged.
Bytes Swapped(const char* text) {
  Bytes b(text, text + 8);
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

void Settings(JobRig& job, u32 id) {
  Gbbm2Layout(job, id);
  job.Set("BootCode SizeBlock", 3);
  job.Set("Partition Table Format start size", 0);
  job.Set("NumOfPartEntry", 0);
  job.Set("EPIAID", 0x1234);
  job.Set("EPIASize", 0x200);
  job.Set("Bad Block Table Size", 20);
  job.Set("Bit Mask Table Size", 128);
  job.Set("LPCB location in image file", 0);
  job.MakeImage(8, 0x5407 + id);
  job.host().params[18] = std::to_string(8 * JobRig::kBlockBytes);
}

TEST(ShortImageJob, SpecialBlocksWrittenOnEverySocket) {
  const std::vector<u32> bad[4] = {{}, {5}, {1000, 1023}, {3}};
  for (u32 id : {0x21u, 0x1cu, 0x106u, 0x5fu, 0x70u, 0x4du, 0xacu, 0x94u}) {
    SCOPED_TRACE(id);
    JobRig job;
    Settings(job, id);
    job.Up(bad);
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    TwoShortJobs(job, [&](unsigned d) {
      if (id == 0x94) {
        // The two highest good blocks; page 0 bytes 12-13 the next free
        // replacement, high byte first: 1002, or 1003 after one bad block
        // below the reserve (R = 1002).
        const u32 next = d == 0 ? 1002 : 1003;
        const std::vector<u32> tables = d == 2 ? std::vector<u32>{1022, 1021} : std::vector<u32>{1023, 1022};
        for (u32 t : tables) {
          const Bytes p0 = job.DevicePage(d, t, 0);
          EXPECT_EQ(p0[12], (u8)(next >> 8)) << d << ":" << t;
          EXPECT_EQ(p0[13], (u8)next) << d << ":" << t;
        }
        return;
      }
      u32 upcb = 0, lpcb = 0;
      for (u32 b = 1000; b < 1024; ++b) {
        const Bytes p0 = job.DevicePage(d, b, 0);
        const Bytes head(p0.begin(), p0.begin() + 8);
        upcb += head == Swapped("ULOCKPCH");
        lpcb += head == Swapped("LOCKPCHD");
      }
      EXPECT_GE(upcb, 1u) << d;
      EXPECT_GE(lpcb, 1u) << d;
    });
  }
}

}  // namespace
