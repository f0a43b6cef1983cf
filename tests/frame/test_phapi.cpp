// The platform binding: registration, raises, the event log, board detection,
// control bits and the socket-fail table.
#include <cstring>
#include <string>

#include "FrameFixture.h"

using Phapi = FrameFixture;

namespace {
std::string Repeat(char c, size_t n) { return std::string(n, c); }
}  // namespace

TEST_F(Phapi, EventLogSplitsAtLineBreaksAndInto85CharacterPieces) {
  LM_Phapi::LMRegisterAPI(&host);
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"short line", {"short line"}},
      {"a\n\r\nb", {"a", "b"}},
      {"a\r\nb", {"a\r", "b"}},
      {"\n", {}},
      {"", {}},
      {"x\ry\nz", {"x\ry", "z"}},
      {"x\ry", {"x", "y"}},
      {Repeat('q', 85), {Repeat('q', 85)}},
      {Repeat('q', 170), {Repeat('q', 85), Repeat('q', 85)}},
      {Repeat('q', 171), {Repeat('q', 85), Repeat('q', 85), "q"}},
      {"one\n" + Repeat('r', 86) + "\ntwo\n", {"one", Repeat('r', 85), "r", "two"}},
  };
  for (auto& c : cases) {
    host.evt_log.clear();
    Post2EvtLog(c.text.c_str());
    EXPECT_EQ(host.evt_log, c.lines) << "text: " << c.text;
  }
}

TEST_F(Phapi, WithoutAHostRaisesOnlyPrintAndOthersDoNothing) {
  ExcErrorMsg(EXC_CONFIG, 12, "stdnand", "boom");
  LM_Phapi::ExceptionThrow(EXC_POOL_FULL, 34, "LM_Phapi", nullptr);
  EXPECT_TRUE(dbg.Contains("Error at stdnand line 12: boom\n"));
  EXPECT_TRUE(dbg.Contains("Error at LM_Phapi line 34\n"));
  EXPECT_EQ(SysEvtChk(), 0);
  Post2EvtLog("nobody listens");
  EXPECT_FALSE(LM_Phapi::m_initialized);
  EXPECT_TRUE(host.evt_log.empty());
}

TEST_F(Phapi, WithAHostRaisesReachTheHost) {
  LM_Phapi::LMRegisterAPI(&host);
  EXPECT_TRUE(LM_Phapi::m_initialized);
  EXPECT_EQ(RaiseCode([] { ExcErrorMsg(EXC_ASSERT, 7, "x", "assert failed: a<b"); }), (u32)EXC_ASSERT);
  ASSERT_EQ(host.raises.size(), 1u);
  EXPECT_EQ(host.raises[0].line, 7u);
  EXPECT_EQ(host.raises[0].file, "x");
  EXPECT_EQ(host.raises[0].message, "assert failed: a<b");
  host.sys_evt_answers.push_back(1);
  EXPECT_NE(SysEvtChk(), 0);
}

TEST_F(Phapi, BoardDetectionFromTheChipSelects) {
  struct Case {
    int board;
    u32 ws;
  } cases[] = {{1, 5}, {2, 9}};
  for (auto& c : cases) {
    SimRegisterFile r(c.board);
    r.SetChipSelectWaitStates(c.ws);
    r.Bind();
    LM_Phapi::m_initialized = false;
    LM_Phapi::LMRegisterAPI(&host);
    EXPECT_EQ(theLM_Phapi.m_board_type, (u32)c.board);
    EXPECT_EQ(theLM_Phapi.m_ws_detected, c.ws);
    // Wait states go to that board's chip select and come back with -1.
    theLM_Phapi.SetFPGAAccessWS(3);
    u32 opt = c.board == 1 ? simmap::kCs3Option : simmap::kCs0Option;
    EXPECT_EQ((r.Peek(opt, 4) >> 4) & 0xF, 3u);
    theLM_Phapi.SetFPGAAccessWS(-1);
    EXPECT_EQ((r.Peek(opt, 4) >> 4) & 0xF, c.ws);
    EXPECT_EQ(RaiseCode([] { theLM_Phapi.SetFPGAAccessWS(16); }), (u32)EXC_ARG_RANGE);
    EXPECT_EQ((r.Peek(opt, 4) >> 4) & 0xF, c.ws);
    regs.Bind();
  }
}

TEST_F(Phapi, UnknownBoardRaisesAndWaitStatesAreRefused) {
  SimRegisterFile r(0);
  r.Bind();
  EXPECT_EQ(RaiseCode([&] { LM_Phapi::LMRegisterAPI(&host); }), (u32)EXC_BOARD_TYPE);
  EXPECT_EQ(host.raises.back().message, "unable to determine Controller Board type");
  EXPECT_EQ(RaiseCode([] { theLM_Phapi.SetFPGAAccessWS(2); }), (u32)EXC_BOARD_TYPE);
  EXPECT_EQ(host.raises.back().message, "unknown Controller Board type");
  regs.Bind();
}

TEST_F(Phapi, PatchesTheMemoryControllerBitOnBoardOne) {
  regs.Poke(simmap::kCs3Option, 0x8000 | (4 << 4), 4);
  LM_Phapi::LMRegisterAPI(&host);
  theLM_Phapi.SetFPGAAccessWS(-1);
  EXPECT_EQ(regs.Peek(simmap::kCs3Option, 4), 4u << 4);
  EXPECT_TRUE(dbg.Contains("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n"));
}

TEST_F(Phapi, SocketMasksAndModes) {
  LM_Phapi::LMRegisterAPI(&host);
  LM_Phapi& p = theLM_Phapi;
  const u32 reg6 = simmap::Reg(6), reg5 = simmap::Reg(5), reg26 = simmap::Reg(26);
  struct Mask {
    u16 dut, socket;
  } masks[] = {{0x1, 0x8}, {0x6, 0x6}, {0x3, 0xC}, {0xF, 0xF}, {0x0, 0x0}};
  for (auto& m : masks) {
    regs.Poke(reg6, (u32)m.dut << 12, 2);
    EXPECT_EQ(p.ActiveDUTMaskGet(), m.dut);
    EXPECT_EQ(p.ActiveSocketMaskGet(), m.socket);
  }
  p.SetSingleSktMode(3);
  EXPECT_EQ(regs.Peek(reg6, 2) & 0xF300, (2u << 8) | (1u << 14));
  unsigned short skt = 0;
  EXPECT_TRUE(p.ActiveReadSocketGet(&skt));
  EXPECT_EQ(skt, 2);
  p.SetSingleSktMode(0);
  EXPECT_EQ(regs.Peek(reg6, 2) & 0xF300, 0u);
  EXPECT_TRUE(regs.Peek(reg5, 2) & 0x200);
  p.SetGangSktMode(0xF);
  EXPECT_EQ(p.ActiveDUTMaskGet(), 0xF);
  EXPECT_FALSE(regs.Peek(reg5, 2) & 0x200);
  EXPECT_EQ(RaiseCode([&] { p.SetGangSktMode(16); }), (u32)EXC_ARG_RANGE);
  EXPECT_EQ(RaiseCode([&] { p.SetSingleSktMode(5); }), (u32)EXC_ARG_RANGE);

  regs.Poke(reg26, 0x2, 2);
  p.EnableHWByteSwap(false);
  p.EnableAddressShift(true);  // byte swap off: the shift bit is the inverse
  EXPECT_EQ(regs.Peek(reg26, 2) & 0x2, 0u);
  p.EnableHWByteSwap(true);
  p.EnableAddressShift(true);
  EXPECT_EQ(regs.Peek(reg26, 2) & 0x2, 0x2u);
  p.Set32BitAddressShift(1);
  EXPECT_EQ(regs.Peek(reg26, 2) & 0x402, 0x400u);
  p.Set32BitAddressShift(2);
  EXPECT_EQ(regs.Peek(reg26, 2) & 0x402, 0u);
  p.SetNandLegacyMode(true);
  EXPECT_EQ(regs.Peek(reg26, 2) & 0x10, 0x10u);
}

TEST_F(Phapi, SocketFailTable) {
  LM_Phapi::LMRegisterAPI(&host);
  LM_Phapi& p = theLM_Phapi;
  p.SocketFailStatusSet(AlgorithmTypes::PROGRAM, 0xA, 0x123456789ull);
  for (int i = 0; i < 4; ++i) {
    AlgorithmTypes::DEV_OP_E op;
    unsigned long long addr;
    p.SocketFailStatusGet(i, op, addr);
    bool hit = i == 1 || i == 3;
    EXPECT_EQ(op, hit ? AlgorithmTypes::PROGRAM : AlgorithmTypes::NOFAILURE) << i;
    EXPECT_EQ(addr, hit ? 0x123456789ull : 0ull) << i;
  }
  AlgorithmTypes::DEV_OP_E op;
  unsigned long long addr;
  EXPECT_EQ(RaiseCode([&] { p.SocketFailStatusGet(-1, op, addr); }), (u32)EXC_ASSERT);
  EXPECT_EQ(host.raises.back().message, "assert failed: nDUT>=0");
  EXPECT_EQ(RaiseCode([&] { p.SocketFailStatusGet(4, op, addr); }), (u32)EXC_ASSERT);
  EXPECT_EQ(host.raises.back().message, "assert failed: nDUT<MAX_SOCKET_NUM");
}

namespace {
int g_calls[11];
template <int N>
void Callback() {
  ++g_calls[N];
}
}  // namespace

TEST_F(Phapi, InitCallbacksRunOnceAtInitializeAndTenAtMost) {
  void (*cbs[11])() = {Callback<0>, Callback<1>, Callback<2>, Callback<3>, Callback<4>, Callback<5>,
                       Callback<6>, Callback<7>, Callback<8>, Callback<9>, Callback<10>};
  for (auto cb : cbs) LM_Phapi::InitCallbackSet(cb);
  EXPECT_TRUE(dbg.Contains("LM_Phapi::InitCallbackSet: Max exceeded\n"));
  LM_Phapi::LMRegisterAPI(&host);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g_calls[i], 1) << i;
  EXPECT_EQ(g_calls[10], 0);
  EXPECT_TRUE(dbg.Contains("LM_Phapi: InitializeCallBack_9\n"));
}

TEST_F(Phapi, ClockMSKeepsRisingAcrossTheClockWrap) {
  cpu.SetClock(0xFFFFF000u);
  u32 before = LM_Phapi::ClockMS();
  cpu.SetClock(0x500u);
  u32 after = LM_Phapi::ClockMS();
  EXPECT_GT(after, before);
  EXPECT_EQ(after, 0x500u / 1000 + 4294967u);
}

TEST_F(Phapi, DebugMessagesGoToTheEventLogWhenTheSettingIsOn) {
  zn_printf("before %d\n", 1);
  EXPECT_TRUE(dbg.Contains("before 1\n"));
  host.sf_values["Debug Messages in Eventlog"] = 1;
  LM_Phapi::LMRegisterAPI(&host);
  int n = zn_printf("value %d\n", 42);
  EXPECT_EQ(n, 9);
  ASSERT_FALSE(host.evt_log.empty());
  EXPECT_EQ(host.evt_log.back(), "value 42");
  std::string big(1500, 'z');
  zn_printf("%s", big.c_str());
  size_t posted = 0;
  for (auto& l : host.evt_log)
    if (l[0] == 'z') posted += l.size();
  EXPECT_EQ(posted, 999u);
}

TEST_F(Phapi, AllocationTrackingList) {
  int a, b, c;
  AddMallocInfo(&a, 10, "one.cpp");
  AddMallocInfo(&b, 20, "two.cpp");
  AddMallocInfo(&c, 30, "three.cpp");
  RemoveMallocInfo(&b);
  RemoveMallocInfo(&b);  // no record left for it: nothing happens
  EXPECT_EQ(MallocInfoCount(), 2);
  DumpMallocInfo();
  EXPECT_TRUE(dbg.Contains("one.cpp line 10\n"));
  EXPECT_TRUE(dbg.Contains("three.cpp line 30\n"));
  EXPECT_FALSE(dbg.Contains("two.cpp"));
}
