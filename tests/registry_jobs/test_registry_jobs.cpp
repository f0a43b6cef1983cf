// Every registry entry through two whole jobs on the simulated board.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "RegistryRow.h"

namespace {

struct Path {
  const char* name;
  SimBoard::Variant v;
};
void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

class RegistryJob : public ::testing::TestWithParam<std::tuple<rows::Row, Path>> {};

TEST_P(RegistryJob, TwoJobsOnTheSameDevices) {
  const rows::Row& r = std::get<0>(GetParam());
  const rows::Outcome o = rows::Run(r, std::get<1>(GetParam()).v);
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

INSTANTIATE_TEST_SUITE_P(Registry, RegistryJob,
                         ::testing::Combine(::testing::ValuesIn(rows::AllRows()),
                                            ::testing::Values(Path{"standard", SimBoard::kStandard},
                                                              Path{"F116", SimBoard::kAccelF116})),
                         RowName);

}  // namespace
