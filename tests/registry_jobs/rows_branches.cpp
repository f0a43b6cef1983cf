// Registry rows with their factory bad blocks and settings where the entry's
// rules branch: block 0 bad, bad blocks on a partition's first and last
// block, runs of bad blocks at the top of a reserve, exactly the allowed
// count and one more, images that reach every partition, and settings away
// from their defaults. Each case is a row of its entry, changed, and judged
// as every row is: the placement from its family's model.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlacedKit.h"
#include "Placement.h"
#include "RegistryRow.h"
#include "RowSettings.h"

namespace {

using rows::Bad;
using rows::Part;
using rows::Row;

struct Branch {
  const char* name;
  u32 id;
  std::function<void(Row&)> change;
  bool full = false;  // an image of the row's capacity
};
void PrintTo(const Branch& b, std::ostream* os) { *os << b.name; }

// Blocks first..last.
std::vector<u32> Run(u32 first, u32 last) {
  std::vector<u32> v;
  for (u32 b = first; b <= last; ++b) v.push_back(b);
  return v;
}

void SetValue(Row& r, const std::string& name, u32 value) {
  for (auto& kv : r.values)
    if (kv.first == name) {
      kv.second = value;
      return;
    }
  r.values.push_back({name, value});
}

// Replaces a partition group's settings and the row's placement.
void QmpLayout(Row& r, const std::vector<Part>& parts) {
  r.values = rows::QmpParts(parts);
  r.place = rows::place::Partitions(parts);
  r.capacity = rows::kDevBlocks;
}

const Branch kBranches[] = {
    // Plain skip: a bad block 0 fails its socket in the base judgement; a
    // lowered allowance takes exactly its count and fails one more.
    {"skip_block0_bad", 0x1, [](Row& r) {
       r.bad = Bad{{{0}, {1, 2}, {}, {7, 8}}};
       r.failed_duts = 0x1;
     }},
    {"skip_max_allowed", 0x1, [](Row& r) {
       SetValue(r, "BB: max allowed", 3);
       r.bad = Bad{{{}, {3, 4, 5}, Run(10, 13), {1, 1023}}};
       r.failed_duts = 0x4;
     }},
    // Logical block 0 fixed on block 0: a bad block 0 fails the socket.
    {"block0_fixed_block0_bad", 0xe4, [](Row& r) {
       r.bad = Bad{{{}, {0, 1}, {1, 2}, {0}}};
       r.failed_duts = 0xA;
     }},
    // Zone skip, form A: an image of the zone's 1001 blocks, bad blocks at its last image block and above.
    {"zones_whole_zone", 0x15, [](Row& r) {
       r.capacity = 1001;
       r.bad = Bad{{{}, {1000}, {500, 501}, {999, 1000, 1001}}};
     }, true},
    // Form B: the zone's 1000 blocks, bad blocks at its last image block and above.
    {"zones_b_whole_zone", 0x36, [](Row& r) {
       r.capacity = 1000;
       r.bad = Bad{{{}, {999}, {1, 2, 3}, {998, 999, 1023}}};
     }, true},
    // QMP: bad blocks on a partition's last, the next one's first and the
    // device's last block; partition 1's reserve of 10 used up exactly and
    // once over; block 0 bad. The image reaches every partition.
    {"qmp_partition_edges", 0x1a, [](Row& r) {
       QmpLayout(r, {{0, 99, 90}, {100, 1023, 900}});
       r.bad = Bad{{{99, 100, 1023}, Run(80, 89), Run(80, 90), {0, 700}}};
       r.failed_duts = 0xC;
     }, true},
    // A partition of Length 0 is never programmed and never fails a socket,
    // whatever its bad blocks.
    {"qmp_length_zero", 0x1a, [](Row& r) {
       QmpLayout(r, {{0, 99, 90}, {100, 199, 0}, {200, 1023, 800}});
       r.bad = Bad{{{}, Run(100, 119), {99, 100, 199}, {89, 90, 200}}};
     }, true},
    // All 16 partitions used, the last one's data ending at the device end
    // with no reserve: one bad block there fails the socket.
    {"qmp_sixteen_partitions", 0x1a, [](Row& r) {
       std::vector<Part> parts;
       for (u32 k = 0; k < 15; ++k) parts.push_back({64 * k, 64 * k + 63, 60});
       parts.push_back({960, 1023, 64});
       QmpLayout(r, parts);
       r.bad = Bad{{{}, {63}, {64, 127, 128}, {960}}};
       r.failed_duts = 0x8;
     }, true},
    // GBBM2: replacements walk down past two bad blocks under the top control
    // block, past a bad top block, and up from above control blocks moved by
    // a bad area start.
    {"gbbm2_area_edges", 0x21, [](Row& r) {
       r.bad = Bad{{{}, {5, 1021, 1022}, {20, 1000, 1023}, {150, 1001, 1002}}};
     }, true},
    // Relocation pool of 4 blocks: a run at the pool's top, the pool filled
    // exactly, one more fails the socket.
    {"monahans_small_pool", 0x6c, [](Row& r) {
       SetValue(r, "MON: Number of Reserved blocks", 4);
       r.placed = rows::MonahansTableOf(4, rows::kDevBlocks);
       r.own_bytes = [](u32 l, u32 page) { return l == 0 && page == 63 ? 4 * 4 + 4 : 0u; };
       r.bad = Bad{{{}, {3, 1022, 1023}, {2, 3, 4, 5}, {2, 3, 4, 5, 6}}};
       r.failed_duts = 0x8;
     }},
    // The pool's top moved below the device end, and pages 40 to 62 of block 0 left unprogrammed.
    {"monahans_pool_top_and_ff", 0x6c, [](Row& r) {
       SetValue(r, "MON: Next Block of Reserved Area", 1000);
       SetValue(r, "MON: Force filling FF to reserved bad block tables", 1);
       r.place = rows::place::Relocated(1000);
       r.placed = rows::MonahansTableOf(20, 1000);
       r.page_left_out = [](u32 l, u32 page) { return l == 0 && page >= 40 && page <= 62; };
       r.bad = Bad{{{}, {3, 998, 999}, {4, 1023}, {2, 5, 999}}};
     }},
};

class RegistryBranch : public ::testing::TestWithParam<Branch> {};

TEST_P(RegistryBranch, TwoJobsOnTheSameDevices) {
  const Branch& b = GetParam();
  Row row = [&] {
    for (const Row& r : rows::AllRows())
      if (r.id == b.id) return r;
    ADD_FAILURE() << "no row for " << b.id;
    return Row{b.id, ""};
  }();
  ASSERT_TRUE(row.place) << "the case needs a row with a placement";
  b.change(row);
  const rows::Outcome o = rows::Run(row, SimBoard::kStandard, b.full);
  std::string all;
  for (const std::string& p : o.problems) all += "  " + p + "\n";
  if (row.fault) {
    EXPECT_FALSE(o.problems.empty()) << "the open fault is gone (" << row.fault << "): make this a plain case";
    if (!o.problems.empty()) std::printf("open fault (%s) shows as:\n%s", row.fault, all.c_str());
  } else {
    EXPECT_TRUE(o.problems.empty()) << all;
    EXPECT_TRUE(o.ran);
  }
}

// Under the sanitizers and on the target the short images only, as for the other rows.
std::vector<Branch> BranchesOfThisBuild() {
  std::vector<Branch> v;
  for (const Branch& b : kBranches) {
#if defined(__SANITIZE_ADDRESS__) || defined(__powerpc__)
    if (b.full) continue;
#endif
    v.push_back(b);
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Branches, RegistryBranch, ::testing::ValuesIn(BranchesOfThisBuild()),
                         [](const ::testing::TestParamInfo<Branch>& i) { return std::string(i.param.name); });

}  // namespace
