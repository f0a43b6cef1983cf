// A whole device session on four DUTs at once, through NANDHardwareAPI alone:
// reset, read ID, erase, program (one DUT with its own page through registers
// 0..3), read back, and a bit flip counted per socket.
#include "NandApiKit.h"

namespace {

constexpr u32 kWords = 1056;
constexpr u32 kBlock = 5, kPage = 3, kRow = kBlock * 64 + kPage;

u16 Common(u32 i) { return (u16)(i * 0x0101u ^ 0x5A3C); }
u16 Own(u32 i) { return (u16)(0xFFFFu - i); }

TEST(BusLevel, FourDutSession) {
  kit::Bench b(SimBoard::kStandard);
  b.Ready();
  NANDHardwareAPI& api = *b.api;

  // Reset and ID.
  b.Cmd(0xFF);
  ASSERT_EQ(b.WaitStatus(), 0);
  b.board.Dut(1).SetDeviceIdFault(0xDA);
  b.Cmd(0x90);
  b.Addr(0x00);
  const unsigned char id[2] = {0x2C, 0xB1};
  EXPECT_EQ(api.DataCompareBuff8(&id[0], 1), 0);
  EXPECT_EQ(api.DataCompareBuff8(&id[1], 1), 0b0010);
  EXPECT_EQ(api.m_dut_data_reg[1].Get(), 0xDA);

  // Erase the block (it holds old data on every DUT).
  const std::vector<u16> old(kWords, 0x0000);
  for (unsigned d = 0; d < 4; ++d) b.board.Dut(d).ProgramRaw(kBlock, 0, 0, old.data(), kWords);
  b.Cmd(0x60);
  b.PageAddr(kRow, false);
  b.Cmd(0xD0);
  ASSERT_EQ(b.WaitStatus(30000), 0);
  for (unsigned d = 0; d < 4; ++d) EXPECT_TRUE(b.board.Dut(d).IsBlockErased(kBlock));

  // Program: DUT index 2 takes its own words through registers 0..3.
  b.Cmd(0x80);
  b.PageAddr(kRow);
  for (u32 i = 0; i < kWords; ++i) {
    for (unsigned d = 0; d < 4; ++d) api.m_addr_reg[d] = d == 2 ? Own(i) : Common(i);
    const u16 saved = api.m_addr_sel_reg.Get();
    api.m_addr_sel_reg = (u16)0xFFFF;
    api.m_gang_port = (u16)0;
    api.m_addr_sel_reg = saved;
    for (unsigned d = 0; d < 4; ++d) api.m_addr_reg[d] = (u16)0;
  }
  b.Cmd(0x10);
  ASSERT_EQ(b.WaitStatus(750), 0);
  for (unsigned d = 0; d < 4; ++d) {
    const std::vector<u16> page = b.board.Dut(d).PageData(kBlock, kPage);
    for (u32 i = 0; i < kWords; ++i) ASSERT_EQ(page[i], d == 2 ? Own(i) : Common(i)) << "dut " << d << " word " << i;
  }

  // Read back with a flip of two bits on DUT index 1.
  b.board.Dut(1).InjectReadBitFlip(kBlock, kPage, 700, 0x0300);
  auto read_setup = [&] {
    b.Cmd(0x00);
    b.PageAddr(kRow);
    b.Cmd(0x30);
    ASSERT_EQ(b.WaitStatus(30), 0);
    b.Cmd(0x00);
  };
  const std::vector<u8> common = kit::Page16(kWords, Common);
  read_setup();
  EXPECT_EQ(api.DataCompareBuff16(kit::W(common), kWords), 0b0110);

  read_setup();
  u32 result[4] = {0, 0, 0, 0};
  EXPECT_EQ(api.DataCompareBuff16(kit::W(common), kWords, 1, result), 0b0110);
  EXPECT_EQ(result[1], 2u << 24 | 700u);  // counted on its own socket
  EXPECT_EQ(result[0], 0u);
  EXPECT_EQ(result[3], 0u);
  EXPECT_EQ(result[2] & 0xFFFFFFu, 0u);  // the own page differs from word 0 on

  // Per-DUT expected words (register 26 bit 3): every DUT matches its own page.
  read_setup();
  u16 failing = 0;
  for (u32 i = 0; i < kWords; ++i) {
    for (unsigned d = 0; d < 4; ++d) api.m_addr_reg[d] = d == 2 ? Own(i) : Common(i);
    api.m_nand_mode_reg |= (u16)0x8;
    failing |= api.m_gang_port.Get();
    api.m_nand_mode_reg &= (u16)~0x8u;
  }
  EXPECT_EQ(failing, 0b0010);
}

TEST(BusLevel, NothingReachesDevicesWithoutPowerOrAccess) {
  kit::Bench b(SimBoard::kStandard);
  b.api->InitPins(8, 166, 167, 165, 164);
  b.api->PinSet(8, PIN_LOW);
  b.board.Host().Supply1Set(180, 0);  // powered, but device access off
  b.Cmd(0xFF);
  EXPECT_EQ(b.board.Dut(0).Stats().resets, 0u);
  EXPECT_EQ(b.WaitStatus(3), 0xF);  // floating bus never reads ready
  b.board.Host().DeviceIOEnable(1);
  b.board.Host().Supply1Set(0, 0);
  b.Cmd(0xFF);
  EXPECT_EQ(b.board.Dut(0).Stats().resets, 0u);
  b.board.PowerOn();
  b.Cmd(0xFF);
  EXPECT_EQ(b.board.Dut(0).Stats().resets, 1u);
}

TEST(BusLevel, ChipEnableAndActiveMaskSelectDuts) {
  kit::Bench b(SimBoard::kStandard);
  b.Ready();
  b.api->PinSet(8, PIN_HIGH);
  b.fpga().Poke(simmap::Reg(4), 0xF & ~0b0100u, 4);  // only DUT index 2 selected
  b.Cmd(0xFF);
  b.board.Host().SocketStateSet(4, 4);  // DUT index 0 inactive
  b.fpga().Poke(simmap::Reg(4), 0, 4);
  b.Cmd(0xFF);
  const u64 want[4] = {0, 1, 2, 1};
  for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(b.board.Dut(d).Stats().resets, want[d]) << d;
  // An inactive DUT is not compared; an empty socket floats.
  b.board.Dut(3).SetPresent(false);
  EXPECT_EQ(b.WaitStatus(), 0b1000);
}

TEST(BusLevel, SingleSocketPortReadsTheSelectedDut) {
  kit::Bench b(SimBoard::kStandard);
  b.Ready();
  for (unsigned d = 0; d < 4; ++d) {
    const u16 w = (u16)(0x100 + d);
    b.board.Dut(d).ProgramRaw(0, 0, 0, &w, 1);
  }
  b.Cmd(0x00);
  b.PageAddr(0);
  b.Cmd(0x30);
  ASSERT_EQ(b.WaitStatus(), 0);
  b.Cmd(0x00);
  LM_PhapiEnsureInit();
  theLM_Phapi.SetSingleSktMode(3);
  EXPECT_EQ(Reg16(theLM_Phapi.SingleSktBaseAddrGet()).Get(), 0x102);
  EXPECT_EQ(b.board.Dut(0).Stats().data_reads, b.board.Dut(1).Stats().data_reads);
  theLM_Phapi.SetGangSktMode(0xF);
  EXPECT_EQ(Reg16(theLM_Phapi.SingleSktBaseAddrGet()).Get(), SimFpga::kFloat);  // outside single mode
  EXPECT_FALSE(b.fpga().misuse.empty());
}

}  // namespace
