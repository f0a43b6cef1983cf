// A job on the simulated board as a host drives it: the image size and the
// code of each operation set, every socket in and every block selected before
// power-up, then erase, blank check, program and verify; the fail reports and
// event-log lines of power-up and those of the operations, and which pages of
// the image every device holds where.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "HostException.h"
#include "JobRig.h"

namespace mtkjob {

struct HostRun {
  OP_RESULT_E erase = OP_PASS, blank = OP_PASS, program = OP_PASS, verify = OP_PASS;
  std::vector<SimHost::FailReport> up, ops;
  std::vector<std::string> up_log;
  std::vector<SimHost::Raise> raises;
};

// One job on the devices as they are (a second call is a second job on the same
// devices).
inline HostRun HostJob(JobRig& rig) {
  HostRun run;
  SimHost& h = rig.host();
  rig.Down();
  h.params[18] = std::to_string(h.image.size());
  for (u32 s = 1; s <= 4; ++s) h.SocketStateSet(1, s);
  for (u32 b = 0; b < 1024; ++b) h.SetBlockSelected(0, b, true), h.SetBlockSelected(1, b, true);
  h.fail_reports.clear();
  h.evt_log.clear();
  h.raises.clear();
  try {
    h.current_op[0] = 0;
    rig.Up();
    run.up = h.fail_reports;
    run.up_log = h.evt_log;
    h.fail_reports.clear();
    ImagePageInfo w = rig.Window();
    h.current_op[0] = 2;
    run.erase = rig.e->Erase();
    h.current_op[0] = 1;
    run.blank = rig.e->BlankCheck();
    h.current_op[0] = 3;
    run.program = rig.e->Program(w);
    h.current_op[0] = 5;
    run.verify = rig.e->Verify(w);
    h.current_op[0] = 0;
    run.ops = h.fail_reports;
  } catch (const HostException&) {
  }
  run.raises = h.raises;
  return run;
}

// The job ran without a raise; at power-up only `failing` (a socket index, or
// -1 for none) was reported, `reports` times, for the read operation after the
// event-log line `line`; every operation then passed on the sockets left.
inline void ExpectJob(const HostRun& run, int failing, const char* line = nullptr, size_t reports = 1) {
  ASSERT_TRUE(run.raises.empty()) << run.raises[0].message;
  if (failing < 0) {
    EXPECT_TRUE(run.up.empty()) << run.up_log.back();
  } else {
    ASSERT_EQ(run.up.size(), reports);
    for (const SimHost::FailReport& r : run.up) {
      EXPECT_EQ(r.mask, 1u << failing);
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
    }
    ASSERT_FALSE(run.up_log.empty());
    EXPECT_EQ(run.up_log.back(), line);
  }
  EXPECT_EQ(run.erase, OP_PASS);
  EXPECT_EQ(run.blank, OP_PASS);
  EXPECT_EQ(run.program, OP_PASS);
  EXPECT_EQ(run.verify, OP_PASS);
  EXPECT_TRUE(run.ops.empty());
}

// Where one device holds the image: image block -> physical block, and the
// pages of the image the scheme generates (checked on their own); `want` gives
// what a device holds for an image page (the image's page when empty).
struct Placement {
  std::map<u32, u32> blocks;
  std::set<std::pair<u32, u32>> generated;
  std::function<std::vector<u8>(u32 block, u32 page)> want;
};

// Every page of every placed image block is on its physical block as the image
// holds it (generated pages aside), and no other block of the device holds data.
inline void ExpectPlaced(JobRig& rig, unsigned d, const Placement& at) {
  SimNandDevice& dut = rig.board.Dut(d);
  std::set<u32> used;
  for (const auto& [image, phys] : at.blocks) {
    used.insert(phys);
    for (u32 p = 0; p < JobRig::kPages; ++p) {
      if (at.generated.count({image, p})) continue;
      if (rig.DevicePage(d, phys, p) == (at.want ? at.want(image, p) : rig.ImagePage(image, p))) continue;
      ADD_FAILURE() << "DUT" << d << ": image block " << image << " page " << p << " is not on block " << phys;
      break;
    }
  }
  for (u32 b = 0; b < 1024; ++b)
    if (!used.count(b) && !dut.IsBlockErased(b) && dut.ReadWord(b, 0, 1024) != 0x0000)
      ADD_FAILURE() << "DUT" << d << ": block " << b << " holds data";
  for (const SimDamage& x : dut.Damage()) ADD_FAILURE() << "DUT" << d << " damage: " << x.Describe();
}

// A device the job left out: nothing programmed, nothing damaged.
inline void ExpectUntouched(JobRig& rig, unsigned d) { ExpectPlaced(rig, d, Placement{}); }

}  // namespace mtkjob
