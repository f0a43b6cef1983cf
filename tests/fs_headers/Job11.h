// A whole job of a file-system-header scheme on the simulated board.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BadBlockMgr.h"
#include "HostException.h"
#include "JobRig.h"

namespace job11 {

typedef std::vector<u8> Bytes;

class Job : public JobRig {
 public:
  Job(u32 scheme, u32 blocks) {
    Set("Bad block handling type", scheme);
    MakeImage(blocks, scheme * 0x9E3779B9u);
  }

  // The image leaves the whole spare area of every page unmarked (the FlashFX
  // 3.0 mark table reads spare words 0 and 2 of the mark pages).
  void ClearImageSpare() {
    std::vector<u8>& img = host().image;
    for (size_t pg = 0; pg < img.size() / kPageBytes; ++pg)
      std::fill(img.begin() + (long)(pg * kPageBytes + 2048), img.begin() + (long)((pg + 1) * kPageBytes), (u8)0xFF);
  }

  // Factory marks in spare words 0 to 2 of page 0.
  void Up(const std::vector<u32> (&bad)[4]) {
    const u16 zero[3] = {0, 0, 0};
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) board.Dut(d).ProgramRaw(b, 0, 1024, zero, 3);
    JobRig::Up();
  }
  using JobRig::Up;

  // The whole image as one window with its size given to the host: the
  // power-up reports nothing, and the window programs and verifies.
  void RunWholeImage(ImagePageInfo& w) {
    ASSERT_TRUE(host().raises.empty()) << host().raises[0].message;
    ASSERT_TRUE(host().fail_reports.empty());
    host().params[18] = std::to_string(host().image.size());
    w = Window();
    ASSERT_EQ(e->Program(w), OP_PASS);
    ASSERT_EQ(e->Verify(w), OP_PASS);
    ASSERT_TRUE(host().fail_reports.empty());
  }

  // A second job on the same devices: the power-up lists exactly bad[d] on
  // socket d and reports nothing, and `w` verifies; then the devices are erased
  // and programmed again.
  void Again(const std::vector<u32> (&bad)[4], ImagePageInfo& w) {
    Down();
    host().ClearRecords();
    JobRig::Up();
    ASSERT_TRUE(host().raises.empty()) << host().raises[0].message;
    EXPECT_TRUE(host().fail_reports.empty());
    for (unsigned d = 0; d < 4; ++d) {
      ASSERT_EQ(e->m_bb_mgr_p->m_bb_listed[d], bad[d].size()) << d;
      for (u32 i = 0; i < bad[d].size(); ++i) EXPECT_EQ(e->m_bb_mgr_p->m_bb_list[d][i].dwBlock, bad[d][i]) << d;
    }
    EXPECT_EQ(e->Verify(w), OP_PASS);
    ASSERT_EQ(e->Erase(), OP_PASS);
    ASSERT_EQ(e->Program(w), OP_PASS);
    EXPECT_EQ(e->Verify(w), OP_PASS);
    EXPECT_TRUE(host().fail_reports.empty());
  }

  // The code of the raise `f` ends with (0: none); its message to `message`.
  static u32 RaiseOf(const std::function<void()>& f, std::string* message = nullptr) {
    try {
      f();
    } catch (const HostException& x) {
      if (message) *message = x.message;
      return x.code;
    }
    return 0;
  }
};

// Bytes of a device page in the stream order of a 16-bit device (pairs exchanged back).
inline Bytes Natural(Bytes b) {
  for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
  return b;
}

}  // namespace job11
