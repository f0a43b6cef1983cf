// Pre-programmed blocks: programmed and verified at the first program after a
// power-up, the ones holding image data deselected at the host until the next one.
#include <string>
#include <tuple>

#include "ForwardingHost.h"
#include "OpsRig.h"

namespace {
// Logical block 2 holds image data; block 6 lies past the five-block image (in
// bytes; its end word address would not).
void TwoPreProgBlocks(OpsRig& rig) {
  rig.UseOpsScheme();
  g_ops_scheme.preprog = {{2, {10, 10, 10, 10}}, {6, {11, 12, 11, 12}}};
  rig.MakeImage(5);
  rig.host().params[18] = std::to_string(5 * OpsRig::kBlockBytes);
}

class PreProgPaths : public ::testing::TestWithParam<OpsPath> {};

TEST_P(PreProgPaths, ProgrammedAndVerifiedFirstAndDeselectedUntilNextPowerUp) {
  OpsRig rig(GetParam());
  TwoPreProgBlocks(rig);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_TRUE(rig.Posted("PreProgVeriBlocks() LogicBlock 2, ImageSize 0xA5000"));
  EXPECT_TRUE(rig.Posted("PreProgVeriBlocks() LogicBlock 6, ImageSize 0xA5000"));
  const std::vector<u8> ones(OpsRig::kPageBytes, 0xFF);
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.BlockHolds(d, 10, 2)) << "dut " << d;
    for (u32 p = 0; p < OpsRig::kPages; ++p) EXPECT_TRUE(rig.PageHolds(d, d % 2 ? 12 : 11, p, ones.data()));
    // The window's own pass left block 2 alone.
    EXPECT_TRUE(rig.dut(d).IsBlockErased(2));
    for (u32 b : {0u, 1u, 3u, 4u}) EXPECT_TRUE(rig.BlockHolds(d, b, b));
    EXPECT_EQ(rig.Programs(d), 6u * 64u);
  }
  ASSERT_EQ(rig.host().block_enable_sets.size(), 1u);
  EXPECT_EQ(rig.host().block_enable_sets[0].block, 2u);
  EXPECT_FALSE(rig.host().block_enable_sets[0].on);
  ASSERT_EQ(rig.host().image_calls.size(), 1u);
  EXPECT_EQ(rig.host().image_calls[0].offset, 2u * OpsRig::kBlockBytes);
  EXPECT_EQ(rig.e->Verify(w), OP_PASS);
  EXPECT_TRUE(rig.host().fail_reports.empty());

  // Once per power cycle: a second window pass programs only its four blocks.
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_EQ(rig.Programs(0), 6u * 64u + 4u * 64u);
  // The next power-up selects block 2 again.
  rig.e->PowerDown();
  rig.Up();
  ASSERT_EQ(rig.host().block_enable_sets.size(), 2u);
  EXPECT_EQ(rig.host().block_enable_sets[1].block, 2u);
  EXPECT_TRUE(rig.host().block_enable_sets[1].on);
  EXPECT_TRUE(rig.host().BlockSelected(1, 2));
  EXPECT_TRUE(rig.host().BlockSelected(1, 6));
}

TEST_P(PreProgPaths, VerifyFailureStopsTheProgramAndTheNextOneRepeatsTheSteps) {
  OpsRig rig(GetParam());
  TwoPreProgBlocks(rig);
  rig.dut(1).InjectReadBitFlip(10, 3, 0, 0x0001);
  rig.host().report_false_always = true;
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  EXPECT_EQ(rig.e->Program(w), OP_VERIFY_FAIL);
  const auto reports = rig.Reports(AlgorithmTypes::VERIFY);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mask, 0x2u);
  EXPECT_EQ(reports[0].address, 2u << 12 | 3u);
  for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(rig.Programs(d), 64u) << "dut " << d;
  EXPECT_EQ(rig.e->m_FirstOpFlags & 1, 1);

  // Block 2 stays deselected; block 6 is programmed again before the window.
  rig.host().report_false_always = false;
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_EQ(rig.Programs(0), 64u + 64u + 4u * 64u);
  EXPECT_EQ(rig.e->m_FirstOpFlags & 1, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, PreProgPaths, ::testing::Values(kStdPath, kSmF116Path), PathName);

// How the first job ends before the next one on the same host and devices.
enum class JobEnd {
  PowerDown,         // power-down, then the engine is destroyed
  Destroyed,         // destroyed without a power-down
  SecondInitialize,  // the same engine initialised again and powered up
};
struct JobEndCase {
  const char* name;
  JobEnd end;
};
const JobEndCase kJobEnds[] = {
    {"PowerDown", JobEnd::PowerDown}, {"Destroyed", JobEnd::Destroyed}, {"SecondInitialize", JobEnd::SecondInitialize}};

void PrintTo(const JobEndCase& c, std::ostream* os) { *os << c.name; }

using JobEndCell = std::tuple<OpsPath, JobEndCase>;
class PreProgJobEnd : public ::testing::TestWithParam<JobEndCell> {};

// The block the first job deselected is selected again when that job ends, and
// the next job pre-programs it: every device holds it.
TEST_P(PreProgJobEnd, HostSelectionRestoredForTheNextJob) {
  OpsRig rig(std::get<0>(GetParam()));
  const JobEnd end = std::get<1>(GetParam()).end;
  TwoPreProgBlocks(rig);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  ASSERT_FALSE(rig.host().BlockSelected(1, 2));
  switch (end) {
    case JobEnd::PowerDown:
      rig.e->PowerDown();
      EXPECT_TRUE(rig.host().BlockSelected(1, 2));
      rig.Destroy();
      break;
    case JobEnd::Destroyed:
      rig.Destroy();
      break;
    case JobEnd::SecondInitialize:
      rig.e->Initialize();
      break;
  }
  EXPECT_TRUE(rig.host().BlockSelected(1, 2));
  EXPECT_TRUE(rig.host().BlockSelected(1, 6));

  // The next job: the devices erased and programmed again.
  if (!rig.e) rig.Init();
  rig.e->PowerUp();
  ASSERT_EQ(rig.e->Erase(), OP_PASS);
  for (unsigned d = 0; d < 4; ++d) ASSERT_TRUE(rig.dut(d).IsBlockErased(10));
  ImagePageInfo w2 = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w2), OP_PASS);
  ASSERT_EQ(rig.e->Verify(w2), OP_PASS);
  EXPECT_TRUE(rig.host().fail_reports.empty());
  for (unsigned d = 0; d < 4; ++d) {
    EXPECT_TRUE(rig.BlockHolds(d, 10, 2)) << "dut " << d;
    EXPECT_TRUE(rig.dut(d).IsBlockErased(2)) << "dut " << d;
    for (u32 b : {0u, 1u, 3u, 4u}) EXPECT_TRUE(rig.BlockHolds(d, b, b)) << "dut " << d << " block " << b;
  }
  rig.e->PowerDown();
  EXPECT_TRUE(rig.host().BlockSelected(1, 2));
}

std::string JobEndName(const ::testing::TestParamInfo<JobEndCell>& i) {
  return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
}

INSTANTIATE_TEST_SUITE_P(Table, PreProgJobEnd,
                         ::testing::Combine(::testing::Values(kStdPath, kSmF116Path), ::testing::ValuesIn(kJobEnds)),
                         JobEndName);

// A host whose image buffer call points into its image instead of copying.
class PointingHost : public ForwardingHost {
 public:
  explicit PointingHost(SimHost& to) : ForwardingHost(to), m_host(to) {}
  u32 ImageBufGet(u64 offset, u8** pointer, u32 length) override {
    ++calls;
    if (offset >= m_host.image.size()) return 0;
    *pointer = m_host.image.data() + offset;
    return (u32)std::min<u64>(length, m_host.image.size() - offset);
  }
  int calls = 0;

 private:
  SimHost& m_host;
};

TEST(PreProg, HostPointingIntoItsImage) {
  OpsRig rig;
  TwoPreProgBlocks(rig);
  PointingHost host(rig.host());
  rig.Create(nullptr, &host);
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_EQ(host.calls, 1);
  for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(rig.BlockHolds(d, 10, 2));
  rig.Destroy();  // while its host lives
}

TEST(PreProg, BlockBeyondTheDeviceIsRaised) {
  OpsRig rig;
  TwoPreProgBlocks(rig);
  g_ops_scheme.preprog = {{1024, {5, 5, 5, 5}}};
  rig.Up();
  ImagePageInfo w = rig.Window(0, 5);
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->Program(w); });
  EXPECT_EQ(r.code, (u32)EXC_BLOCK_RANGE);
  EXPECT_EQ(rig.Programs(0), 0u);
}

// Jobs whose pre-programming step raises (a block allowance the standard verify
// refuses): once the engine is destroyed no host block is left, job after job.
TEST(PreProg, RaiseInsideTheStepLeavesNoHostBlock) {
  for (int job = 0; job < 2; ++job) {
    OpsRig rig;
    TwoPreProgBlocks(rig);
    g_ops_scheme.block_bits = 100;
    rig.Up();
    ImagePageInfo w = rig.Window(0, 5);
    SimHost::Raise r = rig.RaiseOf([&] { rig.e->Program(w); });
    EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
    EXPECT_EQ(r.message, "TotallyErrorBitsAllowedInBlock not supported on ZID");
    r = rig.RaiseOf([&] { rig.e->Program(w); });  // the host retries the program
    EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
    rig.Destroy();
    EXPECT_EQ(rig.host().LiveAllocations(), 0u) << "job " << job;
  }
}

TEST(PreProg, NoBlocksTouchesNothing) {
  OpsRig rig;
  rig.UseOpsScheme();
  rig.MakeImage(1);
  rig.Up();
  const size_t allocs = rig.host().mem_requests.size();
  ImagePageInfo w = rig.Window(0, 1);
  ASSERT_EQ(rig.e->Program(w), OP_PASS);
  EXPECT_EQ(rig.host().mem_requests.size(), allocs);
  EXPECT_TRUE(rig.host().image_calls.empty());
  EXPECT_FALSE(rig.debug().Contains("PreProgVeriBlocks"));
}
}  // namespace
