// The platform binding's control bits on the simulated board: what the frame's
// own tests leave to the board (the shared DUT mask, board 2, no host).
#include "NandApiKit.h"

namespace {

TEST(PlatformBits, WithoutHostOutOfRangeModesGoOn) {
  SimBoard board;
  LM_Phapi::m_flashapi_p = nullptr;
  board.Debug()->Clear();
  theLM_Phapi.SetSingleSktMode(6);  // (6 - 1) modulo 4 = DUT index 1
  EXPECT_EQ(board.Fpga().Peek(simmap::Reg(6), 2) & 0xF300, 0x2100u);
  theLM_Phapi.SetGangSktMode(0x13);
  EXPECT_EQ(board.Fpga().Peek(simmap::Reg(6), 2) & 0xF000, 0x3000u);
  EXPECT_EQ(board.Debug()->Count("Error at LM_Phapi line "), 2u);
  board.RefreshPlatform();
}

TEST(PlatformBits, BoardTwoHasNoPatchBit) {
  SimBoardConfig c;
  c.board_type = 2;
  c.chip_select_wait_states = 5;
  SimBoard board(c);
  EXPECT_EQ(theLM_Phapi.m_board_type, 2u);
  EXPECT_EQ(theLM_Phapi.m_ws_detected, 5u);
  board.Fpga().Poke(simmap::kCs0Option, 0x8000, 4);
  theLM_Phapi.SetFPGAAccessWS(2);
  EXPECT_EQ(board.Fpga().Peek(simmap::kCs0Option, 4), 0x8020u);
}

TEST(PlatformBits, HostSocketStateAndModuleShareTheMask) {
  SimBoard board;
  board.Host().SocketStateSet(4, 2);  // socket 2 = DUT index 2
  EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0b1011);
  theLM_Phapi.SetGangSktMode(0b0100);
  EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0b0100);  // the last write wins
  board.Host().SocketStateSet(1, 4);
  EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0b0101);
  board.Host().SocketFailReport(AlgorithmTypes::PROGRAM, 0b0001, 0, 0);
  EXPECT_EQ(theLM_Phapi.ActiveDUTMaskGet(), 0b0100);
}

}  // namespace
