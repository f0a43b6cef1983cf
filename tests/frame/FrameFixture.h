// A host, an OS and a register file for the frame's tests.
#pragma once
#include <gtest/gtest.h>

#include <new>

#include "DebugCapture.h"
#include "FlashAlg64.h"
#include "HostException.h"
#include "LM_Phapi.h"
#include "SimCpu.h"
#include "fpga/SimRegisterFile.h"
#include "host/SimHost.h"

// A minimal pool-resident algorithm object on the frame defaults.
class TestAlg : public FlashAlg64 {
 public:
  TestAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sects) : FlashAlg64(parms, pins, sects) {
    m_algo_type = ALGO_TYPE_STDNAND | ALGO_TYPE_IN_POOL;
    ++live;
  }
  ~TestAlg() override {
    --live;
    ++destroyed;
  }
  // As the engine does: the pool bit stays out of the answer.
  ALGO_TYPE_E AlgoTypeGet() override { return (ALGO_TYPE_E)(m_algo_type & 0xFFFF); }
  static int live, destroyed;
  static TestAlg* Create(DEVPARMS* parms) {
    void* p = LM_Phapi::AlignedObjGet(sizeof(TestAlg), alignof(TestAlg));
    return p ? new (p) TestAlg(parms, nullptr, nullptr) : nullptr;
  }
};

struct FrameFixture : ::testing::Test {
  DebugCapture dbg;
  SimCpu cpu;
  SimRegisterFile regs{1};
  SimHost host;
  DEVPARMS parms{};
  FrameFixture() {
    regs.Bind();
    parms.supply1 = 180;
    parms.supply2 = 800;
    parms.supply3 = 170;
    parms.num_blocks = 1024;
  }
  // Raises 'code' through the host: the call throws HostException.
  template <class F>
  static u32 RaiseCode(F&& f) {
    try {
      f();
    } catch (const HostException& e) {
      return e.code;
    }
    return 0;
  }
};
