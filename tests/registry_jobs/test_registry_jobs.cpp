// Every registry entry through two whole jobs on the simulated board.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <map>
#include <string>
#include <tuple>

#include "BBSchemeRegistry.h"
#include "BadBlockMgr.h"
#include "RegistryRow.h"

namespace {

struct Path {
  const char* name;
  SimBoard::Variant v;
  bool full;  // an image of the entry's capacity
};
void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

class RegistryJob : public ::testing::TestWithParam<std::tuple<rows::Row, Path>> {};

TEST_P(RegistryJob, TwoJobsOnTheSameDevices) {
  const rows::Row& r = std::get<0>(GetParam());
  const Path& path = std::get<1>(GetParam());
  if (r.pending) GTEST_SKIP() << r.pending;
  const rows::Outcome o = rows::Run(r, path.v, path.full);
  std::string all;
  for (const std::string& p : o.problems) all += "  " + p + "\n";
  if (r.fault) {
    EXPECT_FALSE(o.problems.empty()) << "the open fault is gone (" << r.fault << "): make this a plain row";
    if (!o.problems.empty()) std::printf("open fault (%s) shows as:\n%s", r.fault, all.c_str());
  } else {
    EXPECT_TRUE(o.problems.empty()) << all;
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
    BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_NAME, &name);
    BadBlockMgr::BBQ_Ptrs[i](BadBlockMgr::BB_QUERY_UNIQUE_ID, &id);
    registered[BBSchemeIdOf(id)] = static_cast<const char*>(name);
  }
  std::map<u32, std::string> rowed;
  for (const rows::Row& r : rows::AllRows()) {
    EXPECT_TRUE(rowed.emplace(r.id, r.about).second) << "two rows for " << r.id;
  }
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
  for (const rows::Row& r : rows::AllRows())
    if (r.capacity && !r.pending) some.push_back(r);
#endif
  return some;
}

INSTANTIATE_TEST_SUITE_P(Capacity, RegistryJob,
                         ::testing::Combine(::testing::ValuesIn(CapacityRows()),
                                            ::testing::Values(Path{"capacity", SimBoard::kStandard, true})),
                         RowName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RegistryJob);

}  // namespace
