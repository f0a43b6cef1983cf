// MTK WCT V310 (0xe8) powered up on the simulated board from an image whose
// header and region words go past the device: the job ends with the image-error
// raise before any buffer is sized from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BusWord.h"
#include "HostJob.h"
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

// Four images: the CBR image at 6 (one normal block and its backup in a room
// of three control indexes), a mapped code image at 9..10 in a room of two, a
// code image at 11 and the FS image at 12..15. Boot areas 1..2 and 4..5 (rooms
// of two); control indexes 0..29 name blocks 0..29.
class RoomJob : public V310Job {
 public:
  RoomJob() : V310Job(4, 8, 32) {
    Set("Check BB Marker In DataFile", 0);
    Put(44, 2 | (4u << 16));
    Put(64 + 12, 2);
    Put(64 + 16 + 4, 2);
    const u32 image[4][4] = {{6, 3, 0, 0}, {9, 2, 0x01, 2}, {11, 1, 0, 0}, {12, 4, 0x04, 0}};
    for (u32 i = 0; i < 4; ++i)
      for (u32 w = 0; w < 4; ++w) Put(128 + 16 * i + 4 * w, image[i][w]);
  }
};

// A page in the device's sector layout: each 512 main bytes, then their 16 spare bytes.
std::vector<u8> Sectors(const std::vector<u8>& page) {
  std::vector<u8> out;
  for (u32 c = 0; c < 4; ++c) {
    out.insert(out.end(), page.begin() + 512 * c, page.begin() + 512 * (c + 1));
    out.insert(out.end(), page.begin() + kMain + 16 * c, page.begin() + kMain + 16 * (c + 1));
  }
  return out;
}

// Where one socket puts the room job, from the maps: control indexes name
// blocks one to one.
struct RoomPlaces {
  u32 last_good, boot0[2], boot1[2], cbr[2], code[2], code2, table;
  u32 boot_page1, boot_end;  // page numbers of the boot records
  u32 cbr_start;             // CBR room: start - 1, start, start + 2 in the list page
  u32 code_first, code_end;  // image 1's record (its room of two ends it)
  u32 code2_first, code2_end;
};

void ExpectRoomJob(RoomJob& job, unsigned d, const RoomPlaces& w) {
  SCOPED_TRACE(d);
  mtkjob::Placement at;
  const u32 blocks[12][2] = {{0, w.last_good},  {1, w.boot0[0]}, {2, w.boot0[1]}, {4, w.boot1[0]},
                             {5, w.boot1[1]},    {6, w.cbr[0]},   {7, w.cbr[1]},   {9, w.code[0]},
                             {10, w.code[1]},    {11, w.code2},   {13, w.table},   {14, 20}};
  for (const auto& b : blocks) at.blocks[b[0]] = b[1];
  at.blocks[15] = 21;
  // Boot layout page, CBR, list and space pages, the code image's table page,
  // the re-mark page; the re-mark block's other pages stay erased.
  at.generated = {{1, 1}, {6, 0}, {6, 2}, {6, 3}, {9, 0}, {0, 0}};
  at.want = [&](u32 block, u32 page) {
    return block == 0 ? std::vector<u8>(JobRig::kPageBytes, 0xFF) : Sectors(job.ImagePage(block, page));
  };
  mtkjob::ExpectPlaced(job, d, at);
  // A generated page: the image page in sector layout with the fields, every
  // byte but each sector's spare bytes 8..15 (its BCH code).
  auto generated = [&](u32 block, u32 page, u32 phys, const std::vector<std::pair<u32, u32>>& fields) {
    std::vector<u8> want = Sectors(job.ImagePage(block, page)), got = job.DevicePage(d, phys, page);
    for (const auto& [offset, value] : fields) mtkjob::PutBusWord(want, offset, value);
    for (u32 c = 0; c < 4; ++c)
      for (u32 i = 520; i < 528; ++i) want[528 * c + i] = got[528 * c + i];
    EXPECT_EQ(got, want) << "image block " << block << " page " << page;
  };
  generated(1, 1, 0, {{12, w.boot_page1}, {16, w.boot_end}, {28, w.boot_page1}, {32, w.boot_end}});
  generated(6, 0, w.cbr[0], {{64, w.cbr_start}});
  generated(6, 2, w.cbr[0],
            {{20, w.cbr_start - 1}, {24, w.cbr_start}, {28, w.cbr_start + 2}, {52, w.code_first},
             {56, w.code_end}, {68, w.code2_first}, {72, w.code2_end}});
  // Space entries: first block, last used block, end of the room.
  std::vector<u8> space = job.DevicePage(d, w.cbr[0], 3);
  const u32 entries[2][3] = {{w.code_first / 64, w.code_end / 64, w.code_end / 64},
                             {w.code2_first / 64, w.code2_end / 64, w.code2_end / 64}};
  std::vector<std::pair<u32, u32>> fields;
  for (u32 e = 0; e < 2; ++e)
    for (u32 k = 0; k < 3; ++k) fields.push_back({8 + 12 * e + 4 * k, entries[e][k]});
  for (u32 k = 0; k < 4; ++k) fields.push_back({128 + 4 * k, 0xFFFFFFFFu});
  u32 sum = 0;
  for (u32 i = 0; i < 268; i += 4)
    sum += (u32)space[i + 1] | (u32)space[i] << 8 | (u32)space[i + 3] << 16 | (u32)space[i + 2] << 24;
  fields.push_back({268, sum});
  generated(6, 3, w.cbr[0], fields);
  // The code image's table: the control indexes of the two blocks after its
  // first (its second block, then image 2's block).
  generated(9, 0, w.code[0], {{0, w.code[1]}, {4, w.code2}});
}

// A bad CBR slot takes a spare slot of the CBR's room, a bad slot of a code
// image or a boot area the next slot of its room; a room with no slot left
// fails the socket at power-up with the line, and that socket is left out: no
// slot of a room is taken by another area's block. The other sockets are
// programmed. Failing: the CBR's normal and backup slots 5 and 6 bad, one spare
// slot; image 1's first slot 8 bad in its room of two; boot area 0 on blocks
// 0..2 with 1 and 2 bad (its second block would land on boot area 1's first
// slot 3; with no boot record made the CBR's room is 0..2 and runs out too, a
// second report); boot area 1's second slot 4 bad (its second block would land
// on the CBR's first slot 5).
TEST(MtkWctV310Job, ARoomThatRunsOutFailsTheSocket) {
  const RoomPlaces plain = {1023, {0, 1}, {3, 4}, {5, 6}, {8, 9}, 10, 27, 192, 320, 5, 512, 639, 640, 703};
  RoomPlaces cbr_spare = plain;  // bad 5: the CBR's normal block on the spare slot 7
  cbr_spare.cbr[0] = 7;
  RoomPlaces boot_spare = plain;  // bad 1: boot area 0's second block on its spare block 2
  boot_spare.boot0[1] = 2;
  const RoomPlaces boot_moved = {1023, {0, 1}, {4, 5}, {6, 7}, {9, 10}, 11, 27, 256, 384, 6, 576, 703, 704, 767};  // bad 3
  const RoomPlaces boot_moved2 = {1023, {0, 1}, {5, 6}, {7, 8}, {10, 11}, 12, 27, 320, 448, 7, 640, 767, 768, 831};  // bad 3, 4
  struct Case {
    std::vector<u32> bad[4];
    unsigned failing;
    const char* line;
    RoomPlaces at[4];
    size_t reports;
  } cases[] = {
      {{{}, {5, 6}, {5, 1023}, {3, 1000}}, 1, "Not enough blocks on SKT 3 \n", {plain, {}, cbr_spare, boot_moved}, 1},
      {{{}, {27, 500}, {8}, {5}}, 2, "Not enough blocks on SKT 2 \n", {plain, plain, {}, cbr_spare}, 1},
      {{{}, {1, 2}, {1}, {3}}, 1, "Not enough blocks on SKT 3 \n", {plain, {}, boot_spare, boot_moved}, 2},
      {{{3, 4}, {}, {4}, {1}}, 2, "Not enough blocks on SKT 2 \n", {boot_moved2, plain, {}, boot_spare}, 1},
  };
  cases[0].at[2].last_good = 1022;
  cases[1].at[1].table = 26;  // the top reserve entry 27 is bad: the next one down
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    RoomJob job;
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : c.bad[d]) job.board.Dut(d).SetBadBlock(b);
    mtkjob::ExpectJob(mtkjob::HostJob(job), (int)c.failing, c.line, c.reports);
    for (unsigned d = 0; d < 4; ++d) {
      if (d == c.failing) {
        mtkjob::ExpectUntouched(job, d);
      } else {
        ExpectRoomJob(job, d, c.at[d]);
      }
    }
  }
}

}  // namespace
