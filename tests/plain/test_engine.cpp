// The plain schemes driving the engine on the simulated board: their special mark
// tables in the engine's scan, and whole jobs with a mark-table scheme and with the
// page-check scheme.
#include <set>

#include "EngineJob.h"
#include "PlainKit.h"

using namespace plain;

namespace {
// Spare words of one page of one device, and the scan byte the block must get.
struct Marked {
  unsigned dut;
  u32 block, page;
  std::vector<u16> words;  // from spare word 0
};
}  // namespace

// A table comparing one spare word (the read-back scheme's, the Magellan one on an
// 8-bit bus): only that word counts, the engine's own position does not.
TEST(PlainMarkTables, OneComparedWord) {
  struct Case {
    const char* what;
    Device device;
    u32 id;
    Settings settings;
    std::vector<Marked> marks;
    std::vector<std::pair<u32, u8>> scan;  // block, bad sockets
  } cases[] = {
      {"whole word 3", Device::Module, 0x8c, {{"BBM RB: BB Mark Style", 1}, {"BBM RB: BB Mark Location", 3}},
       {{0, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0x1234}},
        {1, 5, 1, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE}},
        {2, 6, 0, {0x0000}},
        {3, 7, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000}}},
       {{5, 0x3}, {6, 0x0}, {7, 0x0}}},
      {"high byte of word 3", Device::Module, 0x8c, {{"BBM RB: BB Mark Style", 5}, {"BBM RB: BB Mark Location", 3}},
       {{0, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0x00FF}}, {1, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFF00}}},
       {{5, 0x1}}},
      {"byte 5 on an 8-bit bus", Device::Byte2048, 0x96, {},
       {{0, 9, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}}, {2, 9, 0, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
       {{9, 0x1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineJob job(c.device, c.id);
    for (const auto& s : c.settings) job.Set(s.first, s.second);
    for (const Marked& m : c.marks) job.Spare(m.dut, m.block, m.page, m.words);
    job.Up();
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    for (const auto& want : c.scan) {
      EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[want.first], want.second) << "block " << want.first;
      for (int s = 0; s < 4; ++s) {
        const BadBlockMgr* m = job.e->m_bb_mgr_p;
        bool listed = false;
        for (u32 i = 0; i < m->m_bb_listed[s]; ++i) listed |= m->m_bb_list[s][i].dwBlock == want.first;
        EXPECT_EQ(listed, ((want.second >> s) & 1) != 0) << "socket " << s;
      }
    }
  }
}

// A table naming several words (the special-mark skip scheme's, and the one of
// blocks 0 and 1): a block is bad where any of the words reads marked, so a
// factory mark in word 0 alone counts.
TEST(PlainMarkTables, SeveralWordsEachMark) {
  struct Case {
    const char* what;
    u32 id;
    Settings settings;
    std::vector<Marked> marks;
    std::vector<std::pair<u32, u8>> scan;
  } cases[] = {
      {"whole words 0, 2, 5", 0x3c, {{"Bad Block Marker Offset", 2}},
       {{0, 5, 0, {0x0000, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0x0000}},
        {1, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000}},
        {2, 6, 0, {0x0000}},
        {3, 6, 1, {0xFFFF, 0xFFFF, 0x00FF}},
        {0, 7, 0, {0xFFFF, 0x0000, 0xFFFF, 0x0000, 0x0000, 0xFFFF, 0x0000}}},
       {{5, 0x3}, {6, 0xC}, {7, 0x0}}},
      {"low bytes of words 0, 5, 9", 0x3c, {{"Bad Block Marker Offset", 9}, {"Bad Block Mark Masks", 1}},
       {{0, 5, 0, {0x00FF, 0, 0, 0, 0, 0x00FF, 0, 0, 0, 0x00FF}},
        {1, 5, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF00}},
        {2, 5, 0, {0xFF00}}},
       {{5, 0x6}}},
      {"low bytes of words 0, 1, 5", 0x92, {},
       {{0, 9, 0, {0xFFFF, 0xFF00}}, {1, 9, 0, {0x0000}}, {2, 9, 1, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF00}},
        {3, 9, 0, {0x00FF, 0x00FF, 0x0000, 0x0000, 0x0000, 0x00FF}}},
       {{9, 0x7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineJob job(Device::Module, c.id);
    for (const auto& s : c.settings) job.Set(s.first, s.second);
    for (const Marked& m : c.marks) job.Spare(m.dut, m.block, m.page, m.words);
    job.Up();
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    for (const auto& want : c.scan) EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[want.first], want.second);
  }
}

namespace {
// Erase, blank check, program, verify and read; the host selects the blocks the
// layouts use (and a few more) for erase and program.
void RunJob(EngineJob& job, u32 selected) {
  for (u32 kind : {0u, 1u}) {
    job.host().SetBlockDefault(kind, false);
    for (u32 b = 0; b < selected; ++b) job.host().SetBlockSelected(kind, b, true);
  }
  ASSERT_EQ(job.e->Erase(), OP_PASS);
  ASSERT_EQ(job.e->BlankCheck(), OP_PASS);
  ImagePageInfo w = job.Window();
  job.host().current_op[0] = 3;
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  job.host().current_op[0] = 5;
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  // Each socket reads the image back from its own layout.
  const std::vector<u8> image = job.host().image;
  for (unsigned d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    std::fill(job.host().image.begin(), job.host().image.end(), (u8)0);
    job.SelectReadDut(d);
    job.host().current_op[0] = 13;
    ASSERT_EQ(job.e->Read(w), OP_PASS);
    job.host().current_op[0] = 0;
    EXPECT_TRUE(job.host().image == image);
  }
  job.host().image = image;
}

// Each device holds every logical block at its physical block; nothing else was
// programmed, and the bad blocks keep their marks.
void CheckFlash(EngineJob& job, unsigned d, const std::vector<u32>& phys, const std::vector<Marked>& marks) {
  SCOPED_TRACE(d);
  std::set<u32> used;
  for (u32 l = 0; l < phys.size(); ++l) {
    used.insert(phys[l]);
    EXPECT_TRUE(job.BlockHolds(d, phys[l], l)) << "logical " << l << " physical " << phys[l];
  }
  EXPECT_EQ(job.dut(d).Stats().page_programs, (u64)phys.size() * EngineJob::kPages);
  for (const Marked& m : marks) {
    if (m.dut != d || used.count(m.block)) continue;
    for (u32 i = 0; i < m.words.size(); ++i)
      EXPECT_EQ(job.dut(d).ReadWord(m.block, m.page, job.MainWords() + i), m.words[i]) << "block " << m.block;
  }
}
}  // namespace

// An image whose mark pages leave every named word unmarked: spare word w of
// every page reads 0xFFFF.
void ClearImageWord(EngineJob& job, u32 w) {
  std::vector<u8>& img = job.host().image;
  for (size_t pg = 0; pg < img.size() / job.PageBytes(); ++pg) be16_put(&img[pg * job.PageBytes() + 2048 + 2 * w], 0xFFFF);
}

// A whole job with the special-mark skip scheme on this module's device, twice on
// the same devices: a mark in any of words 0, 2 and 5 takes a block out, a lone
// factory mark in word 0 included; the second power-up finds the same blocks.
TEST(PlainWholeJob, SpecialMarkTableOnFourSockets) {
  const std::vector<u16> marked = {0x0000, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0x0000};
  const std::vector<Marked> marks = {{0, 3, 0, marked},
                                     {1, 4, 0, {0x0000}},
                                     {2, 7, 1, marked},
                                     {2, 8, 0, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000}},
                                     {3, 1023, 0, marked}};
  const std::vector<u16> zeros(1056, 0x0000);  // block 2 of socket 3: a page of all 0x00
  const u32 kBlocks = 12;
  const std::vector<u32> phys[4] = {{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                    {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12},
                                    {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13},
                                    {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};

  EngineJob job(Device::Module, 0x3c);
  job.Set("Bad Block Marker Offset", 2);
  job.MakeImage(kBlocks, 0x3c3c3c3cu);
  ClearImageWord(job, 5);
  for (const Marked& m : marks) job.Spare(m.dut, m.block, m.page, m.words);
  job.dut(3).ProgramRaw(2, 0, 0, zeros.data(), (u32)zeros.size());
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (job.e) KVAlgorithm::AlgorithmDestruct(job.e);
    job.e = nullptr;
    job.Up();
    ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
    EXPECT_TRUE(job.host().fail_reports.empty());
    EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[4], 0x2);
    EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[8], 0x4);
    EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[2], 0x8);
    for (unsigned d = 0; d < 4; ++d) job.dut(d).ResetCounters();
    RunJob(job, 20);
    for (unsigned d = 0; d < 4; ++d) CheckFlash(job, d, phys[d], marks);
    EXPECT_TRUE(job.host().fail_reports.empty());
    EXPECT_EQ(job.host().EnabledDutMask(), 0xF);
    EXPECT_EQ(job.dut(3).PageData(2, 0), zeros);
    job.e->PowerDown();
    EXPECT_TRUE(job.host().fail_reports.empty());
  }
}

// The same table checks the image's mark pages: one carrying a mark in any of
// the three words is refused.
TEST(PlainWholeJob, SpecialMarkTableRefusesAMarkedImagePage) {
  EngineJob job(Device::Module, 0x3c);
  job.Set("Bad Block Marker Offset", 2);
  job.MakeImage(4, 0x1234u);
  ClearImageWord(job, 5);
  u8* spare = &job.host().image[((size_t)2 * EngineJob::kPages + 1) * job.PageBytes() + 2048];
  be16_put(spare + 2 * 5, 0x0000);
  job.Up();
  ASSERT_EQ(job.e->Erase(), OP_PASS);
  ImagePageInfo w = job.Window();
  job.host().current_op[0] = 3;
  const SimHost::Raise r = job.RaiseOf([&] { job.e->Program(w); });
  EXPECT_EQ(r.code, (u32)EXC_CONFIG);
  EXPECT_EQ(r.message.rfind("Datafile has invalid bad block mark: blk=2, page=1 BBmark != NULL", 0), 0u) << r.message;
}

// A whole job with the page-check scheme on an 8-bit device of 2048 + 64 bytes:
// bytes 1024 and 1025 of pages 0 and 1 reading 0x00 mark a block bad; the
// factory position in the spare area does not count.
TEST(PlainWholeJob, PageCheckOnAnEightBitDevice) {
  const std::vector<Marked> marks = {};
  EngineJob job(Device::Byte2048, 0x122, 64);
  job.Set("bad block detection", 1);
  const u32 kBlocks = 10;
  job.MakeImage(kBlocks, 0x122u);
  auto main_byte = [&](unsigned d, u32 b, u32 p, u32 col, u16 v) { job.dut(d).ProgramRaw(b, p, col, &v, 1); };
  main_byte(0, 6, 0, 1024, 0x01);  // not a mark
  main_byte(1, 2, 1, 1025, 0x00);
  main_byte(2, 3, 0, 1024, 0x00);
  main_byte(2, 4, 1, 1024, 0x00);
  main_byte(3, 5, 0, 1025, 0xF0);           // not a mark
  job.Spare(3, 8, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});  // factory position: not this scheme's
  job.Up();
  ASSERT_TRUE(job.host().raises.empty()) << job.host().raises[0].message;
  EXPECT_TRUE(job.host().fail_reports.empty());
  EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[2], 0x2);
  EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[3], 0x4);
  EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[4], 0x4);
  for (u32 b : {5u, 6u, 8u}) EXPECT_EQ(job.e->m_PrimaryBadBlockInfo_p[b], 0x0) << b;
  for (unsigned d = 0; d < 4; ++d) job.dut(d).ResetCounters();
  RunJob(job, 20);
  std::vector<u32> identity(kBlocks);
  for (u32 l = 0; l < kBlocks; ++l) identity[l] = l;
  const std::vector<u32> phys[4] = {identity, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 5, 6, 7, 8, 9, 10, 11},
                                    identity};
  for (unsigned d = 0; d < 4; ++d) CheckFlash(job, d, phys[d], marks);
  // The bad blocks were never erased: their marks are still there.
  EXPECT_EQ(job.dut(1).ReadWord(2, 1, 1025), 0x00);
  EXPECT_EQ(job.dut(2).ReadWord(4, 1, 1024), 0x00);
  EXPECT_EQ(job.host().EnabledDutMask(), 0xF);
}
