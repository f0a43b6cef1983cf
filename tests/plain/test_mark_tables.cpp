// Schemes whose mark table names several spare words, on this device whose
// factory mark is spare word 0 of page 0: a block marked there alone, or a block
// of all 0x00, is bad on a fresh device, and a device programmed by a first job
// keeps every good block at the next power-up.
#include "PlainJob.h"

using namespace plainjob;

namespace {

struct TableScheme {
  const char* name;
  u32 id;
  const char* partitions;  // prefix of the partition settings; null: none
};

const TableScheme kSchemes[] = {
    {"Skip_BBMark", 0x3c, nullptr},  {"EMP_SDKR2A", 0x92, nullptr},    {"NFC_GMPF_LinBBT", 0xa0, "QMP"},
    {"NFC_MPF", 0x81, "QMP"},        {"Marvell", 0x69, "QMP"},         {"InfinionMPF", 0x88, "IMP"},
};

void PrintTo(const TableScheme& s, std::ostream* os) { *os << s.name; }

class MarkTableJob : public ::testing::TestWithParam<TableScheme> {};
INSTANTIATE_TEST_SUITE_P(Schemes, MarkTableJob, ::testing::ValuesIn(kSchemes),
                         [](const ::testing::TestParamInfo<TableScheme>& i) { return std::string(i.param.name); });

}  // namespace

TEST_P(MarkTableJob, FactoryMarkInWordZeroAndZeroBlocksOnTwoJobs) {
  const TableScheme& sc = GetParam();
  const u32 kBlocks = 24;
  PlainJob job(sc.id, kBlocks);
  if (sc.partitions) {
    // One partition of blocks 0 to 99 with 90 of data; the other slots empty.
    for (u32 j = 1; j <= 16; ++j) {
      const std::string n = std::string(sc.partitions) + " Partition " + std::to_string(j) + " ";
      job.Set(n + "Start", j == 1 ? 0u : 0xFFFFFFFFu);
      job.Set(n + "End", j == 1 ? 99u : 0xFFFFFFFFu);
      job.Set(n + "Length", j == 1 ? 90u : 0u);
    }
  }
  job.Set("Bad Block Marker Offset", 7);
  // The image leaves the whole spare area of every page unmarked.
  std::vector<u8>& img = job.host().image;
  for (size_t pg = 0; pg < img.size() / kPageBytes; ++pg)
    std::fill(img.begin() + (long)(pg * kPageBytes + 2048), img.begin() + (long)((pg + 1) * kPageBytes), (u8)0xFF);

  // Word 0 of page 0 marked alone; a block whose first page is all 0x00.
  const std::vector<u32> bad[4] = {{3}, {5, 6}, {}, {2, 20}};
  for (unsigned d : {0u, 1u, 3u}) job.board.Dut(d).SetBadBlock(bad[d][0]);
  const std::vector<u16> zeros(1056, 0x0000);
  job.board.Dut(1).ProgramRaw(6, 0, 0, zeros.data(), (u32)zeros.size());
  job.board.Dut(3).ProgramRaw(20, 0, 0, zeros.data(), (u32)zeros.size());

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const JobRun r = job.Job(kBlocks);
    ExpectClean(r);
    EXPECT_TRUE(r.up.empty());
    EXPECT_EQ(r.enabled, 0xF);
    for (unsigned d = 0; d < 4; ++d) {
      SCOPED_TRACE(d);
      for (u32 l = 0; l < kBlocks; ++l) EXPECT_TRUE(job.Holds(d, SkipPhys(bad[d], l), l)) << "logical " << l;
    }
    EXPECT_TRUE(job.Marked(0, 3));
    EXPECT_TRUE(job.Marked(1, 5));
    EXPECT_TRUE(job.Marked(3, 2));
    EXPECT_EQ(job.board.Dut(1).PageData(6, 0), zeros);
    EXPECT_EQ(job.board.Dut(3).PageData(20, 0), zeros);
  }
}
