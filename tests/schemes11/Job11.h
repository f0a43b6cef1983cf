// A whole job of a file-system-header scheme on the simulated board.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

  // Factory marks in spare words 0 and 2 of page 0 (the FlashFX and ICERA mark
  // tables take a block as good when either word reads 0xFF in its low byte).
  void Up(const std::vector<u32> (&bad)[4]) {
    const u16 zero[3] = {0, 0, 0};
    for (unsigned d = 0; d < 4; ++d)
      for (u32 b : bad[d]) board.Dut(d).ProgramRaw(b, 0, 1024, zero, 3);
    JobRig::Up();
  }
  using JobRig::Up;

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
