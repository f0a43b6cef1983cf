// Every registry entry through two whole jobs on the simulated board.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <map>
#include <string>
#include <tuple>

#include "BBSchemeRegistry.h"
#include "BadBlockMgr.h"
#include "Placement.h"
#include "RegistryRow.h"

namespace {

// Feeds registry rows to rows::Run and turns the problems it lists into test results.
// RowsOfThisBuild, CapacityRows and FailingPageRows pick or alter rows, Combine crosses them with
// a Path, and the one RegistryJob body handles the pairs. Two plain tests stand beside it: one
// holds rows and registry to the same ids and names, the other calls the placement models
// directly. The row lists are built before any test runs, so the preprocessor branches decide
// which job tests exist.
struct Path {
  // RowName copies this into the test name, where gtest takes only letters, digits and
  // underscores. It must differ between the paths of one suite, as the row id alone would not tell
  // their tests apart.
  const char* name;
  SimBoard::Variant v;
  bool full;  // an image of the entry's capacity
};
// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Path. Without it a parameter would be printed as the raw bytes of the struct, pointer value
// included.
void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

class RegistryJob : public ::testing::TestWithParam<std::tuple<rows::Row, Path>> {};

TEST_P(RegistryJob, TwoJobsOnTheSameDevices) {
  const rows::Row& r = std::get<0>(GetParam());
  const Path& path = std::get<1>(GetParam());
  if (r.pending) GTEST_SKIP() << r.pending;
  const rows::Outcome o = rows::Run(r, path.v, path.full);
  std::string all;
  for (const std::string& p : o.problems) all += "  " + p + "\n";
  // An open fault is named for the short images; the capacity path is judged plainly.
  if (r.fault && !path.full) {
    // The test is turned round here: a row with a named fault passes only while Run still reports
    // a problem. Once the list comes back empty the test fails, which keeps an outdated fault note
    // from staying on a row.
    EXPECT_FALSE(o.problems.empty()) << "the open fault is gone (" << r.fault << "): make this a plain row";
    if (!o.problems.empty()) std::printf("open fault (%s) shows as:\n%s", r.fault, all.c_str());
  } else {
    EXPECT_TRUE(o.problems.empty()) << all;
    // An empty problem list does not prove that the job took place, so ran is checked as well. A
    // row marked refused is let off.
    if (!r.refused) {
      EXPECT_TRUE(o.ran);
    }
  }
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<rows::Row, Path>>& i) {
  char b[32];
  std::snprintf(b, sizeof b, "id_%x_%s", std::get<0>(i.param).id, std::get<1>(i.param).name);
  return b;
}

// Each registered entry has one row, under its registry name.
TEST(RegistryRows, OneRowPerRegisteredEntry) {
  std::map<u32, std::string> registered;
  for (int i = 0; i < BadBlockMgr::iNumBBQEntries; ++i) {
    void *name = nullptr, *id = nullptr;
    // A query writes its answer through the second argument as an untyped pointer. The name is
    // then read as a C string, while the id goes through BBSchemeIdOf to become the number that
    // keys the map.
    BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_NAME, &name);
    BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_UNIQUE_ID, &id);
    registered[BBSchemeIdOf(id)] = static_cast<const char*>(name);
  }
  std::map<u32, std::string> rowed;
  for (const rows::Row& r : rows::AllRows()) {
    // emplace leaves an existing key alone and returns false, so a second row for an id fails
    // here. The comparison of the maps below could not show it, since a map holds one entry per id
    // either way.
    EXPECT_TRUE(rowed.emplace(r.id, r.about).second) << "two rows for " << r.id;
  }
  // Equality works in both directions: it fails for a registered entry without a row, for a row
  // whose id is not registered, and for an about text that differs from the registered name.
  EXPECT_EQ(rowed, registered);
}

// The rows this build runs: all natively; under the sanitizers the short
// images only; on the PowerPC target one entry of each family.
std::vector<rows::Row> RowsOfThisBuild() {
  std::vector<rows::Row> all = rows::AllRows(), some;
#if defined(__powerpc__)
  const std::set<u32> family = {0x1,  0x15, 0x27, 0x42, 0x10b, 0xb8, 0x1a, 0x9,  0xfa, 0xea,
                                0x4b, 0x9c, 0x63, 0x94, 0x21, 0x5f, 0x6c, 0xde, 0xda, 0x4c,
                                0xce, 0x98, 0x6f, 0x76, 0xd6, 0x111, 0xec};
  for (const rows::Row& r : all)
    if (family.count(r.id)) some.push_back(r);
#elif defined(__SANITIZE_ADDRESS__)
  // Reached only when the PowerPC branch is not taken, so a sanitized build for that target keeps
  // to the family list. An image of exactly 64 blocks still runs.
  for (const rows::Row& r : all)
    if (r.image_blocks <= 64) some.push_back(r);
#else
  some = all;
#endif
  return some;
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistryJob,
                         ::testing::Combine(::testing::ValuesIn(RowsOfThisBuild()),
                                            ::testing::Values(Path{"standard", SimBoard::kStandard, false},
                                                              Path{"F116", SimBoard::kAccelF116, false})),
                         RowName);

// Entries with structures at the device end, with an image up to their capacity.
std::vector<rows::Row> CapacityRows() {
  std::vector<rows::Row> some;
#if !defined(__powerpc__) && !defined(__SANITIZE_ADDRESS__)
  // Pending rows are dropped here rather than skipped in the test body. Rows with a fault stay,
  // and since this path is full they must come out without problems.
  for (const rows::Row& r : rows::AllRows())
    if (r.capacity && !r.pending) some.push_back(r);
#endif
  return some;
}

INSTANTIATE_TEST_SUITE_P(Capacity, RegistryJob,
                         ::testing::Combine(::testing::ValuesIn(CapacityRows()),
                                            ::testing::Values(Path{"capacity", SimBoard::kStandard, true})),
                         RowName);

// Table entries whose second job reads back the tables the first wrote
// ("bad block detection" 1: a socket without a valid table fails the power-up),
// with a page on one socket that fails every program: image block 4 on the
// socket whose block 3 is bad, or image block 1 on the clean socket.
std::vector<rows::Row> FailingPageRows() {
  struct Failing {
    u32 id;
    int dut;
    u32 logical, page;
  };
  const Failing table[] = {
      {0xea, 1, 4, 5}, {0xea, 0, 1, 63}, {0xad, 0, 1, 5}, {0xdc, 1, 4, 63},
  };
  std::vector<rows::Row> some;
#if !defined(__powerpc__)
  const std::vector<rows::Row> all = rows::AllRows();
  for (const Failing& f : table)
    for (const rows::Row& r : all)
      if (r.id == f.id && r.place) {
        // Works on a copy: the rows in all are const, and 0xea is in the table twice, each time
        // with its own failing page. A row without a placement model does not get this far, so its
        // table entry yields no test.
        rows::Row x = r;
        x.failing.dut = f.dut, x.failing.logical = f.logical, x.failing.page = f.page;
        x.again.push_back({"bad block detection", 1});
        some.push_back(x);
      }
#endif
  return some;
}

INSTANTIATE_TEST_SUITE_P(FailingPage, RegistryJob,
                         ::testing::Combine(::testing::ValuesIn(FailingPageRows()),
                                            ::testing::Values(Path{"standard", SimBoard::kStandard, false})),
                         [](const ::testing::TestParamInfo<std::tuple<rows::Row, Path>>& i) {
                           const rows::Row& r = std::get<0>(i.param);
                           char b[48];
                           // With 0xea in the table twice, RowName would give two tests the same
                           // name, which gtest rejects. The failing page tells them apart: the
                           // first entry becomes id_ea_dut1_block4_page5. The path is left out
                           // because this suite has just one.
                           std::snprintf(b, sizeof b, "id_%x_dut%d_block%u_page%u", r.id, r.failing.dut,
                                         r.failing.logical, r.failing.page);
                           return std::string(b);
                         });
// gtest reports a failure for a parameterized suite when no instantiation yields a parameter, and
// this line waives that for RegistryJob. CapacityRows is empty on PowerPC and under the address
// sanitizer, FailingPageRows on PowerPC.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RegistryJob);

}  // namespace

namespace {

// The placement models against the worked examples of their families' rules.
TEST(Placement, WorkedExamples) {
  using namespace rows;
  struct Case {
    const char* what;
    Place model;
    // The list is handed over as written. For {9, 2, 5} the good blocks run 0, 1, 3, 4, 6, so
    // logical 4 lands on 6. For {2, 2} the repeated entry shifts once more and logical 2 lands on
    // 4, not 3.
    std::vector<u32> bad;
    // kLeftOut here means that the model places the logical block nowhere. With the partition {0,
    // 99, 90} the data blocks are 0 to 89, so logical 95 is left out although it lies before the
    // end, 99.
    u32 logical, physical;
  };
  // Replaced({100, 1000, 1024}) shows both directions of a replacement area. With 5 and 700 bad,
  // block 5 lies below 100 and takes 1022, found from the top down, while block 700 takes 1002,
  // found from 1000 upwards. Bad blocks inside the area push the answer on: a bad 1023 makes the
  // first replacement from the top 1021, and bad 1000 and 1001 move the one for block 700 to 1004.
  const Case cases[] = {
      {"skip, bad 2 and 3", place::Skip(), {2, 3}, 1, 1},
      {"skip, bad 2 and 3", place::Skip(), {2, 3}, 2, 4},
      {"skip, bad 2 and 3", place::Skip(), {2, 3}, 3, 5},
      {"skip, bad 3 and 4", place::Skip(), {3, 4}, 3, 5},
      {"skip, a list in any order", place::Skip(), {9, 2, 5}, 4, 6},
      {"skip, bad 1000 to 1004", place::Skip(), {1000, 1001, 1002, 1003, 1004}, 1018, 1023},
      {"skip, a block listed twice counts twice", place::Skip(), {2, 2}, 2, 4},
      {"block 0 fixed, bad 0", place::SkipBlock0Fixed(), {0}, 0, 0},
      {"block 0 fixed, bad 0", place::SkipBlock0Fixed(), {0}, 1, 2},
      {"block 0 fixed, bad 0", place::SkipBlock0Fixed(), {0}, 2, 3},
      {"zones A", place::Zones(true), {}, 1000, 1000},
      {"zones A", place::Zones(true), {}, 1001, 1024},
      {"zones A", place::Zones(true), {}, 2000, 2023},
      {"zones A, bad 1024 and 1025", place::Zones(true), {1024, 1025}, 1001, 1026},
      {"zones A, zone 0's bad blocks stay there", place::Zones(true), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1001, 1024},
      {"zones A, a skip chain", place::Zones(true), {5, 6}, 5, 7},
      {"zones B", place::Zones(false), {}, 999, 999},
      {"zones B", place::Zones(false), {}, 1000, 1024},
      {"partitions, bad 5 to 7", place::Partitions({{4, 20, 10}}), {5, 6, 7}, 4, 4},
      {"partitions, bad 5 to 7", place::Partitions({{4, 20, 10}}), {5, 6, 7}, 5, 8},
      {"partitions, bad 5 to 7", place::Partitions({{4, 20, 10}}), {5, 6, 7}, 6, 9},
      {"partitions, a bad block below Start", place::Partitions({{0, 99, 90}, {100, 1023, 900}}), {50}, 100, 100},
      {"partitions, a reserve block", place::Partitions({{0, 99, 90}, {100, 1023, 900}}), {}, 95, kLeftOut},
      {"partitions, Length 0", place::Partitions({{0, 9, 0}}), {}, 0, kLeftOut},
      {"relocation pool, bad 5, 100, 1023", place::Relocated(1024), {5, 100, 1023}, 5, 1022},
      {"relocation pool, bad 5, 100, 1023", place::Relocated(1024), {5, 100, 1023}, 100, 1021},
      {"relocation pool, a good block", place::Relocated(1024), {5, 100, 1023}, 6, 6},
      {"relocation pool, a bad pool block passed over", place::Relocated(1024), {5, 1023}, 5, 1022},
      {"replacement area, a locked bad block", place::Replaced({100, 1000, 1024}), {5, 700}, 5, 1022},
      {"replacement area, an unlocked bad block", place::Replaced({100, 1000, 1024}), {5, 700}, 700, 1002},
      {"replacement area, a bad last block", place::Replaced({100, 1000, 1024}), {3, 1023}, 3, 1021},
      {"replacement area, bad first area blocks", place::Replaced({100, 1000, 1024}), {1000, 1001, 700}, 700, 1004},
      {"boot and EFS, a boot block", place::BootAndFileSystem(10, 20, 30), {3}, 3, 4},
      {"boot and EFS, padding", place::BootAndFileSystem(10, 20, 30), {3}, 15, kLeftOut},
      {"boot and EFS, the EFS area", place::BootAndFileSystem(10, 20, 30), {3, 30, 31}, 21, 33},
      {"top four, a plain block", place::SkipWithTopFour(1004, 1024), {3}, 5, 6},
      {"top four, the last", place::SkipWithTopFour(1004, 1024), {1022, 1023}, 1003, 1021},
      {"top four, the first", place::SkipWithTopFour(1004, 1024), {1022, 1023}, 1000, 1018},
      {"first partition kept, a bad block", place::PartitionsFirstKept({{0, 9, 8}, {10, 99, 80}}, 1), {3}, 3, kLeftOut},
      {"first partition kept, after a bad block", place::PartitionsFirstKept({{0, 9, 8}, {10, 99, 80}}, 1), {3}, 4, 4},
      {"first partition kept, the next skips", place::PartitionsFirstKept({{0, 9, 8}, {10, 99, 80}}, 1), {3, 10}, 10, 11},
      {"top two, the main table", place::SkipWithTopTwo(1024, 20, {}), {1023}, 1023, 1022},
      {"top two, the mirror table", place::SkipWithTopTwo(1024, 20, {}), {1023}, 1022, 1021},
      {"top two, no map", place::SkipWithTopTwo(1024, 20, {}), {}, 1010, kLeftOut},
      {"top two, an unselected block", place::SkipWithTopTwo(1024, 20, {{450, 500}}), {}, 499, kLeftOut},
      {"replacement area 2.2, a locked bad block", place::Replaced({100, 1000, 1024, 4, 2}), {5, 700}, 5, 1021},
      {"replacement area 2.2, an unlocked bad block", place::Replaced({100, 1000, 1024, 4, 2}), {5, 700}, 700, 1004},
      {"placed partitions", place::PlacedPartitions({{0, 8}, {32, 2}}), {}, 7, 7},
      {"placed partitions", place::PlacedPartitions({{0, 8}, {32, 2}}), {}, 9, 33},
      {"placed partitions", place::PlacedPartitions({{0, 8}, {32, 2}}), {}, 10, kLeftOut},
      {"placed partitions, an earlier bad block moves them", place::PlacedPartitions({{0, 8}, {32, 2}}), {3}, 8, 33},
      {"ignore bad blocks, bad 7", place::OneToOneBadLeftOut(), {7}, 7, kLeftOut},
      {"ignore bad blocks, bad 0", place::OneToOneBadLeftOut(), {0}, 0, 0},
      {"table partition, bad 1022 and 1023", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {1022, 1023}, 1023, 1021},
      {"table partition, the mirror below the table", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {1022, 1023}, 1022, 1020},
      {"table partition, the mirror stays", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {}, 1022, 1022},
      {"table partition, down past a bad block", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {5, 1021}, 1021, 1020},
      {"table partition, a data block", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {}, 89, 89},
      {"table partition, a reserve block", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {}, 90, kLeftOut},
      {"table partition, its last Length selected", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {}, 1020, 1020},
      {"table partition, below its last Length", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, false), {}, 1019, kLeftOut},
      {"table partition from its Start", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, true), {}, 103, 103},
      {"table partition from its Start", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, true), {}, 104, kLeftOut},
      {"table partition from its Start, up past a bad block", place::TablePartition({{0, 99, 90}, {100, 1023, 4}}, 1024, true), {101}, 103, 104},
      {"four table blocks, bad 1022 and 1023", place::TopTableBlocks({{1016, 1023, 8}}, 1024, 4), {1022, 1023}, 1023, 1021},
      {"four table blocks, bad 1022 and 1023", place::TopTableBlocks({{1016, 1023, 8}}, 1024, 4), {1022, 1023}, 1020, 1018},
      {"four table blocks, bad 1018 to 1023", place::TopTableBlocks({{1016, 1023, 8}}, 1024, 4), {1018, 1019, 1020, 1021, 1022, 1023}, 1023, 1017},
      {"tables in the top four, bad 1021 and 1023", place::TablesInTopFour({{0, 9, 8}}, 1024), {1021, 1023}, 1023, 1022},
      {"tables in the top four, bad 1021 and 1023", place::TablesInTopFour({{0, 9, 8}}, 1024), {1021, 1023}, 1022, 1020},
      {"tables in the top four, a data block", place::TablesInTopFour({{0, 9, 8}}, 1024), {1021, 1023}, 7, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(c.model(c.bad, c.logical), c.physical) << c.what << ", logical " << c.logical;
}

}  // namespace
