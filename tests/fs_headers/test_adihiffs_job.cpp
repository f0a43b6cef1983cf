// "ADI With HiFFS System" (0xa3) as a whole job on the simulated board.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "BBMgr_ADI_HiFFS.h"
#include "Job11.h"
#include "XsrCode.h"

namespace {

using job11::Bytes;
using job11::Job;

// Worked by hand: one set bit in byte 0 (odd parity). In natural order every
// LP(2k), CP0, CP2 and CP4 is 1: AA AA AA. With the groups reversed the bit
// stands in byte 3, so LP01 and LP03 take the place of LP00 and LP02: AA AA 96.
// The scheme's code is the natural one (its group reversal and 32-bit fold cancel).
TEST(XsrCode, OddSectorKeepsTheByteOrder) {
  Bytes d(512, 0);
  d[0] = 0x01;
  EXPECT_EQ(xsrcode::Code(d.data(), false), (std::array<u8, 3>{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(xsrcode::Code(d.data(), true), (std::array<u8, 3>{0xAA, 0xAA, 0x96}));
  u8 out[3];
  BBMgr_ADI_HiFFS::MakeECC(d.data(), out);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xAA, 0xAA, 0xAA}));
}

// The map-table sector of one copy (22 reserved blocks from 1002).
Bytes Sector(u32 seq, const std::map<u32, u32>& set) {
  Bytes s(512, 0xFF);
  const u8 sig[4] = {0x0E, 0xC7, 0xB3, 0x5D};
  std::copy(sig, sig + 4, s.begin());
  le32_put(&s[4], seq);
  le32_put(&s[8], 0);
  for (u32 k = 0; k < 22; ++k) le32_put(&s[12 + 4 * k], set.count(k) ? set.at(k) : 0x00FFFFFFu);
  for (u32 i = 492; i < 508; ++i) s[i] = 0;
  u32 sum = 0;
  for (u32 i = 0; i < 508; i += 4) sum += le32_get(&s[i]);
  le32_put(&s[508], sum);
  return s;
}

// Boot area with skipping, replacements from the top, two map-table copies whose
// spare carries the XSR code of the sector in natural byte order.
TEST(ADIHiFFSJob, MapTablesAndCodes) {
  Job job(0xa3, 12);
  job.Set("BB: max allowed", 20);
  job.Set("HiFFS Version", 2);
  job.Set("BootCode SizeBlock", 4);
  const std::vector<u32> bad[4] = {{}, {100}, {3, 100, 1023}, {1002}};
  job.Up(bad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  // The map-table copies 1002/1003 lie past the image: programmed ahead of the window.
  ImagePageInfo head = job.Window(0, 10, 0);
  ASSERT_EQ(job.e->Program(head), OP_PASS);
  ASSERT_EQ(job.e->Verify(head), OP_PASS);

  const u32 kMapE = 0x00FFFFFCu, kBadE = 0x00FFFFF9u;
  struct Want {
    u32 map0, boot3;
    std::map<u32, u32> entries;
  } want[4] = {
      {1002, 3, {{0, kMapE}, {1, kMapE}}},
      {1002, 3, {{0, kMapE}, {1, kMapE}, {21, 100}}},
      {1002, 4, {{0, kMapE}, {1, kMapE}, {21, kBadE}, {20, 100}}},
      {1003, 3, {{0, kBadE}, {1, kMapE}, {2, kMapE}, {21, 1002}}},
  };
  u32 odd = 0;
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(job.DevicePage(d, want[d].boot3, 5), job.ImagePage(3, 5));
    for (u32 c = 0; c < 2; ++c) {
      const Bytes page = job11::Natural(job.DevicePage(d, want[d].map0 + c, 0));
      const Bytes sector = Sector(c, want[d].entries);
      ASSERT_EQ(Bytes(page.begin(), page.begin() + 512), sector) << "copy " << c;
      EXPECT_EQ(Bytes(page.begin() + 512, page.begin() + 2048), Bytes(1536, 0xFF));
      const std::array<u8, 3> code = xsrcode::Code(sector.data(), false);
      EXPECT_EQ(Bytes(page.begin() + 2048, page.begin() + 2056), Bytes(8, 0xFF));
      EXPECT_EQ(Bytes(page.begin() + 2056, page.begin() + 2059), Bytes(code.begin(), code.end())) << "copy " << c;
      odd += xsrcode::OddParity(sector.data());
      EXPECT_EQ(job.DevicePage(d, want[d].map0 + c, 1), Bytes(JobRig::kPageBytes, 0xFF));
    }
  }
  EXPECT_GT(odd, 0u);  // the word order shows only in sectors of odd parity
}

}  // namespace
