// Whole jobs on the simulated board whose settings or host answers the schemes
// must refuse cleanly: a raise with its code and message, no hang, no crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Job11.h"

namespace {

using job11::Job;

const std::vector<u32> kBad[4] = {{}, {5}, {9, 300}, {1023}};

struct Refusal {
  const char* what;
  u32 scheme;
  std::vector<std::pair<const char*, u32>> settings;
  const char* message;
};

class SettingRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SettingRefusal, RaisesAtInitialize) {
  const Refusal& r = GetParam();
  Job job(r.scheme, 20);
  for (auto& s : r.settings) job.Set(s.first, s.second);
  std::string msg;
  EXPECT_EQ(Job::RaiseOf([&] { job.Up(kBad); }, &msg), (u32)EXC_CONFIG);
  EXPECT_EQ(msg, r.message);
  EXPECT_TRUE(job.host().fail_reports.empty());
}

const Refusal kRefusals[] = {
    {"TiFsStartPastDevice", 0x8d, {{"TI Partition: FS Image Start Block", 0xFFFFFFFFu}},
     "FS Image start block exceeds the device."},
    {"TiReserveOfOne", 0x8d, {{"BB: max allowed", 1}}, "RBA area too small for the map blocks."},
    {"IceraFsStartPastDevice", 0x98, {{"ICERA: Filesystem Start Block", 0xFFFFFFFFu}},
     "Filesystem start block error"},
    {"Icera4bitFsStartPastDevice", 0xf0, {{"ICERA: Filesystem Start Block", 0xFFFFFFFFu}},
     "Filesystem start block error"},
    {"IceraHeaderCopiesPastDevice", 0x98, {{"ICERA: Header Copies", 2000}, {"ICERA: Filesystem Start Block", 2008}},
     "Header copies exceed the device."},
    {"Icera4bitHeaderCopiesPastDevice", 0xf0, {{"ICERA: Header Copies", 0xFFFFFFF0u}},
     "Header copies exceed the device."},
    // A FlashFX area of 24 blocks keeps (24 x 24) >> 10 = 0 reserve blocks.
    {"MixedFlashFXAreaWithoutReserve", 0xec,
     {{"MONFX41_MIX: Monahans blocks", 980}, {"MON: Number of Reserved blocks", 20}},
     "RBA area too small for the map blocks."},
};

INSTANTIATE_TEST_SUITE_P(Jobs, SettingRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.what); });

// The n-th host allocation (from 0) of a whole power-up whose size is `size`,
// counted from the engine's first request.
size_t RequestIndex(u32 scheme, u32 size) {
  Job dry(scheme, 20);
  dry.Up(kBad);
  const std::vector<u32>& r = dry.host().mem_requests;
  return (size_t)(std::find(r.begin(), r.end(), size) - r.begin());
}

// A refused special mark table ends Initialize with 553 instead of leaving the
// engine a null table to read.
class MarkTableRefused : public ::testing::TestWithParam<u32> {};

TEST_P(MarkTableRefused, Raises553) {
  const size_t at = RequestIndex(GetParam(), 18);
  Job job(GetParam(), 20);
  job.host().MemExhaustAfter((u32)at);
  std::string msg;
  EXPECT_EQ(Job::RaiseOf([&] { job.Up(kBad); }, &msg), (u32)EXC_CONFIG);
  EXPECT_EQ(msg, "Not Enough Available Memory.");
  ASSERT_EQ(job.host().mem_requests.size(), at + 1);
  EXPECT_EQ(job.host().mem_requests.back(), 18u);
}

INSTANTIATE_TEST_SUITE_P(Jobs, MarkTableRefused, ::testing::Values(0x4cu, 0x8eu, 0xd2u, 0xd4u));

// "BBM ICERA 4bit ECC" reading its tables back: a refused copy of the spare codes
// raises 553 instead of taking the page as unread.
TEST(Icera4bitJob, RefusedSpareCopyRaises) {
  size_t at = 0;
  {
    // One engine at a time: the engine keeps its built-in die table in a global.
    Job dry(0xf0, 20);
    dry.Set("bad block detection", 2);
    dry.Up(kBad);
    dry.host().mem_requests.clear();
    dry.e->PowerUp();
    const std::vector<u32>& r = dry.host().mem_requests;
    at = (size_t)(std::find(r.begin(), r.end(), 64u) - r.begin());
    ASSERT_LT(at, r.size());
  }

  Job job(0xf0, 20);
  job.Set("bad block detection", 2);
  job.Up(kBad);
  job.host().MemExhaustAfter((u32)at);
  std::string msg;
  EXPECT_EQ(Job::RaiseOf([&] { job.e->PowerUp(); }, &msg), (u32)EXC_CONFIG);
  EXPECT_EQ(msg, "Not Enough Available Memory.");
}

}  // namespace
