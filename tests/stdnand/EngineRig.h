// Fixture of the engine tests: a simulated board with four devices, the module's
// engine made by its own start-up code and given the board's host, the way the
// host's signal-3 exchange does.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineOf.h"
#include "HostRaise.h"
#include "LM_Phapi.h"
#include "MTI_29F1G16ABBDAH4_VFBGA63.h"
#include "SimBoard.h"
#include "StdNand.h"
#include "TestScheme.h"
#include "lm_alg.h"

class EngineRig {
 public:
  explicit EngineRig(const SimBoardConfig& config = SimBoardConfig()) : board(config) {
    host().sf_values["Bad block handling type"] = 1;
  }
  explicit EngineRig(SimBoard::Variant v) : EngineRig(SimBoard::ConfigFor(v)) {}
  ~EngineRig() { Destroy(); }
  EngineRig(const EngineRig&) = delete;
  EngineRig& operator=(const EngineRig&) = delete;

  SimBoard board;
  StdNand* e = nullptr;

  SimBoardHost& host() { return board.Host(); }
  SimNandDevice& dut(unsigned i) { return board.Dut(i); }
  DebugCapture& debug() { return *board.Debug(); }

  void Set(const std::string& name, u32 value) { host().sf_values[name] = value; }
  void UseTestScheme() { Set("Bad block handling type", kTestSchemeId); }

  // The module's start-up: AlgoCreate, then the host interface handed over.
  StdNand* Create() {
    KVAlgorithm* alg = AlgoCreate();
    EXPECT_NE(alg, nullptr);
    e = EngineOf(alg);
    alg->ProgApiPtrSet(&host());
    return e;
  }
  StdNand* Init() {
    if (!e) Create();
    e->Initialize();
    return e;
  }
  StdNand* Up() {
    Init();
    e->PowerUp();
    return e;
  }
  void Destroy() {
    if (e) KVAlgorithm::AlgorithmDestruct(e);
    e = nullptr;
  }
  TestScheme* scheme() const { return dynamic_cast<TestScheme*>(e->m_bb_mgr_p); }

  // Runs f; the raise it made (code 0 when none).
  SimHost::Raise RaiseOf(const std::function<void()>& f) { return ::RaiseOf(host(), f); }
  bool Posted(const std::string& line) const {
    const auto& log = board_host_log();
    return std::find(log.begin(), log.end(), line) != log.end();
  }
  size_t PostCount(const std::string& line) const {
    const auto& log = board_host_log();
    return (size_t)std::count(log.begin(), log.end(), line);
  }
  std::vector<SimHost::FailReport> Reports(AlgorithmTypes::DEV_OP_E op) {
    std::vector<SimHost::FailReport> r;
    for (const auto& f : host().fail_reports)
      if (f.op == op) r.push_back(f);
    return r;
  }
  // Factory bad-block mark: the first spare word of a page.
  void Mark(unsigned dut, u32 block, u32 page = 0, u16 value = 0x0000) {
    const u16 w = value;
    board.Dut(dut).ProgramRaw(block, page, 1024, &w, 1);
  }
  void SpareWords(unsigned dut, u32 block, u32 page, const std::vector<u16>& words) {
    board.Dut(dut).ProgramRaw(block, page, 1024, words.data(), (u32)words.size());
  }

 private:
  const std::vector<std::string>& board_host_log() const {
    return const_cast<EngineRig*>(this)->board.Host().evt_log;
  }
};

// Resets the test scheme's settings and records (each test runs in its own process;
// this keeps a test's own set-up explicit).
inline void ResetTestScheme() {
  g_test_scheme = TestSchemeConfig();
  g_test_record = TestSchemeRecord();
}
