// Whole jobs on the simulated board: the engine made by the module's start-up
// code programs an image through a relocation or remap scheme, and each device's
// blocks are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../flash_tables/JobCheck.h"
#include "HostRaise.h"
#include "JobRig.h"
#include "../reserved_area_pcb/ShortJob.h"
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

// "Lexmark RBA style" in each data swap mode: the first job scans the factory
// marks and writes each device's record (page 63 of block 0, from byte 1024);
// the next job ("bad block detection" 1) takes the bad blocks from those records
// alone and places the image the same way.
TEST(LexmarkJob, RecordWrittenThenReadBack) {
  const u32 kBlocks = 9;
  // Entry bytes of {bad, replacement} per mode, from the mode table.
  auto entry = [](u32 mode, u32 bad, u32 repl) {
    if (mode == 2) return Hex({(int)(repl & 0xFF), (int)(repl >> 8), (int)(bad & 0xFF), (int)(bad >> 8)});
    if (mode == 1) return Hex({(int)(bad & 0xFF), (int)(bad >> 8), (int)(repl & 0xFF), (int)(repl >> 8)});
    return Hex({(int)(bad >> 8), (int)(bad & 0xFF), (int)(repl >> 8), (int)(repl & 0xFF)});
  };
  // T = 1024: the j-th listed block (ascending) gets 1024 - (j + 1).
  const std::vector<u32> bad[4] = {{5}, {}, {5, 1023}, {3, 7}};
  // Where logical blocks 3, 5 and 7 land; 1023 on device 2 is itself bad.
  const u32 place[4][3] = {{3, 1023, 7}, {3, 5, 7}, {3, 1022, 7}, {1023, 5, 1022}};
  for (u32 mode : {1u, 2u, 3u}) {
    SCOPED_TRACE(mode);
    Job job(0xde, kBlocks);
    job.Set("Lex: Manufactory ID", 0x2C);
    job.Set("Lex: Device ID", 0xA1);
    job.Set("Lex: Number of Reserved blocks", 16);
    job.Set("Lex: Data Swap Mode", mode);
    // The code slot of page 0 starts with 0x00 where the mark word lies.
    job.Set("Check BB Marker In DataFile", 0);
    job.Up(bad);
    ASSERT_TRUE(job.host().raises.empty());
    ASSERT_TRUE(job.host().fail_reports.empty());
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      ImagePageInfo w = job.Window();
      ASSERT_EQ(job.e->Erase(), OP_PASS);
      ASSERT_EQ(job.e->Program(w), OP_PASS);
      ASSERT_EQ(job.e->Verify(w), OP_PASS);
      for (unsigned d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        Bytes want;
        for (size_t j = 0; j < bad[d].size(); ++j) {
          const Bytes e = entry(mode, bad[d][j], 1023 - (u32)j);
          want.insert(want.end(), e.begin(), e.end());
        }
        want.resize(64, 0xFF);
        const Bytes rec = job.DevicePage(d, 0, 63);
        EXPECT_EQ(Bytes(rec.begin() + 1024, rec.begin() + 1088), want);
        // The rest of the page's main area is the image's.
        const Bytes img = job.ImagePage(0, 63);
        EXPECT_TRUE(std::equal(rec.begin() + 1088, rec.begin() + 2048, img.begin() + 1088));
        for (u32 i = 0; i < 3; ++i)
          for (u32 p : {1u, 63u}) ASSERT_EQ(job.DevicePage(d, place[d][i], p), job.ImagePage(3 + 2 * i, p)) << i;
      }
      job.Down();
      job.host().fail_reports.clear();
      job.Set("bad block detection", 1);
      job.Up();
      ASSERT_TRUE(job.host().raises.empty());
      ASSERT_TRUE(job.host().fail_reports.empty());
    }
  }
}

// "bad block detection" 1 from the first job on: an erased record page is no
// record, so fresh devices are read by their factory marks and get their
// records; in the next job a fresh device in one socket is read by its marks
// while the others are read from their records.
TEST(LexmarkJob, BlankRecordReadAsAFreshDevice) {
  const u32 kBlocks = 9;
  const std::vector<u32> bad[4] = {{5}, {}, {5, 1023}, {3, 7}};
  Job job(0xde, kBlocks);
  job.Set("Lex: Manufactory ID", 0x2C);
  job.Set("Lex: Device ID", 0xA1);
  job.Set("Lex: Number of Reserved blocks", 16);
  job.Set("Check BB Marker In DataFile", 0);
  job.Set("bad block detection", 1);
  job.host().params[18] = std::to_string(job.host().image.size());
  for (unsigned d = 0; d < 4; ++d)
    for (u32 b : bad[d]) job.board.Dut(d).SetBadBlock(b);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    job.host().current_op[0] = 0;
    job.Up();
    ASSERT_TRUE(job.host().raises.empty());
    ASSERT_TRUE(job.host().fail_reports.empty());
    ASSERT_NO_FATAL_FAILURE(job.ExpectBadBlocks(bad));
    ASSERT_NO_FATAL_FAILURE(job.EraseProgramVerify());
    ASSERT_TRUE(job.host().fail_reports.empty());
    for (unsigned d = 0; d < 4; ++d) {
      // Mode 2: replacement low, high, bad low, high; the j-th listed block gets 1023 - j.
      Bytes want;
      for (size_t j = 0; j < bad[d].size(); ++j) {
        const u32 repl = 1023 - (u32)j, b = bad[d][j];
        const Bytes e = Hex({(int)(repl & 0xFF), (int)(repl >> 8), (int)(b & 0xFF), (int)(b >> 8)});
        want.insert(want.end(), e.begin(), e.end());
      }
      want.resize(64, 0xFF);
      const Bytes rec = job.DevicePage(d, 0, 63);
      EXPECT_EQ(Bytes(rec.begin() + 1024, rec.begin() + 1088), want) << "device " << d;
      for (u32 b : bad[d]) {
        std::vector<u16> marked(1056, 0xFFFF);
        marked[1024] = 0x0000;
        EXPECT_EQ(job.board.Dut(d).PageData(b, 0), marked) << "device " << d << " block " << b;
        EXPECT_TRUE(job.DevicePage(d, b, 1) == Bytes(kPageBytes, 0xFF)) << "device " << d << " block " << b;
      }
      for (const SimDamage& x : job.board.Damage(d)) ADD_FAILURE() << "device " << d << ": " << x.Describe();
    }
    job.Down();
    job.host().fail_reports.clear();
    // A fresh device with the same factory bad blocks in socket 2.
    job.board.Dut(2).EraseAll();
    for (u32 b : bad[2]) job.board.Dut(2).SetBadBlock(b);
    job.board.Dut(2).ClearDamage();
  }
}

// With the data-file mark check on (the default), the header page's code slot
// (spare byte 0 = 0x00, the mark word's high byte) stops the job at block 0
// page 0, before any page is written.
TEST(LexmarkJob, MarkCheckStopsAtTheHeaderPage) {
  Job job(0xde, 4);
  job.Set("Lex: Manufactory ID", 0x2C);
  job.Set("Lex: Device ID", 0xA1);
  job.Set("Lex: Number of Reserved blocks", 16);
  job.Up();
  ASSERT_TRUE(job.host().raises.empty());
  ImagePageInfo w = job.Window();
  const SimHost::Raise r = RaiseOf(job.host(), [&] { job.e->Program(w); });
  EXPECT_EQ(r.code, 553u);
  EXPECT_NE(std::find(job.host().evt_log.begin(), job.host().evt_log.end(),
                      "Datafile has invalid bad block mark: blk=0, page=0\n"),
            job.host().evt_log.end());
  for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(job.board.Dut(d).IsBlockErased(0)) << d;
}

// "Boot Rom" counting upwards from block 1010 (R = 20, T stays 1024): the pool
// holds 14 blocks on the device. A socket with 15 bad blocks below it fails
// alone at power-up; the others get their NR tables, high byte first.
TEST(BootRomJob, UpwardPoolOffTheDeviceFailsOneSocket) {
  const u32 kBlocks = 8;
  Job job(0xe1, kBlocks);
  job.Set("RBA area: Number of blocks", 20);
  job.Set("Reserved block direction", 0);
  job.Set("RBA area: Start block", 1010);
  std::vector<u32> fourteen, fifteen;
  for (u32 b = 10; b < 24; ++b) fourteen.push_back(b);
  for (u32 b = 30; b < 45; ++b) fifteen.push_back(b);
  const std::vector<u32> bad[4] = {{5}, fourteen, fifteen, {5, 7, 1010}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_EQ(job.host().fail_reports.size(), 1u);
  EXPECT_EQ(job.host().fail_reports[0].mask, 4u);
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());
  // Upwards: the c-th good block from 1010; a listed block in the pool
  // (at or above T - R = 1004) reads 0xFFFF.
  const Bytes heads[4] = {
      Hex({0x52, 0x4E, 0x00, 0x01, 0x00, 0x05, 0x03, 0xF2}),
      {},
      {},
      Hex({0x52, 0x4E, 0x00, 0x03, 0x00, 0x05, 0x03, 0xF3, 0x00, 0x07, 0x03, 0xF4, 0x03, 0xF2, 0xFF, 0xFF}),
  };
  const u32 moved[4][2] = {{5, 1010}, {99, 99}, {99, 99}, {5, 1011}};
  for (unsigned d : {0u, 3u}) {
    SCOPED_TRACE(d);
    const Bytes table = job.DevicePage(d, 0, 63);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + (long)heads[d].size()), heads[d]);
    for (u32 i = (u32)heads[d].size(); i < 84; ++i) ASSERT_EQ(table[i], 0xFF) << i;
    EXPECT_EQ(job.DevicePage(d, moved[d][1], 9), job.ImagePage(moved[d][0], 9));
  }
  EXPECT_EQ(job.DevicePage(3, 1012, 9), job.ImagePage(7, 9));
  // Device 1: its 14 bad blocks 10..23 take 1010..1023, past the image; logical
  // blocks 0..7 stay where they are.
  for (u32 l = 0; l < kBlocks; ++l) EXPECT_EQ(job.DevicePage(1, l, 9), job.ImagePage(l, 9)) << l;
}

// "Motorola NAND" jobs: erase, then program and verify logical 0..7 and the
// table blocks 999..1003 (image blocks 8..12).
namespace {
void MotorolaWindows(JobRig& job) {
  ASSERT_EQ(job.e->Erase(), OP_PASS);
  ImagePageInfo head = job.Window(0, 8, 0), top = job.Window(8, 5, 999);
  ASSERT_EQ(job.e->Program(head), OP_PASS);
  ASSERT_EQ(job.e->Program(top), OP_PASS);
  ASSERT_EQ(job.e->Verify(head), OP_PASS);
  ASSERT_EQ(job.e->Verify(top), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());
}
}  // namespace

// "Motorola NAND" on this 16-bit device. Page 0 of each table block carries
// spare byte 1 = 0x00, the low byte of the mark word; a target that reads the
// mark by its high byte ("Special BB Mark Valid" 1, "Bad Block Mark Masks" 2:
// code 5 on spare word 0) finds those pages good, so program and the next
// power-up agree. The host pages logical 0..7 and the table blocks 999..1003.
TEST(MotorolaJob, HighByteMarksReadTheTablesBackAsGood) {
  Job job(0xae, 13);
  job.Set("Special BB Mark Valid", 1);
  job.Set("Bad Block Mark Masks", 2);
  const std::vector<u32> bad[4] = {{}, {7, 1022}, {7, 999}, {3}};
  job.Up(bad);
  ASSERT_TRUE(job.host().raises.empty());
  ASSERT_TRUE(job.host().fail_reports.empty());
  // Table blocks: the five highest good blocks, NFI first. Replacements from
  // 999 upward past listed blocks; BBM entry = replacement - 999.
  const u32 tables[4][5] = {{1023, 1022, 1021, 1020, 1019},
                            {1023, 1021, 1020, 1019, 1018},
                            {1023, 1022, 1021, 1020, 1019},
                            {1023, 1022, 1021, 1020, 1019}};
  const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
  struct Moved {
    u32 block, repl;
  } moved[4] = {{99, 0}, {7, 999}, {7, 1000}, {3, 999}};
  // BBT bytes: word b / 8 high byte first, bits 2 (b mod 8); 0x3F clears the top pair.
  const std::vector<std::pair<u32, u8>> bbt[4] = {
      {}, {{0, 0x3F}, {254, 0xCF}}, {{0, 0x3F}, {248, 0x3F}}, {{1, 0x3F}}};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_NO_FATAL_FAILURE(MotorolaWindows(job));
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      for (u32 i = 0; i < 5; ++i) {
        const Bytes p0 = job.DevicePage(d, tables[d][i], 0);
        EXPECT_EQ(p0[2048], 0xFF);
        EXPECT_EQ(p0[2049], 0x00);
        EXPECT_EQ(Bytes(p0.end() - 4, p0.end()), Bytes(markers[i], markers[i] + 4)) << i;
      }
      Bytes want_bbt(2048, 0xFF);
      for (const auto& e : bbt[d]) want_bbt[e.first] = e.second;
      const Bytes t = job.DevicePage(d, tables[d][1], 0);
      EXPECT_EQ(Bytes(t.begin(), t.begin() + 2048), want_bbt);
      Bytes want_bbm(2048, 0xFF);
      if (moved[d].block < 99) {
        want_bbm[2 * moved[d].block] = 0x00;
        want_bbm[2 * moved[d].block + 1] = (u8)(moved[d].repl - 999);
        EXPECT_EQ(job.DevicePage(d, moved[d].repl, 5), job.ImagePage(moved[d].block, 5));
      }
      const Bytes m = job.DevicePage(d, tables[d][3], 0);
      EXPECT_EQ(Bytes(m.begin(), m.begin() + 2048), want_bbm);
    }
    job.Down();
    job.host().fail_reports.clear();
    job.Up();
    ASSERT_TRUE(job.host().raises.empty());
    ASSERT_TRUE(job.host().fail_reports.empty());
  }
}

// "Motorola NAND" with a further mark word ("Special BB Mark Valid" 1, "Bad
// Block Marker Offset" 7, "Bad Block Mark Masks" 2: the high bytes of spare words
// 0 and 7): a fresh device marked in spare word 0 alone, or with a block of all
// 0x00, has those blocks listed and replaced; the next job on the programmed
// devices finds the same blocks and no more.
TEST(MotorolaJob, FactoryMarkInWordZeroOnlyAndZeroBlocks) {
  Job job(0xae, 13);
  job.Set("Special BB Mark Valid", 1);
  job.Set("Bad Block Marker Offset", 7);
  job.Set("Bad Block Mark Masks", 2);
  UnmarkImageSpare(job);
  PlantWordZeroMarks(job);
  const std::vector<u32>(&bad)[4] = kWordZeroBad;
  // Listed blocks take the good blocks from 999 upward, in list order.
  const u32 replaced[4][2] = {{3, 999}, {14, 999}, {99, 99}, {1, 999}};
  job.Up();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_TRUE(job.host().raises.empty());
    ASSERT_TRUE(job.host().fail_reports.empty());
    ASSERT_NO_FATAL_FAILURE(MotorolaWindows(job));
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      std::vector<u32> listed;
      for (u32 i = 0; i < job.e->m_bb_mgr_p->m_bb_listed[d]; ++i) listed.push_back(job.e->m_bb_mgr_p->m_bb_list[d][i].dwBlock);
      EXPECT_EQ(listed, bad[d]);
      for (u32 l = 0; l < 8; ++l) ExpectImageBlock(job, d, l == replaced[d][0] ? replaced[d][1] : l, l);
    }
    ExpectWordZeroMarks(job);
    job.Down();
    job.host().fail_reports.clear();
    job.Up();
  }
}

// "RBALGE14" on this 16-bit device: the 528-byte chunks of block 0 put chunk
// 3's data bytes 464-465 (0x00) on spare word 0, the factory-mark word, of every
// page of the block. The data-file check refuses the table page before anything
// is written.
TEST(RbaLge14Job, BlockZeroPagesFailTheMarkCheck) {
  Job job(0x115, 4);
  job.Up();
  ASSERT_TRUE(job.host().raises.empty());
  ImagePageInfo w = job.Window();
  const SimHost::Raise r = RaiseOf(job.host(), [&] { job.e->Program(w); });
  EXPECT_EQ(r.code, 553u);
  const std::vector<std::string>& log = job.host().evt_log;
  EXPECT_NE(std::find(log.begin(), log.end(), "Datafile has invalid bad block mark: blk=0, page=0\n"), log.end());
  for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(job.board.Dut(d).IsBlockErased(0)) << d;
}

// "Samsung Windows CE style" with 20 reserve blocks: logical block 1003 is the
// table block, so the image may reach the first page of image block 1003:
// (1003 x 64 + 1) pages of 2112 bytes. One byte more is refused at power-up;
// a short image runs, each page carrying the image page after it, and the
// table block (the highest good block) takes image page 0 and the table: the
// count in word 0, then 0xFFFF per block not listed, the replacement per
// listed block (low byte first), taken downward below the table block.
TEST(SamsungWinCeJob, ImageLimitAndTheTableBlockOfAShortImage) {
  const u32 max = (1003 * 64 + 1) * kPageBytes;
  {
    Job job(0x10, 4);
    job.host().params[18] = std::to_string(max + 1);
    const SimHost::Raise r = RaiseOf(job.host(), [&] { job.Up(); });
    EXPECT_EQ(r.code, 41u);
    EXPECT_EQ(r.message, "User data image size exceeds maximum available size (" + std::to_string(max + 1) +
                             " bytes provided, " + std::to_string(max) + " bytes max)");
  }
  const std::vector<u32> bad[4] = {{}, {1023}, {2}, {}};
  for (u32 size : {max, 4 * kBlockBytes}) {
    Job job(0x10, 4);
    job.host().params[18] = std::to_string(size);
    job.Up(bad);
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    // Two jobs on the same devices; the window ends where the image's pages do.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      ImagePageInfo w = job.Window(0, 3, 0);
      ASSERT_EQ(job.e->Erase(), OP_PASS);
      ASSERT_EQ(job.e->Program(w), OP_PASS);
      ASSERT_EQ(job.e->Verify(w), OP_PASS);
      EXPECT_TRUE(job.host().fail_reports.empty());
      for (unsigned d = 0; d < 4; ++d) {
        // Logical block 2 is listed on device 2 and goes to 1022.
        EXPECT_EQ(job.DevicePage(d, 0, 0), job.ImagePage(0, 1));
        EXPECT_EQ(job.DevicePage(d, d == 2 ? 1022 : 2, 63), job.ImagePage(3, 0));
        const u32 table = d == 1 ? 1022 : 1023;
        EXPECT_EQ(job.DevicePage(d, table, 0), job.ImagePage(0, 0)) << d;
        const Bytes t = job.DevicePage(d, table, 1);
        // Device 1: 1023 passed at the top, then listed itself (entry 1021).
        const int count = d == 1 ? 2 : (int)bad[d].size();
        EXPECT_EQ(Bytes(t.begin(), t.begin() + 2), Hex({count, 0})) << d;
        // Entry of block j at word j + 1 while it lies in the page's main area.
        for (u32 j : {1u, 2u, 3u}) {
          const Bytes want = d == 2 && j == 2 ? Hex({1022 & 0xFF, 1022 >> 8}) : Hex({0xFF, 0xFF});
          EXPECT_EQ(Bytes(t.begin() + 2 * (j + 1), t.begin() + 2 * (j + 2)), want) << d << ":" << j;
        }
      }
      job.Down();
      job.Up();
      ASSERT_TRUE(job.host().fail_reports.empty());
    }
  }
}

// An image of eight blocks, far short of the table blocks: the engine writes
// them ahead of the image on every socket, and again on a second job after an
// erase. HYUNDAI: copies on 1022 and 1023, count 16-bit little-endian after
// 81 7E; BCM: copies on 960 and 991 (2048-byte pages, R = 32), signature
// 81 92 A5 A7; Motorola: its five table blocks, marker in the last four bytes.
TEST(ShortImageJob, TableBlocksWrittenOnEverySocket) {
  struct Case {
    u32 id;
    std::vector<u32> blocks;
    Bytes head;  // first main bytes of page 0 on a socket without bad blocks
  } cases[] = {
      {0xda, {1022, 1023}, Hex({0x81, 0x7E, 0x00, 0x00})},
      {0xc1, {960, 991}, Hex({0x81, 0x92, 0xA5, 0xA7, 0, 0, 0, 0})},
      {0xae, {1023, 1022, 1021, 1020, 1019}, {}},
  };
  const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Job job(c.id, 8);
    job.host().params[18] = std::to_string(8 * kBlockBytes);
    if (c.id == 0xae) {
      // The table pages' spare byte 1 = 0x00 is the mark word's low byte.
      job.Set("Special BB Mark Valid", 1);
      job.Set("Bad Block Mark Masks", 2);
    }
    const std::vector<u32> bad[4] = {{}, {5}, {}, {3}};
    job.Up(bad);
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    TwoShortJobs(job, [&](unsigned d) {
      for (size_t i = 0; i < c.blocks.size(); ++i) {
        const Bytes p0 = job.DevicePage(d, c.blocks[i], 0);
        if (c.id == 0xae) {
          EXPECT_EQ(p0[2049], 0x00) << d << ":" << i;
          EXPECT_EQ(Bytes(p0.end() - 4, p0.end()), Bytes(markers[i], markers[i] + 4)) << d << ":" << i;
        } else if (d == 0 || d == 2) {
          EXPECT_EQ(Bytes(p0.begin(), p0.begin() + (long)c.head.size()), c.head) << d << ":" << i;
        } else {
          EXPECT_EQ(Bytes(p0.begin(), p0.begin() + 2), Bytes(c.head.begin(), c.head.begin() + 2)) << d << ":" << i;
        }
      }
    });
  }
}
