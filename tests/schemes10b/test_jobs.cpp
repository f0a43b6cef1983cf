// Whole jobs on the simulated board: the engine made by the module's start-up
// code programs an image through a relocation or remap scheme, and each device's
// blocks are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JobRig.h"
#include "LM_Phapi.h"
#include "SimBoard.h"
#include "StdNand.h"

namespace {

typedef std::vector<u8> Bytes;
const u32 kPages = 64, kPageBytes = 2112, kBlockBytes = kPages * kPageBytes;

class Job : public JobRig {
 public:
  Job(u32 scheme, u32 blocks) {
    Set("Bad block handling type", scheme);
    MakeImage(blocks, scheme * 0x9E3779B9u);
  }
};

Bytes Hex(std::initializer_list<int> v) {
  Bytes r;
  for (int x : v) r.push_back((u8)x);
  return r;
}

}  // namespace

// "Monahans BBM": bad blocks move into the pool at the top; each device's last
// page of block 0 holds its NR table, high byte first on this 16-bit device.
TEST(MonahansJob, RelocationOnEveryDevice) {
  const u32 kBlocks = 8;
  Job job(0x6c, kBlocks);
  job.host().sf_values["MON: Number of Reserved blocks"] = 16;
  const std::vector<u32> bad[4] = {{5}, {}, {5, 1023}, {3}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  const Bytes heads[4] = {
      Hex({0x52, 0x4E, 0x00, 0x01, 0x00, 0x05, 0x03, 0xFF}),
      Hex({0x52, 0x4E, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}),
      Hex({0x52, 0x4E, 0x00, 0x02, 0x00, 0x05, 0x03, 0xFE, 0x03, 0xFF, 0xFF, 0xFF}),
      Hex({0x52, 0x4E, 0x00, 0x01, 0x00, 0x03, 0x03, 0xFF}),
  };
  const u32 moved[4][2] = {{5, 1023}, {99, 99}, {5, 1022}, {3, 1023}};
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    const Bytes table = job.DevicePage(d, 0, 63);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + (long)heads[d].size()), heads[d]);
    for (u32 i = (u32)heads[d].size(); i < 68; ++i) ASSERT_EQ(table[i], 0xFF) << i;
    const Bytes img = job.ImagePage(0, 63);
    EXPECT_TRUE(std::equal(table.begin() + 68, table.end(), img.begin() + 68));
    for (u32 l = 0; l < kBlocks; ++l) {
      const u32 phys = l == moved[d][0] ? moved[d][1] : l;
      for (u32 p = 0; p < kPages; ++p) {
        if (l == 0 && p == 63) continue;
        ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l, p)) << "logical " << l << " page " << p;
      }
    }
  }
}

// "File System style": the reserve is the top 20 blocks of this device; page 0
// of block 0 keeps the image's first eight bytes and then lists the pairs.
TEST(FileSystemJob, MapPageOnEveryDevice) {
  const u32 kBlocks = 6;
  Job job(0xb, kBlocks);
  const std::vector<u32> bad[4] = {{5, 300}, {}, {2}, {}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  const Bytes pairs[4] = {Hex({0x00, 0x05, 0x03, 0xEC, 0x01, 0x2C, 0x03, 0xED}), {}, Hex({0x00, 0x02, 0x03, 0xEC}), {}};
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    Bytes want = job.ImagePage(0, 0);
    std::fill(want.begin() + 8, want.end(), 0xFF);
    std::copy(pairs[d].begin(), pairs[d].end(), want.begin() + 8);
    EXPECT_EQ(job.DevicePage(d, 0, 0), want);
    for (u32 l = 0; l < kBlocks; ++l) {
      u32 phys = l;
      if (d == 0 && l == 5) phys = 1004;
      if (d == 2 && l == 2) phys = 1004;
      for (u32 p = 0; p < kPages; ++p) {
        if (l == 0 && p == 0) continue;
        ASSERT_EQ(job.DevicePage(d, phys, p), job.ImagePage(l, p)) << "logical " << l << " page " << p;
      }
    }
  }
}

// "Lexmark RBA style": the bad blocks come from the record a device already
// holds on page 63 of block 0, not from factory marks; the job then writes a new
// record.
TEST(LexmarkJob, BadBlocksFromTheRecordOnTheDevice) {
  const u32 kBlocks = 9;
  Job job(0xde, kBlocks);
  job.host().sf_values["Lex: Manufactory ID"] = 0x2C;
  job.host().sf_values["Lex: Device ID"] = 0xA1;
  job.host().sf_values["Lex: Number of Reserved blocks"] = 16;
  // Page 0's code slot starts with 0x00 where the engine looks for a mark.
  job.host().sf_values["Check BB Marker In DataFile"] = 0;
  job.host().sf_values["bad block detection"] = 1;
  // Device 0's record lists block 7: stream bytes 2 and 3 of the entry are the
  // low and high byte of bus word 513.
  const u16 entry[2] = {0x1111, 0x0007};
  job.board.Dut(0).ProgramRaw(0, 63, 512, entry, 2);
  // Device 1 has a factory mark on block 8 but a blank record.
  const std::vector<u32> bad[4] = {{}, {8}, {}, {}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  ASSERT_EQ(job.e->Erase(), OP_PASS);
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  // Device 0: logical 7 in block 1023; the new record names it (mode 2, no pair
  // exchange): replacement 1023, block 7.
  for (u32 p = 1; p < kPages; ++p) ASSERT_EQ(job.DevicePage(0, 1023, p), job.ImagePage(7, p)) << p;
  const Bytes rec = job.DevicePage(0, 0, 63);
  EXPECT_EQ(Bytes(rec.begin() + 1024, rec.begin() + 1028), Hex({0xFF, 0x03, 0x07, 0x00}));
  const Bytes head = job.DevicePage(0, 0, 0);
  EXPECT_EQ(Bytes(head.begin() + 68, head.begin() + 72), Hex({0x2C, 0xA1, 0x00, 0x00}));
  // Device 1: its blank record lists nothing, so block 8 holds logical 8.
  for (u32 p = 1; p < kPages; ++p) ASSERT_EQ(job.DevicePage(1, 8, p), job.ImagePage(8, p)) << p;
}
