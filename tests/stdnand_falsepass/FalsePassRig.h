// Whole jobs on four simulated sockets, one of them faulty, on each image path:
// the job as the host runs it (power-up, erase, blank check, program, verify),
// what the host was told, and what each device holds afterwards.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HostRaise.h"
#include "JobRig.h"
#include "MTI_29F1G16ABBDAH4_VFBGA63.h"

struct FpPath {
  const char* name;
  SimBoard::Variant variant;
  bool force_std;  // DEVPARMS flags3 bit 2
  bool quillfast;  // windows eligible for the Quillfast pipeline
  bool counts8;    // FPGA with 8-bit error counts (accepts page allowances above 14)
  bool sm;         // the program and verify passes run on the page state machine
};

constexpr FpPath kFpStd = {"Standard", SimBoard::kStandard, false, false, false, false};
constexpr FpPath kFpForcedStd = {"ForcedStdF116", SimBoard::kAccelF116, true, false, true, false};
constexpr FpPath kFpF111 = {"SmF111", SimBoard::kAccelF111, false, false, false, true};
constexpr FpPath kFpF116 = {"SmF116", SimBoard::kAccelF116, false, false, true, true};
constexpr FpPath kFpF117 = {"QfF117", SimBoard::kQuillF117, false, true, true, false};
constexpr FpPath kFpF112 = {"QfF112", SimBoard::kQuillF112, false, true, false, false};

// When the host runs the separate verify: "Verify After Programming" and the
// host's operation code during the verify.
struct FpVerify {
  const char* name;
  bool after_prog;
  u32 op;
};
constexpr FpVerify kVerifyOff = {"VapOff", false, 5};
constexpr FpVerify kVerifyOnOp5 = {"VapOnOp5", true, 5};
constexpr FpVerify kVerifyOnOp10 = {"VapOnOp10", true, 10};

inline void PrintTo(const FpPath& p, std::ostream* os) { *os << p.name; }
inline void PrintTo(const FpVerify& v, std::ostream* os) { *os << v.name; }

class FpRig : public JobRig {
 public:
  static constexpr u32 kImageBlocks = 3;

  FpRig(const FpPath& p, const SimBoardConfig& config) : JobRig(config), path(p), m_flags3(_parms.flags3) {
    if (p.force_std) _parms.flags3 |= 0x4u;
    Set("Bad block handling type", 1);
  }
  explicit FpRig(const FpPath& p) : FpRig(p, SimBoard::ConfigFor(p.variant)) {}
  ~FpRig() {
    Down();
    _parms.flags3 = m_flags3;
  }

  FpPath path;

  ImagePageInfo QWindow(u32 first, u32 count) {
    ImagePageInfo w = Window(first, count, first);
    w.xfer_mode = path.quillfast ? 4 : 0;
    return w;
  }
  ImagePageInfo QWindow() { return QWindow(0, (u32)(host().image.size() / kBlockBytes)); }

  // Physical block of a logical block on a device that skips `bad`.
  static u32 SkipPhys(u32 logical, const std::vector<u32>& bad) {
    u32 b = 0, good = 0;
    for (;; ++b) {
      if (std::find(bad.begin(), bad.end(), b) != bad.end()) continue;
      if (good++ == logical) return b;
    }
  }
  // Every page of the image's blocks on the device's skip layout.
  bool HoldsImage(unsigned d, const std::vector<u32>& bad, const std::vector<u8>& image) {
    for (u32 b = 0; b < image.size() / kBlockBytes; ++b)
      for (u32 p = 0; p < kPages; ++p) {
        const u8* want = image.data() + ((size_t)b * kPages + p) * kPageBytes;
        if (DevicePage(d, SkipPhys(b, bad), p) != std::vector<u8>(want, want + kPageBytes)) return false;
      }
    return true;
  }
  // DUTs named by a fail report (time-out bits 4..7 count for their DUT).
  u16 Reported() const {
    u16 m = 0;
    for (const auto& r : const_cast<FpRig*>(this)->host().fail_reports) m |= (u16)((r.mask | r.mask >> 4) & 0xF);
    return m;
  }
  // The host's choice of the socket the single-socket port reads.
  void SelectReadDut(unsigned d) {
    SimFpga& f = board.Fpga();
    f.Poke(simmap::Reg(5), f.Peek(simmap::Reg(5), 2) | 0x200u, 2);
    f.Poke(simmap::Reg(6), (f.Peek(simmap::Reg(6), 2) & ~0x300u) | (d << 8), 2);
  }
  // Overwrites one word of a device page.
  void PutWord(unsigned d, u32 block, u32 page, u32 col, u16 value) { board.Dut(d).ProgramRaw(block, page, col, &value, 1); }
  u16 ImageWord(u32 block, u32 page, u32 col) {
    const u8* p = host().image.data() + ((size_t)block * kPages + page) * kPageBytes + 2 * col;
    return (u16)(p[0] << 8 | p[1]);
  }

 private:
  u32 m_flags3;
};
