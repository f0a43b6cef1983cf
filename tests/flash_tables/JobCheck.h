// Checks of a whole job on the simulated board: which physical block of a
// device holds which image block, and blocks left as they were.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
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

// The blocks of [first, last] not in `bad`, ascending.
inline std::vector<u32> GoodBlocks(const std::vector<u32>& bad, u32 first, u32 last) {
  std::vector<u32> v;
  for (u32 b = first; b <= last; ++b)
    if (std::find(bad.begin(), bad.end(), b) == bad.end()) v.push_back(b);
  return v;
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
// The image's whole spare area of every page left unmarked.
inline void UnmarkImageSpare(JobRig& job) {
  std::vector<u8>& img = job.host().image;
  for (size_t pg = 0; pg < img.size() / JobRig::kPageBytes; ++pg)
    std::fill(img.begin() + (long)(pg * JobRig::kPageBytes + 2048), img.begin() + (long)((pg + 1) * JobRig::kPageBytes),
              (u8)0xFF);
}

// Fresh devices for the mark-table jobs: a factory mark in spare word 0 of page 0
// alone (device 0 block 3, device 3 block 1) and blocks whose page 0 is all 0x00
// (device 1 block 14, device 3 block 13).
const std::vector<u32> kWordZeroBad[4] = {{3}, {14}, {}, {1, 13}};
inline void PlantWordZeroMarks(JobRig& job) {
  job.board.Dut(0).SetBadBlock(3);
  job.board.Dut(3).SetBadBlock(1);
  const std::vector<u16> zeros(JobRig::kPageBytes / 2, 0x0000);
  job.board.Dut(1).ProgramRaw(14, 0, 0, zeros.data(), (u32)zeros.size());
  job.board.Dut(3).ProgramRaw(13, 0, 0, zeros.data(), (u32)zeros.size());
}
// Those blocks as planted: nothing written to them.
inline void ExpectWordZeroMarks(JobRig& job) {
  std::vector<u16> marked(JobRig::kPageBytes / 2, 0xFFFF), zeros(JobRig::kPageBytes / 2, 0x0000);
  marked[1024] = 0x0000;
  EXPECT_EQ(job.board.Dut(0).PageData(3, 0), marked);
  EXPECT_EQ(job.board.Dut(3).PageData(1, 0), marked);
  EXPECT_EQ(job.board.Dut(1).PageData(14, 0), zeros);
  EXPECT_EQ(job.board.Dut(3).PageData(13, 0), zeros);
  for (const auto& db : {std::make_pair(0u, 3u), std::make_pair(3u, 1u), std::make_pair(1u, 14u), std::make_pair(3u, 13u)})
    ExpectUnwritten(job, db.first, db.second);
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
