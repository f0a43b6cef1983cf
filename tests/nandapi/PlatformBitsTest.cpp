// The platform binding's control bits, socket masks, wait states and socket-fail
// table on the simulated board.
#include "NandApiKit.h"

namespace {

class PlatformBits : public ::testing::Test {
 protected:
  SimBoard board;
  LM_Phapi& ph = theLM_Phapi;
  u16 R(u32 index) { return (u16)board.Fpga().Peek(simmap::Reg(index), 2); }
  void SetR(u32 index, u16 v) { board.Fpga().Poke(simmap::Reg(index), v, 2); }
};

TEST_F(PlatformBits, MaskConversions) {
  const struct {
    u16 dut, socket;
  } cases[] = {{0b0001, 0b1000}, {0b0110, 0b0110}, {0b1011, 0b1101}, {0, 0}, {0xF, 0xF}};
  for (const auto& c : cases) {
    SetR(6, (u16)(c.dut << 12 | 0x0300));
    EXPECT_EQ(ph.ActiveDUTMaskGet(), c.dut);
    EXPECT_EQ(ph.ActiveSocketMaskGet(), c.socket);
    EXPECT_EQ(ActiveSocketMaskGet(), c.socket);
  }
}

TEST_F(PlatformBits, SocketModes) {
  SetR(6, 0x0800);  // byte swap on, kept throughout
  ph.SetSingleSktMode(3);
  EXPECT_EQ(R(6), 0x4A00);
  EXPECT_NE(R(5) & 0x200, 0);
  unsigned short socket = 0, dut = 0;
  EXPECT_TRUE(ph.ActiveReadSocketGet(&socket));
  EXPECT_EQ(socket, 2);
  EXPECT_TRUE(ph.ActiveReadDUTGet(&dut));
  EXPECT_EQ(dut, 3);
  ph.SetSingleSktMode(0);
  EXPECT_EQ(R(6), 0x0800);
  EXPECT_NE(R(5) & 0x200, 0);
  ph.SetGangSktMode(0xF);
  EXPECT_EQ(R(6), 0xF800);
  EXPECT_EQ(R(5) & 0x200, 0);
  EXPECT_FALSE(ph.ActiveReadSocketGet(&socket));

  SimHost& host = board.Host();
  EXPECT_EQ(kit::RaiseOf(host, [&] { ph.SetGangSktMode(16); }).code, EXC_ARG_RANGE);
  EXPECT_EQ(kit::RaiseOf(host, [&] { ph.SetSingleSktMode(5); }).code, EXC_ARG_RANGE);
}

TEST_F(PlatformBits, WithoutHostOutOfRangeModesGoOn) {
  LM_Phapi::m_flashapi_p = nullptr;
  board.Debug()->Clear();
  ph.SetSingleSktMode(6);  // (6 - 1) modulo 4 = DUT index 1
  EXPECT_EQ(R(6) & 0xF300, 0x2100);
  ph.SetGangSktMode(0x13);
  EXPECT_EQ(R(6) & 0xF000, 0x3000);
  EXPECT_EQ(board.Debug()->Count("Error at LM_Phapi line "), 2u);
  board.RefreshPlatform();
}

TEST_F(PlatformBits, ModeBits) {
  ph.SetNandLegacyMode(true);
  EXPECT_EQ(R(26), 0x10);
  ph.EnableHWByteSwap(false);
  ph.EnableAddressShift(true);  // swap off: shift bit cleared
  EXPECT_EQ(R(26), 0x10);
  ph.EnableAddressShift(false);
  EXPECT_EQ(R(26), 0x12);
  ph.EnableHWByteSwap(true);
  ph.EnableAddressShift(false);
  EXPECT_EQ(R(26), 0x10);
  ph.Set32BitAddressShift(1);
  EXPECT_EQ(R(26), 0x410);
  ph.Set32BitAddressShift(0);
  EXPECT_EQ(R(26), 0x12);
  ph.Set32BitAddressShift(2);
  EXPECT_EQ(R(26), 0x10);
  ph.SetGNGWSBit(true);
  EXPECT_EQ(R(5), 0x80);
  ph.SetNandLegacyMode(false);
  EXPECT_EQ(R(26), 0);
}

TEST_F(PlatformBits, WaitStates) {
  SimFpga& f = board.Fpga();
  ASSERT_EQ(ph.m_board_type, 1u);
  EXPECT_EQ(ph.m_ws_detected, 3u);
  f.Poke(simmap::kCs3Option, 0x8005, 4);  // wait states 0, patch bit set
  ph.SetFPGAAccessWS(7);
  EXPECT_EQ(f.Peek(simmap::kCs3Option, 4), 0x75u);
  EXPECT_TRUE(board.Debug()->Contains("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n"));
  ph.SetFPGAAccessWS(-1);
  EXPECT_EQ(f.Peek(simmap::kCs3Option, 4), 0x35u);
  EXPECT_EQ(kit::RaiseOf(board.Host(), [&] { ph.SetFPGAAccessWS(16); }).code, EXC_ARG_RANGE);
  EXPECT_EQ(kit::RaiseOf(board.Host(), [&] { ph.SetFPGAAccessWS(-2); }).code, EXC_ARG_RANGE);
  EXPECT_EQ(f.Peek(simmap::kCs3Option, 4), 0x35u);
}

TEST(PlatformBoards, BoardTypeTwoAndUnknown) {
  SimBoardConfig c;
  c.board_type = 2;
  c.chip_select_wait_states = 5;
  {
    SimBoard board(c);
    EXPECT_EQ(theLM_Phapi.m_board_type, 2u);
    EXPECT_EQ(theLM_Phapi.m_ws_detected, 5u);
    board.Fpga().Poke(simmap::kCs0Option, 0x8000, 4);
    theLM_Phapi.SetFPGAAccessWS(2);
    EXPECT_EQ(board.Fpga().Peek(simmap::kCs0Option, 4), 0x8020u);  // patch bit is board 1's only
  }
  c.board_type = 0;
  SimBoard board(c);
  EXPECT_EQ(theLM_Phapi.m_board_type, 0u);
  const SimHost::Raise r = kit::RaiseOf(board.Host(), [&] { theLM_Phapi.SetFPGAAccessWS(1); });
  EXPECT_EQ(r.code, EXC_BOARD_TYPE);
  EXPECT_EQ(r.message, "unknown Controller Board type");
}

TEST_F(PlatformBits, SocketFailTable) {
  ph.SocketFailStatusClear();
  ph.SocketFailStatusSet(AlgorithmTypes::VERIFY, 0b1010, 0x12345678ABull);
  for (int i = 0; i < 4; ++i) {
    AlgorithmTypes::DEV_OP_E op;
    unsigned long long addr;
    ph.SocketFailStatusGet(i, op, addr);
    EXPECT_EQ(op, (i == 1 || i == 3) ? AlgorithmTypes::VERIFY : AlgorithmTypes::NOFAILURE);
    EXPECT_EQ(addr, (i == 1 || i == 3) ? 0x12345678ABull : 0ull);
  }
  AlgorithmTypes::DEV_OP_E op;
  unsigned long long addr;
  EXPECT_EQ(kit::RaiseOf(board.Host(), [&] { ph.SocketFailStatusGet(-1, op, addr); }).message,
            "assert failed: nDUT>=0");
  EXPECT_EQ(kit::RaiseOf(board.Host(), [&] { ph.SocketFailStatusGet(4, op, addr); }).message,
            "assert failed: nDUT<MAX_SOCKET_NUM");
}

TEST_F(PlatformBits, HostSocketStateAndModuleShareTheMask) {
  board.Host().SocketStateSet(4, 2);  // socket 2 = DUT index 2
  EXPECT_EQ(ph.ActiveDUTMaskGet(), 0b1011);
  ph.SetGangSktMode(0b0100);
  EXPECT_EQ(ph.ActiveDUTMaskGet(), 0b0100);  // the last write wins
  board.Host().SocketStateSet(1, 4);
  EXPECT_EQ(ph.ActiveDUTMaskGet(), 0b0101);
  board.Host().SocketFailReport(AlgorithmTypes::PROGRAM, 0b0001, 0, 0);
  EXPECT_EQ(ph.ActiveDUTMaskGet(), 0b0100);
}

}  // namespace
