// A whole job of a plain scheme on the simulated board: erase, blank check,
// program, verify and power-down with the reports of each step; a second job on
// the same devices powers them up again from what the first one left.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "HostException.h"
#include "JobRig.h"

namespace plainjob {

constexpr u32 kPages = JobRig::kPages, kPageBytes = JobRig::kPageBytes;

struct JobRun {
  OP_RESULT_E erase = OP_PASS, blank = OP_PASS, program = OP_PASS, verify = OP_PASS;
  std::vector<SimHost::FailReport> up, ops, down;  // reports of power-up, the operations, power-down
  std::vector<SimHost::Raise> raises;
  u16 enabled = 0;  // sockets in the job after power-down
};

class PlainJob : public JobRig {
 public:
  PlainJob(u32 scheme, u32 image_blocks, SimBoard::Variant v = SimBoard::kStandard, u32 seed = 0x5eed1234u)
      : JobRig(v) {
    Set("Bad block handling type", scheme);
    MakeImage(image_blocks, seed ^ scheme);
    host().params[18] = std::to_string(host().image.size());
  }

  // Factory bad blocks per socket.
  void Bad(const std::vector<u32> (&bad)[4]) {
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) board.Dut(d).SetBadBlock(b);
  }

  // One job: the host selects every block for erase and `selected` blocks for
  // program (all when 0).
  JobRun Job(u32 selected = 0) {
    JobRun run;
    host().SetBlockDefault(0, true);
    host().SetBlockDefault(1, selected == 0);
    for (u32 b = 0; b < selected; ++b) host().SetBlockSelected(1, b, true);
    host().fail_reports.clear();
    host().raises.clear();
    for (u32 s = 1; s <= 4; ++s) host().SocketStateSet(1, s);
    try {
      Up();
      run.up = Take();
      ImagePageInfo w = Window();
      run.erase = e->Erase();
      run.blank = e->BlankCheck();
      host().current_op[0] = 3;
      run.program = e->Program(w);
      host().current_op[0] = 5;
      run.verify = e->Verify(w);
      host().current_op[0] = 0;
      run.ops = Take();
      e->PowerDown();
      run.down = Take();
    } catch (const HostException&) {
    }
    run.raises = host().raises;
    run.enabled = host().EnabledDutMask();
    Down();
    return run;
  }

  // Every word of a physical block equals the image's logical block.
  bool Holds(unsigned d, u32 phys, u32 logical) {
    for (u32 p = 0; p < kPages; ++p)
      if (DevicePage(d, phys, p) != ImagePage(logical, p)) return false;
    return true;
  }
  // The factory mark (spare word 0 of page 0) still reads 0x0000.
  bool Marked(unsigned d, u32 block) { return board.Dut(d).ReadWord(block, 0, 1024) == 0x0000; }

 private:
  std::vector<SimHost::FailReport> Take() {
    std::vector<SimHost::FailReport> r = host().fail_reports;
    host().fail_reports.clear();
    return r;
  }
};

inline void ExpectClean(const JobRun& r) {
  EXPECT_TRUE(r.raises.empty()) << r.raises[0].message;
  EXPECT_EQ(r.erase, OP_PASS);
  EXPECT_EQ(r.blank, OP_PASS);
  EXPECT_EQ(r.program, OP_PASS);
  EXPECT_EQ(r.verify, OP_PASS);
  EXPECT_TRUE(r.ops.empty());
  EXPECT_TRUE(r.down.empty());
}

// Logical block L on the (L + 1)-th block not listed bad, from block `from`.
inline u32 SkipPhys(const std::vector<u32>& bad, u32 logical, u32 from = 0) {
  const std::set<u32> s(bad.begin(), bad.end());
  for (u32 p = from, good = 0;; ++p)
    if (!s.count(p) && good++ == logical) return p;
}

// The standard and the state-machine paths.
class PlainPath : public ::testing::TestWithParam<SimBoard::Variant> {};
inline std::string PathName(const ::testing::TestParamInfo<SimBoard::Variant>& i) {
  return i.param.version == SimBoard::kStandard.version ? "Standard" : "StateMachine";
}
#define PLAIN_PATHS(Suite) \
  INSTANTIATE_TEST_SUITE_P(Paths, Suite, ::testing::Values(SimBoard::kStandard, SimBoard::kAccelF116), PathName)

}  // namespace plainjob
