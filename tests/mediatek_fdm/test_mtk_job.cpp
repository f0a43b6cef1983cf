// Whole jobs of the MTK file-transfer schemes (0x63, and 0x9d in both spare
// layouts) on the simulated board: the engine from the module's start-up code,
// factory bad blocks on four devices, program and verify, the bytes each device
// holds afterwards, and the next power-up on the same devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hamming.h"
#include "HostException.h"
#include "HostRaise.h"
#include "JobRig.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes, kMain = 2048;
// Boot 0..2, list 3, mapped code 4 (+1), file system from 8: four data blocks,
// pattern block 12, logical table 13.
const u32 kImageBlocks = 14;

class MtkJob : public JobRig {
 public:
  // 0x9d by default; 0x63 names the flag "MFlag" and has no "Max blocks".
  explicit MtkJob(u32 scheme = 0x9d, u32 version = 2, const std::vector<u32>& table = {0, 1, 2, 3},
                  u32 image_blocks = kImageBlocks, u32 part3_size = 1) {
    Set("Bad block handling type", scheme);
    Set("Version", version);
    Set("Feature set", 1);
    const u32 parts[4][4] = {{0, 3, 1, 0}, {3, 1, 1, 0}, {4, part3_size, 1, 1}, {8, 256, 0, 4}};
    for (u32 n = 0; n < 16; ++n) {
      const std::string pre = "MTK Partition " + std::to_string(n + 1) + " ";
      Set(pre + "Start", n < 4 ? parts[n][0] : 0xFFFFFFFFu);
      Set(pre + "Size", n < 4 ? parts[n][1] : 0);
      Set(pre + "CodeFlag", n < 4 ? parts[n][2] : 1);
      if (scheme == 0x63) {
        Set(pre + "MFlag", n < 4 ? parts[n][3] : 0);
      } else {
        Set(pre + "MRFlag", n < 4 && n < 3 ? parts[n][3] : 0);
        Set(pre + "Max blocks", n == 3 ? parts[n][3] : 0);
      }
    }
    MakeImage(image_blocks, 0x63636363u + scheme + version);
    PutTable(13, table);
  }
  // Big-endian logical table entries at image block `block`.
  void PutTable(u32 block, const std::vector<u32>& table) {
    std::vector<u8>& img = host().image;
    for (u32 i = 0; i < table.size() && (size_t)(block + 1) * kBlockBytes <= img.size(); ++i)
      be32_put(&img[(size_t)block * kBlockBytes + 4 * i], table[i]);
  }
  void Plant(const std::vector<u32> (&bad)[4]) {
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) board.Dut(d).SetBadBlock(b);
  }
  // The next power-up on the same devices, then erase, program and verify.
  void Again() {
    Down();
    host().fail_reports.clear();
    host().evt_log.clear();
    Up();
    ASSERT_TRUE(host().fail_reports.empty());
    ASSERT_TRUE(host().raises.empty());
    ASSERT_EQ(e->Erase(), OP_PASS);
    ImagePageInfo w = Window();
    ASSERT_EQ(e->Program(w), OP_PASS);
    ASSERT_EQ(e->Verify(w), OP_PASS);
  }
};

// The Version 2 spare of a 2048-byte main area: slot i at spare 16i, the ECC2
// codes of main bytes 512i..+255 and +256..+511 at slot 8-13, on a file-system
// page (two sectors) the code of slot 0-7 at 14-15; a code page has four.
std::vector<u8> Ver2Spare(std::vector<u8> p, bool fs) {
  for (u32 i = 0; i < (fs ? 2u : 4u); ++i) {
    const u32 slot = kMain + 16 * i;
    for (u32 h = 0; h < 2; ++h) {
      u8 e[3] = {0xFF, 0xFF, 0xFF};
      ecc::BBMgr_MTK_FDM45::make_ecc_256_ECC2(e, p.data() + 512 * i + 256 * h);
      std::copy_n(e, 3, p.begin() + slot + 8 + 3 * h);
    }
    if (fs) {
      u8 e[2] = {0xFF, 0xFF};
      ecc::BBMgr_MTK_FDM45::make_ecc_8_ECC2(e, p.data() + slot);
      std::copy_n(e, 2, p.begin() + slot + 14);
    }
  }
  return p;
}

// The MTK spare of a 2048-byte main area. Code page: the 4-byte codes of the
// four sectors at spare 44-59, then the sum of the little-endian spare words
// 0-30 in word 31. File-system page: sectors 0 and 1 at 8-11 and 24-27, the
// value little-endian at 4-7.
std::vector<u8> MtkSpare(std::vector<u8> p, bool fs, u32 value) {
  for (u32 i = 0; i < (fs ? 2u : 4u); ++i) {
    u8 e[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ecc::BBMgr_MTK::GetECCVal(p.data() + 512 * i, e);
    std::copy_n(e, 4, p.begin() + kMain + (fs ? 8 + 16 * i : 44 + 4 * i));
  }
  if (fs) {
    le32_put(&p[kMain + 4], value);
    return p;
  }
  u32 sum = 0;
  for (u32 j = 0; j < 31; ++j) sum += p[kMain + 2 * j] | (p[kMain + 2 * j + 1] << 8);
  p[kMain + 62] = (u8)sum;
  p[kMain + 63] = (u8)(sum >> 8);
  return p;
}

typedef std::vector<u8> (*SpareOf)(std::vector<u8>, bool fs, u32 value);
std::vector<u8> Ver2Of(std::vector<u8> p, bool fs, u32) { return Ver2Spare(p, fs); }

// Factory bad blocks: outside the file system; in the code area and a region;
// on the region's first block (the pattern block moves); two in code and region.
const std::vector<u32> kBad[4] = {{300}, {2, 9}, {8}, {1, 10}};

// The layout of kBad worked out by hand: code blocks 0-5 by skipping from 0, the
// region's pattern block and its four data blocks (table 0..3), and the region's
// bad-block count.
struct Expect {
  u32 code[6], pattern, data[4], region_bad;
} const kWant[4] = {
    {{0, 1, 2, 3, 4, 5}, 8, {9, 10, 11, 12}, 0},
    {{0, 1, 3, 4, 5, 6}, 8, {10, 11, 12, 13}, 1},
    {{0, 1, 2, 3, 4, 5}, 9, {10, 11, 12, 13}, 1},
    {{0, 2, 3, 4, 5, 6}, 8, {9, 11, 12, 13}, 1},
};

// Every device against kWant: plain pages, boot page, partition list page, the
// mapping table of partition 3, the pattern page, and the blocks left erased.
void CheckDevices(MtkJob& job, SpareOf spare, bool count32) {
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const Expect& x = kWant[d];
    for (u32 l = 1; l < 5; ++l)
      for (u32 p : {1u, 62u}) ASSERT_EQ(job.DevicePage(d, x.code[l], p), job.ImagePage(l, p)) << l;
    for (u32 i = 0; i < 4; ++i)
      for (u32 p : {0u, 1u, 63u}) ASSERT_EQ(job.DevicePage(d, x.data[i], p), job.ImagePage(8 + i, p)) << i;

    std::vector<u8> boot = job.ImagePage(0, 0);
    for (u32 g = 0; g < 8; ++g)
      for (u32 k = 1; k <= 6; ++k) {
        boot[64 * g + 50 + 2 * (k - 1)] = k < 3 ? (u8)x.code[k] : 0;
        boot[64 * g + 51 + 2 * (k - 1)] = 0;
      }
    EXPECT_EQ(job.DevicePage(d, 0, 0), spare(boot, false, 0));

    std::vector<u8> list = job.ImagePage(3, 63);
    for (u32 k = 1; k <= 10; ++k) le32_put(&list[16 * (k - 1) + 8], k == 1 ? x.code[3] : k == 2 ? x.code[4] : 0);
    std::copy_n("ENFB", 4, list.begin() + 16 + 12);
    list[160] = 2;
    list[161] = 0;
    if (count32) list[162] = list[163] = 0;
    EXPECT_EQ(job.DevicePage(d, x.code[3], 63), spare(list, false, 0));

    std::vector<u8> table = job.ImagePage(4, 0);
    le32_put(&table[0], x.code[5]);
    EXPECT_EQ(job.DevicePage(d, x.code[4], 0), spare(table, false, 0));
    EXPECT_EQ(job.DevicePage(d, x.code[4], 1), job.ImagePage(4, 1));

    std::vector<u8> pat = job.ImagePage(12, 0);
    const u32 v = 12 + x.region_bad;
    for (u32 at : {64u, 320u}) le32_put(&pat[at], v);
    EXPECT_EQ(job.DevicePage(d, x.pattern, 0), spare(pat, true, v));
    EXPECT_EQ(job.DevicePage(d, x.pattern, 1), job.ImagePage(12, 1));

    // Gap before the file system, the table block's place and the device's end.
    for (u32 b = x.code[4] + 1; b < 8; ++b) EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << b;
    for (u32 b : {14u, 15u, 1023u}) EXPECT_TRUE(job.board.Dut(d).IsBlockErased(b)) << b;
  }
}

void RunTwice(MtkJob& job, SpareOf spare, bool count32) {
  job.Up(kBad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());
  CheckDevices(job, spare, count32);
  // The generated pages leave the mark word good: the next power-up finds only
  // the factory bad blocks and lays the devices out the same way.
  job.Again();
  CheckDevices(job, spare, count32);
}

}  // namespace

// 0x63 with the data-file mark check on (the default).
TEST(MtkFileTransJob, LargeLayoutKeepsTheMarkWordAndReadsBack) {
  MtkJob job(0x63, 0);
  RunTwice(job, MtkSpare, false);
}

TEST(MtkFdm45Job, VersionOneLargeLayoutReadsBack) {
  MtkJob job(0x9d, 1);
  RunTwice(job, MtkSpare, true);
}

TEST(MtkFdm45Job, VersionTwoLargeLayoutReadsBack) {
  MtkJob job(0x9d, 2);
  RunTwice(job, Ver2Of, true);
}

// A table value past a socket's capacity (243 with one bad block in the region)
// fails that socket at power-up; nothing goes to the device's last block.
TEST(MtkFileTransJob, TableValuePastTheCapacityFailsTheSocket) {
  for (u32 scheme : {0x63u, 0x9du}) {
    SCOPED_TRACE(scheme);
    MtkJob job(scheme, 1, {0, 1, 2, 243});
    job.Up(kBad);
    ASSERT_TRUE(job.host().raises.empty());
    u32 failed = 0;
    for (const SimHost::FailReport& r : job.host().fail_reports) failed |= r.mask;
    EXPECT_EQ(failed, 0xEu);  // sockets 1, 2, 3
    ImagePageInfo w = job.Window();
    ASSERT_EQ(job.e->Program(w), OP_PASS);
    ASSERT_EQ(job.e->Verify(w), OP_PASS);
    // Device 0: value 243 takes the region's fourth data block.
    EXPECT_EQ(job.DevicePage(0, 12, 5), job.ImagePage(11, 5));
    for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(job.board.Dut(d).IsBlockErased(1023)) << d;
  }
}

// A table the image does not hold, or one that overfills a region, is an image error.
TEST(MtkFileTransJob, TableErrorsRaise552) {
  for (u32 scheme : {0x63u, 0x9du}) {
    SCOPED_TRACE(scheme);
    {
      MtkJob job(scheme, 1, {}, 13);
      EXPECT_EQ(RaiseOf(job.host(), [&] { job.Up(); }).code, 552u);
    }
    {
      // Two regions (data 8-9, pattern blocks 10-11, table 12); 243 bad blocks
      // in region 0 leave room for one data block, the value 0 twice needs two.
      MtkJob job(scheme, 1, {}, 13);
      job.Set("MTK Partition 4 Size", 512);
      job.Set("MTK Partition 4 " + std::string(scheme == 0x63 ? "MFlag" : "Max blocks"), 2);
      job.PutTable(12, {0, 0});
      for (u32 b = 9; b < 9 + 243; ++b) job.board.Dut(2).SetBadBlock(b);
      job.Set("BB: max allowed", 300);
      EXPECT_EQ(RaiseOf(job.host(), [&] { job.Up(); }).code, 552u);
    }
  }
}

// A falling table across two regions keeps each region's own count: no two data
// blocks share a physical block.
TEST(MtkFileTransJob, FallingTableKeepsACountPerRegion) {
  MtkJob job(0x63, 1, {}, 15);
  job.Set("MTK Partition 4 Size", 512);
  // Pattern blocks at 12 and 13, the table at 14.
  job.PutTable(14, {0, 244, 1, 245});
  job.Up();
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  // Region 0 from 8, region 1 from 264: data at 9, 265, 10, 266.
  const u32 phys[4] = {9, 265, 10, 266};
  for (unsigned d = 0; d < 4; ++d)
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(job.DevicePage(d, phys[i], 3), job.ImagePage(8 + i, 3)) << d << ":" << i;
}

// Code partitions up to the file-system start: a socket whose code blocks skip
// onto it fails at the scan, before anything is written.
TEST(MtkFileTransJob, CodeSkippedOntoTheFileSystemFailsTheSocket) {
  for (u32 scheme : {0x63u, 0x9du}) {
    SCOPED_TRACE(scheme);
    MtkJob job(scheme, 1, {0, 1, 2, 3}, kImageBlocks, 4);  // partition 3: blocks 4-7
    const std::vector<u32> bad[4] = {{}, {2}, {300}, {}};
    job.Up(bad);
    ASSERT_TRUE(job.host().raises.empty());
    ASSERT_EQ(job.host().fail_reports.size(), 1u);
    EXPECT_EQ(job.host().fail_reports[0].mask, 2u);
    ImagePageInfo w = job.Window();
    ASSERT_EQ(job.e->Program(w), OP_PASS);
    ASSERT_EQ(job.e->Verify(w), OP_PASS);
    EXPECT_TRUE(job.board.Dut(1).IsBlockErased(8));
    EXPECT_EQ(job.DevicePage(0, 7, 3), job.ImagePage(7, 3));
  }
}

// A file-system size past the device is refused at Initialize.
TEST(MtkFileTransJob, FileSystemPastTheDeviceRaises553) {
  for (u32 scheme : {0x63u, 0x9du})
    for (u32 size : {0xFFFFFF00u, 1024u}) {
      MtkJob job(scheme, 1);
      job.Set("MTK Partition 4 Size", size);
      const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
      EXPECT_EQ(r.code, 553u) << scheme << " " << size;
      EXPECT_EQ(r.message, "Partition Size exceeds device size.");
    }
}
