// MTK WCT V310 (0xe8) powered up on the simulated board from an image whose
// header and region words go past the device: the job ends with the image-error
// raise before any buffer is sized from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BusWord.h"
#include "HostRaise.h"
#include "JobRig.h"

namespace {

const u32 kMain = 2048, kBlockBytes = 64 * 2112;

// The header and tables in block 0: boot areas 1..2 and 4, the CBR image at 6,
// a mapped code image at 9..10 and one FS image at 12..15 (region header 12,
// mapping table 13, data 14 and 15 on table blocks 20..27).
class V310Job : public JobRig {
 public:
  V310Job(u32 fs_count, u32 r2, u32 r7) {
    Set("Bad block handling type", 0xe8);
    MakeImage(17, 0xe8310);
    const u32 head[12] = {kMain | (128u << 16), 0, 16, 0x500 | (3u << 16), 1, 0, 0, 0, 64, 128, 256, 2 | (3u << 16)};
    for (u32 w = 0; w < 12; ++w) Put(4 * w, head[w]);
    const u32 boot[2][4] = {{1, 2, 0, 3}, {4, 1, 0, 2}};
    const u32 image[3][4] = {{6, 3, 0, 0}, {9, 2, 0x01, 0}, {12, fs_count, 0x04, 0}};
    for (u32 i = 0; i < 2; ++i)
      for (u32 w = 0; w < 4; ++w) Put(64 + 16 * i + 4 * w, boot[i][w]);
    for (u32 i = 0; i < 3; ++i)
      for (u32 w = 0; w < 4; ++w) Put(128 + 16 * i + 4 * w, image[i][w]);
    Put(256, 30);
    for (u32 i = 0; i < 30; ++i) Put(260 + 4 * i, i);
    Put((size_t)6 * kBlockBytes + 20, 1);
    const size_t rec = (size_t)12 * kBlockBytes;
    const u32 r[12] = {1, 1, r2, 2, 0, 4, 0, r7, 0, 0, 0, 0};
    for (u32 w = 0; w < 12; ++w) Put(rec + 4 * w, r[w]);
    for (u32 i = 0; i < 8; ++i) Put(rec + 48 + 4 * i, (20 + i) << 8);
  }
  void Put(size_t at, u32 x) { mtkjob::PutBusWord(host().image, at, x); }
};

TEST(MtkWctV310Job, RegionWordsPastTheDeviceRaise) {
  {
    V310Job job(4, 8, 32);
    // The sector layout puts main-area bytes in the mark word.
    job.Set("Check BB Marker In DataFile", 0);
    job.Up();
    EXPECT_TRUE(job.host().raises.empty());
    ImagePageInfo w = job.Window();
    EXPECT_EQ(job.e->Program(w), OP_PASS);
    EXPECT_EQ(job.e->Verify(w), OP_PASS);
    // Data blocks 14 and 15 on table blocks 20 and 21 (sector 0 leads the
    // device's sector layout).
    for (unsigned d = 0; d < 4; ++d)
      for (u32 i = 0; i < 2; ++i) {
        const std::vector<u8> dev = job.DevicePage(d, 20 + i, 5), img = job.ImagePage(14 + i, 5);
        EXPECT_TRUE(std::equal(img.begin(), img.begin() + 512, dev.begin())) << d << ":" << i;
      }
  }
  struct Case {
    u32 fs_count, r2, r7;
  } cases[] = {
      {0x10000, 8, 0xF8400000u},  // mapping-table pages of just over 2^32 bytes, over a huge image count
      {0x10000, 8, 32},           // the FS image alone past the device
      {4, 1025, 32},              // more table entries than device blocks
  };
  for (const Case& c : cases) {
    V310Job job(c.fs_count, c.r2, c.r7);
    const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
    EXPECT_EQ(r.code, 553u) << c.fs_count << " " << c.r2 << " " << c.r7;
    EXPECT_EQ(r.message, "IM File Error.\n");
  }
}

// The re-mark text the host hands out and the scheme's own buffers are given
// back, on a job that runs and on jobs that stop at a header word.
TEST(MtkWctV310Job, NothingLeftAfterTheEngineGoes) {
  struct Case {
    u32 word, value, code;
  } cases[] = {
      {0, 0, 0},            // runs
      {11, 0, 553},         // no boot area, no image
      {8, 0xFFFFFFFFu, 553},  // boot table past the image
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    V310Job job(4, 8, 32);
    job.Set("Check BB Marker In DataFile", 0);
    job.host().sf_strings["MTK: Rmark pattern"] = "REMARKED BY HOST";
    if (c.code) job.Put(4 * c.word, c.value);
    const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
    EXPECT_EQ(r.code, c.code) << r.message;
    job.Down();
    EXPECT_EQ(job.host().LiveAllocations(), 0u);
  }
}

// A job on fresh devices with their own factory bad blocks ("Check BB Marker
// In DataFile" 0: the sector layout puts main bytes on the mark word) leaves
// each device's re-mark page on its last good block. A second job on the same
// devices finds those pages (under DUT2's factory-bad 1022 and 1023 as well),
// but the factory marks of the programmed blocks now hold sector data: the job
// is refused at power-up and no device is touched.
TEST(MtkWctV310Job, SecondJobOnProgrammedDevicesIsRefused) {
  V310Job job(4, 8, 32);
  job.Set("Check BB Marker In DataFile", 0);
  job.Set("bad block detection", 2);
  const std::vector<u32> bad[4] = {{}, {3}, {1022, 1023}, {5, 700}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
  for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(job.e->m_bb_mgr_p->m_bb_listed[d], (u32)bad[d].size()) << d;
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  ASSERT_TRUE(job.host().fail_reports.empty());
  const u32 last_good[4] = {1023, 1023, 1021, 1023};
  std::vector<std::vector<u16>> first;
  for (unsigned d = 0; d < 4; ++d) {
    const std::vector<u8> remark = job.DevicePage(d, last_good[d], 0);
    // "REMARKED BLOCK", bytes exchanged in each 16-bit unit; 0x1234 high byte first.
    EXPECT_EQ(std::string(remark.begin(), remark.begin() + 15), "ERAMKRDEB OLKC\xFF") << d;
    EXPECT_EQ(remark[512], 0x12);
    EXPECT_EQ(remark[513], 0x34);
    for (u32 b = 0; b < 24; ++b) first.push_back(job.board.Dut(d).PageData(b, 1));
  }
  job.Down();
  for (u32 s = 1; s <= 4; ++s) job.host().SocketStateSet(1, s);
  for (u32 b = 0; b < 1024; ++b) job.host().SetBlockSelected(0, b, true), job.host().SetBlockSelected(1, b, true);
  const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
  EXPECT_EQ(r.code, 553u);
  EXPECT_EQ(r.message, "Re-programming not supported: with \"bad block detection\" 1 or 2 the scheme reads its own "
            "bad-block word, which reads 0xFFFF on factory-bad blocks, so they would be programmed");
  size_t i = 0;
  const std::vector<u16> erased(1056, 0xFFFF);
  for (unsigned d = 0; d < 4; ++d) {
    SimNandDevice& dut = job.board.Dut(d);
    for (u32 b = 0; b < 24; ++b) EXPECT_EQ(dut.PageData(b, 1), first[i++]) << d << ":" << b;
    for (u32 b : bad[d]) {
      EXPECT_EQ(dut.ReadWord(b, 0, 1024), 0x0000) << d << ":" << b;
      for (u32 p = 1; p < 64; ++p) EXPECT_EQ(dut.PageData(b, p), erased) << d << ":" << b;
    }
    // The power-up reads the mark words of programmed pages; nothing else.
    for (const SimDamage& x : dut.Damage())
      if (x.kind != SimDamage::MARK_READS_BAD_E) ADD_FAILURE() << "DUT" << d << " damage: " << x.Describe();
  }
}

}  // namespace
