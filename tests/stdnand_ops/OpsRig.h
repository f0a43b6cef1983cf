// Fixture of the engine operation tests: a simulated board of a chosen FPGA
// variant with four devices, the module's engine made by its start-up code and
// given the board's host, an image in the host and helpers that read the flash.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "EngineOf.h"
#include "HostRaise.h"
#include "LM_Phapi.h"
#include "MTI_29F1G16ABBDAH4_VFBGA63.h"
#include "OpsScheme.h"
#include "SimBoard.h"
#include "StdNand.h"
#include "lm_alg.h"

// One way of running the image operations.
struct OpsPath {
  const char* name;
  SimBoard::Variant variant;
  bool force_std;  // DEVPARMS flags3 bit 2
  bool quillfast;  // windows eligible for the Quillfast pipeline
};

constexpr OpsPath kStdPath = {"Standard", SimBoard::kStandard, false, false};
constexpr OpsPath kForcedStdPath = {"ForcedStandard", SimBoard::kAccelF116, true, false};
constexpr OpsPath kSmF111Path = {"StateMachineF111", SimBoard::kAccelF111, false, false};
constexpr OpsPath kSmF116Path = {"StateMachineF116", SimBoard::kAccelF116, false, false};
constexpr OpsPath kQfF117Path = {"QuillfastF117", SimBoard::kQuillF117, false, true};
constexpr OpsPath kQfF112Path = {"QuillfastF112", SimBoard::kQuillF112, false, true};

inline void PrintTo(const OpsPath& p, std::ostream* os) { *os << p.name; }
inline std::string PathName(const ::testing::TestParamInfo<OpsPath>& info) { return info.param.name; }

class OpsRig {
 public:
  static constexpr u32 kPages = 64;
  static constexpr u32 kPageWords = 1056;
  static constexpr u32 kPageBytes = 2112;
  static constexpr u32 kBlockBytes = kPages * kPageBytes;

  explicit OpsRig(const OpsPath& path = kStdPath) : OpsRig(path, SimBoard::ConfigFor(path.variant)) {}
  OpsRig(const OpsPath& path, const SimBoardConfig& config) : path(path), board(config), m_flags3(_parms.flags3) {
    if (path.force_std) _parms.flags3 |= 0x4u;
    g_ops_scheme = OpsSchemeConfig();
    Set("Bad block handling type", 1);
  }
  ~OpsRig() {
    Destroy();
    _parms.flags3 = m_flags3;
  }
  OpsRig(const OpsRig&) = delete;
  OpsRig& operator=(const OpsRig&) = delete;

  OpsPath path;
  SimBoard board;
  StdNand* e = nullptr;

  SimBoardHost& host() { return board.Host(); }
  // The path runs the page state machine (state-machine and Quillfast paths).
  bool Accelerated() const { return !path.force_std && path.variant.version != SimBoard::kStandard.version; }
  SimNandDevice& dut(unsigned i) { return board.Dut(i); }
  DebugCapture& debug() { return *board.Debug(); }
  void Set(const std::string& name, u32 value) { host().sf_values[name] = value; }
  void UseOpsScheme() { Set("Bad block handling type", kOpsSchemeId); }

  // The module's engine, or one a test made; `api` in place of the board's host.
  StdNand* Create(StdNand* made = nullptr, FlashProgAPI* api = nullptr) {
    if (made) {
      e = made;
    } else {
      KVAlgorithm* alg = AlgoCreate();
      EXPECT_NE(alg, nullptr);
      e = EngineOf(alg);
    }
    e->ProgApiPtrSet(api ? api : &host());
    return e;
  }
  StdNand* Init() {
    if (!e) Create();
    e->Initialize();
    m_initialized = true;
    return e;
  }
  // Initialize (once) and power up.
  StdNand* Up() {
    if (!m_initialized) Init();
    e->PowerUp();
    return e;
  }
  void Destroy() {
    if (e) KVAlgorithm::AlgorithmDestruct(e);
    e = nullptr;
  }

  // ---- Image ----
  // Pseudo-random pages whose first spare word (the bad-block mark) reads good.
  void MakeImage(u32 blocks, u32 seed = 1) {
    std::vector<u8>& img = host().image;
    img.resize((size_t)blocks * kBlockBytes);
    u32 x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < img.size(); ++i) {
      x = x * 1103515245u + 12345u;
      img[i] = (u8)(x >> 16);
    }
    for (size_t pg = 0; pg < img.size() / kPageBytes; ++pg) {
      img[pg * kPageBytes + 2048] = 0xFF;
      img[pg * kPageBytes + 2049] = 0xFF;
    }
  }
  u8* ImagePage(u32 block, u32 page) { return host().image.data() + ((size_t)block * kPages + page) * kPageBytes; }
  void FillPage(u32 block, u32 page, u8 value) { std::fill(ImagePage(block, page), ImagePage(block, page) + kPageBytes, value); }
  // A window over the host image from block `first`, in window memory of the
  // host's own (a copy of the image there; erased past the image's end), as a
  // streaming host hands it: nothing the module writes there alters the image.
  ImagePageInfo Window(u32 first, u32 blocks) {
    ImagePageInfo w = {};
    const u64 offset = (u64)first * kBlockBytes;
    std::vector<u8>& mem = m_windows.emplace_back((size_t)blocks * kBlockBytes, (u8)0xFF);
    const std::vector<u8>& img = host().image;
    if (offset < img.size())
      std::copy(img.begin() + (long)offset, img.begin() + (long)std::min<u64>(img.size(), offset + mem.size()),
                mem.begin());
    w.beg_data_p = mem.data();
    w.end_data_p = w.beg_data_p + mem.size() - 1;
    w.beg_data_offs = (u32)offset;
    w.beg_data_offs_hi = (u32)(offset >> 32);
    w.beg_sector = first;
    w.num_sectors = blocks;
    w.xfer_mode = path.quillfast ? 4 : 0;
    w.image_offs64 = ~(u64)0;
    return w;
  }

  // ---- Flash ----
  // Words of a device page as bytes in the image's order.
  std::vector<u8> FlashPage(unsigned d, u32 block, u32 page) {
    std::vector<u16> w = dut(d).PageData(block, page);
    std::vector<u8> b(w.size() * 2);
    for (size_t i = 0; i < w.size(); ++i) be16_put(&b[2 * i], w[i]);
    return b;
  }
  bool PageHolds(unsigned d, u32 phys, u32 page, const u8* expected) {
    std::vector<u8> f = FlashPage(d, phys, page);
    return std::equal(f.begin(), f.end(), expected);
  }
  // Every page of a physical block equals the image's logical block.
  bool BlockHolds(unsigned d, u32 phys, u32 logical) {
    for (u32 p = 0; p < kPages; ++p)
      if (!PageHolds(d, phys, p, ImagePage(logical, p))) return false;
    return true;
  }
  // Physical block of a logical block when the device skips `bad`.
  static u32 SkipPhys(u32 logical, const std::vector<u32>& bad) {
    u32 b = 0, good = 0;
    for (;; ++b) {
      if (std::find(bad.begin(), bad.end(), b) != bad.end()) continue;
      if (good++ == logical) return b;
    }
  }
  // The host's choice of the socket the single-socket port reads.
  void SelectReadDut(unsigned d) {
    SimFpga& f = board.Fpga();
    f.Poke(simmap::Reg(5), f.Peek(simmap::Reg(5), 2) | 0x200u, 2);
    f.Poke(simmap::Reg(6), (f.Peek(simmap::Reg(6), 2) & ~0x300u) | (d << 8), 2);
  }
  void Mark(unsigned d, u32 block, u32 page = 0) {
    const u16 w = 0x0000;
    dut(d).ProgramRaw(block, page, 1024, &w, 1);
  }

  // ---- What the host was told ----
  std::vector<SimHost::FailReport> Reports(AlgorithmTypes::DEV_OP_E op) {
    std::vector<SimHost::FailReport> r;
    for (const auto& f : host().fail_reports)
      if (f.op == op) r.push_back(f);
    return r;
  }
  u16 EnabledDuts() { return host().EnabledDutMask(); }
  SimHost::Raise RaiseOf(const std::function<void()>& f) { return ::RaiseOf(host(), f); }
  bool Posted(const std::string& line) {
    const auto& log = host().evt_log;
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  u64 Programs(unsigned d) { return dut(d).Stats().page_programs; }

 private:
  u32 m_flags3;
  bool m_initialized = false;
  std::deque<std::vector<u8>> m_windows;
};
