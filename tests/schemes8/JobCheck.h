// Checks of a whole job on the simulated board: which physical block of a
// device holds which image block, and blocks left as they were.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobRig.h"

// The 48 QMP settings: the given (Start, End, Length) slots, the others empty.
inline void SetQmpSlots(JobRig& job, const std::vector<std::vector<u32>>& parts) {
  for (u32 j = 0; j < 16; ++j) {
    const std::string n = "QMP Partition " + std::to_string(j + 1) + " ";
    const bool used = j < parts.size();
    job.Set(n + "Start", used ? parts[j][0] : 0xFFFFFFFFu);
    job.Set(n + "End", used ? parts[j][1] : 0xFFFFFFFFu);
    job.Set(n + "Length", used ? parts[j][2] : 0xFFFFFFFFu);
  }
}

// Pages 1 and the last of image block `logical` stand on block `phys` of device d.
inline void ExpectImageBlock(JobRig& job, unsigned d, u32 phys, u32 logical) {
  for (u32 pg : {1u, JobRig::kPages - 1})
    EXPECT_EQ(job.DevicePage(d, phys, pg), job.ImagePage(logical, pg))
        << "device " << d << " block " << phys << " page " << pg << " should hold image block " << logical;
}
inline void ExpectImagePage0(JobRig& job, unsigned d, u32 phys, u32 logical) {
  EXPECT_EQ(job.DevicePage(d, phys, 0), job.ImagePage(logical, 0))
      << "device " << d << " block " << phys << " page 0 should hold image block " << logical;
}
// Nothing was programmed past page 0 (a factory-bad block or one left out).
inline void ExpectUnwritten(JobRig& job, unsigned d, u32 phys) {
  for (u32 pg : {1u, JobRig::kPages - 1})
    EXPECT_EQ(job.DevicePage(d, phys, pg), std::vector<u8>(JobRig::kPageBytes, 0xFF))
        << "device " << d << " block " << phys << " page " << pg << " was written";
}
// Power-up with the given factory bad blocks, then program and verify the
// whole image: every socket passes.
inline void UpProgramVerify(JobRig& job, const std::vector<u32> (&bad)[4]) {
  job.Up(bad);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  ASSERT_TRUE(job.host().raises.empty());
}

// The next job on the same devices: a new engine powered up with the given
// "bad block detection".
inline void NextJob(JobRig& job, u32 detection) {
  job.Down();
  job.host().evt_log.clear();
  job.host().fail_reports.clear();
  job.Set("bad block detection", detection);
  job.Up();
}
// A re-programming job on the same devices: power-up with the given detection,
// erase, program and verify; every socket passes.
inline void ReprogramJob(JobRig& job, u32 detection) {
  NextJob(job, detection);
  ASSERT_TRUE(job.host().fail_reports.empty());
  ASSERT_TRUE(job.host().raises.empty());
  ImagePageInfo w = job.Window();
  ASSERT_EQ(job.e->Erase(), OP_PASS);
  ASSERT_EQ(job.e->Program(w), OP_PASS);
  ASSERT_EQ(job.e->Verify(w), OP_PASS);
  ASSERT_TRUE(job.host().fail_reports.empty());
}
inline bool Logged(JobRig& job, const std::string& line) {
  for (const std::string& l : job.host().evt_log)
    if (l == line) return true;
  return false;
}
// Socket fail reports whose mask holds socket index s.
inline std::vector<SimHost::FailReport> ReportsOf(JobRig& job, unsigned s) {
  std::vector<SimHost::FailReport> r;
  for (const SimHost::FailReport& f : job.host().fail_reports)
    if (f.mask & (1u << s)) r.push_back(f);
  return r;
}
