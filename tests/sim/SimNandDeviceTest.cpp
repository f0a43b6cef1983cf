// The simulated NAND device alone, driven cycle by cycle the way the engine does.
#include <gtest/gtest.h>

#include <vector>

#include "nand/SimNandDevice.h"

namespace {

constexpr u64 kPollNs = 1000;

// Status polls 1 us apart until ready: the count of busy reads, or -1 past the budget.
int PollsUntilReady(SimNandDevice& d, int budget = 100000) {
  d.Command(0x70);
  for (int n = 0; n <= budget; n++) {
    if (d.ReadData() & SimNandDevice::kStatusReady) return n;
    d.Clock().Advance(kPollNs);
  }
  return -1;
}

void SendAddress(SimNandDevice& d, u32 col, u32 row) {
  const SimNandGeometry& g = d.Geometry();
  for (u32 i = 0; i < g.col_cycles; i++) d.Address((u8)(col >> (8 * i)));
  for (u32 i = 0; i < g.row_cycles; i++) d.Address((u8)(row >> (8 * i)));
}

u32 Row(const SimNandDevice& d, u32 block, u32 page) { return block * d.Geometry().pages_per_block + page; }

// Read command, address, confirm, status poll, back to data output.
int OpenPage(SimNandDevice& d, u32 block, u32 page, u32 col) {
  d.Command(0x00);
  SendAddress(d, col, Row(d, block, page));
  if (d.Geometry().large_page) d.Command(0x30);
  const int polls = PollsUntilReady(d);
  d.Command(0x00);
  return polls;
}

void ProgramPage(SimNandDevice& d, u32 block, u32 page, u32 col, const std::vector<u16>& words,
                 bool confirm = true) {
  d.Command(0x80);
  SendAddress(d, col, Row(d, block, page));
  for (u16 w : words) d.WriteData(w);
  if (confirm) d.Command(0x10);
}

void EraseBlock(SimNandDevice& d, u32 block) {
  d.Command(0x60);
  const u32 row = Row(d, block, 0);
  for (u32 i = 0; i < d.Geometry().row_cycles; i++) d.Address((u8)(row >> (8 * i)));
  d.Command(0xD0);
}

u8 StatusAfter(SimNandDevice& d) {
  EXPECT_GE(PollsUntilReady(d), 0);
  d.Command(0x70);
  return (u8)d.ReadData();
}

std::vector<u16> ReadId(SimNandDevice& d, int count) {
  d.Command(0x90);
  d.Address(0x00);
  std::vector<u16> out;
  for (int i = 0; i < count; i++) out.push_back(d.ReadData());
  return out;
}

SimNandGeometry SmallPage8() {
  SimNandGeometry g;
  g.bus_width = 8;
  g.blocks = 16;
  g.pages_per_block = 32;
  g.main_words = 512;
  g.spare_words = 16;
  g.col_cycles = 1;
  g.row_cycles = 2;
  g.large_page = false;
  g.maker_id = 0xEC;
  g.device_id = 0x75;
  g.mark_spare_word = 5;
  return g;
}

}  // namespace

TEST(SimNandDevice, IdBytesInOrder) {
  struct Case {
    const char* name;
    SimNandGeometry geo;
    std::vector<u8> extra;
    std::vector<u16> expected;
  };
  SimNandGeometry eight = SmallPage8();
  const std::vector<Case> cases = {
      {"default", SimNandGeometry(), {}, {0x2C, 0xB1, 0x00, 0x00}},
      {"extra", SimNandGeometry(), {0x15, 0x50}, {0x2C, 0xB1, 0x15, 0x50, 0x00}},
      {"8-bit", eight, {0x3F}, {0xEC, 0x75, 0x3F, 0x00}},
  };
  for (const Case& c : cases) {
    SimNandGeometry g = c.geo;
    g.extra_id = c.extra;
    SimNandDevice d(g);
    EXPECT_EQ(ReadId(d, (int)c.expected.size()), c.expected) << c.name;
    // A second ID command starts over at the maker code.
    EXPECT_EQ(ReadId(d, 1)[0], c.expected[0]) << c.name;
  }

  SimNandDevice d;
  d.SetDeviceIdFault(0xA1);
  EXPECT_EQ(ReadId(d, 2), (std::vector<u16>{0x2C, 0xA1}));
  d.SetMakerIdFault(0x98);
  EXPECT_EQ(ReadId(d, 2), (std::vector<u16>{0x98, 0xA1}));
  d.ClearFaults();
  EXPECT_EQ(ReadId(d, 2), (std::vector<u16>{0x2C, 0xB1}));
}

TEST(SimNandDevice, ReadReturnsToSetColumnAfterStatusPoll) {
  SimNandDevice d;
  std::vector<u16> page(1056);
  for (u32 i = 0; i < page.size(); i++) page[i] = (u16)(0x1000 + i);
  d.ProgramRaw(5, 3, 0, page.data(), (u32)page.size());

  // Mark-column read of the bad-block scan: column 1024, status poll, 0x00, data.
  EXPECT_GT(OpenPage(d, 5, 3, 1024), 0);
  EXPECT_EQ(d.ReadData(), 0x1000 + 1024);
  EXPECT_EQ(d.ReadData(), 0x1000 + 1025);
  // Status again, then 0x00: back at the set column, not where output stopped.
  d.Command(0x70);
  EXPECT_EQ(d.ReadData() & 0xC1, 0xC0);
  d.Command(0x00);
  EXPECT_EQ(d.ReadData(), 0x1000 + 1024);

  // Past the end of the page the bus reads ones.
  OpenPage(d, 5, 3, 1055);
  EXPECT_EQ(d.ReadData(), 0x1000 + 1055);
  EXPECT_EQ(d.ReadData(), 0xFFFF);

  // A read set-up without 0x30 (the die reset's) is accepted and starts no busy time.
  d.Command(0x00);
  SendAddress(d, 2, Row(d, 0, 0));
  EXPECT_EQ(PollsUntilReady(d), 0);
  d.Command(0x00);
  EXPECT_EQ(d.ReadData(), 0x1000 + 2);  // page register unchanged, column 2
  EXPECT_EQ(d.Stats().unknown_commands + d.Stats().stray_cycles, 0u);
}

TEST(SimNandDevice, ProgramOnlyClearsBits) {
  SimNandDevice d;
  ProgramPage(d, 2, 7, 0, {0xF0F0, 0x0000, 0xFFFF, 0x1234});
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC0);
  ProgramPage(d, 2, 7, 0, {0x0FFF, 0xFFFF, 0x00FF, 0xFFFF});
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC0);
  const std::vector<u16> want = {0x00F0, 0x0000, 0x00FF, 0x1234};
  for (u32 i = 0; i < want.size(); i++) EXPECT_EQ(d.ReadWord(2, 7, i), want[i]) << i;
  EXPECT_EQ(d.ReadWord(2, 7, 4), 0xFFFF);  // not written

  // A program from a column touches only the words from there on.
  ProgramPage(d, 2, 8, 1024, {0x00AA});
  StatusAfter(d);
  EXPECT_EQ(d.ReadWord(2, 8, 1023), 0xFFFF);
  EXPECT_EQ(d.ReadWord(2, 8, 1024), 0x00AA);

  // Read back through the bus.
  OpenPage(d, 2, 7, 0);
  for (u16 w : want) EXPECT_EQ(d.ReadData(), w);
}

TEST(SimNandDevice, EraseSetsOnlyThatBlockToOnes) {
  SimNandDevice d;
  for (u32 b : {9u, 10u, 11u})
    for (u32 p : {0u, 63u}) ProgramPage(d, b, p, 0, {0x0000}), StatusAfter(d);
  EXPECT_FALSE(d.IsBlockErased(10));
  EXPECT_EQ(d.StoredPages(), 6u);

  EraseBlock(d, 10);
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC0);
  EXPECT_TRUE(d.IsBlockErased(10));
  EXPECT_EQ(d.PageData(10, 63), std::vector<u16>(1056, 0xFFFF));
  EXPECT_FALSE(d.IsBlockErased(9));
  EXPECT_FALSE(d.IsBlockErased(11));
  EXPECT_EQ(d.ReadWord(9, 63, 0), 0x0000);
  EXPECT_EQ(d.ReadWord(11, 0, 0), 0x0000);
  EXPECT_EQ(d.StoredPages(), 4u);
}

TEST(SimNandDevice, BusyForItsTimeOnTheClock) {
  SimNandDevice d;
  const SimNandTiming& t = d.Timing();
  EXPECT_TRUE(d.IsReady());
  d.Command(0xFF);
  d.Clock().Advance(t.t_reset_ns - 1);
  EXPECT_FALSE(d.IsReady());
  d.Clock().Advance(1);
  EXPECT_TRUE(d.IsReady());

  // Status reads do not shorten a busy time.
  d.Command(0x00);
  SendAddress(d, 0, 0);
  d.Command(0x30);
  EXPECT_EQ(PollsUntilReady(d), (int)(t.t_read_ns / kPollNs));

  ProgramPage(d, 0, 0, 0, {0x0F0F});
  // A busy device takes status and reset only: this read set-up is dropped.
  d.Command(0x00);
  d.Address(0x00);
  EXPECT_EQ(d.Stats().ignored_while_busy, 2u);
  EXPECT_EQ(PollsUntilReady(d), (int)(t.t_prog_ns / kPollNs));

  // R/B# watch: time passes up to the limit or until ready, whichever comes first.
  EraseBlock(d, 0);
  const u64 start = d.Clock().Now();
  EXPECT_FALSE(d.WaitReady(t.t_erase_ns / 2));
  EXPECT_EQ(d.Clock().Now(), start + t.t_erase_ns / 2);
  EXPECT_TRUE(d.WaitReady(t.t_erase_ns));
  EXPECT_EQ(d.Clock().Now(), start + t.t_erase_ns);
  EXPECT_TRUE(d.IsBlockErased(0));

  // A board's clock in place of the device's own.
  SimClock board;
  d.SetClock(&board);
  d.ResetCounters();
  d.Command(0xFF);
  EXPECT_FALSE(d.IsReady());
  board.Advance(t.t_reset_ns);
  EXPECT_TRUE(d.IsReady());
  EXPECT_EQ(d.DeviceTimeNs(), t.t_reset_ns);

  const SimNandTiming typical, max = SimNandTiming::Maximum();
  EXPECT_EQ(std::vector<u64>({typical.t_read_ns, typical.t_prog_ns, typical.t_erase_ns, typical.t_reset_ns}),
            std::vector<u64>({25000, 200000, 2000000, 5000}));
  EXPECT_EQ(std::vector<u64>({max.t_read_ns, max.t_prog_ns, max.t_erase_ns, max.t_reset_ns}),
            std::vector<u64>({25000, 700000, 3000000, 500000}));
}

TEST(SimNandDevice, BusyCountedInReadsWhereATestSetsACount) {
  SimNandTiming t;
  t.read_polls = 4;
  t.program_polls = 7;
  t.erase_polls = 11;
  t.reset_polls = 2;
  SimNandDevice d(SimNandGeometry(), t);
  d.Command(0xFF);
  EXPECT_FALSE(d.IsReady());
  d.Clock().Advance(t.t_reset_ns);  // time does not end a counted busy time
  EXPECT_FALSE(d.IsReady());
  EXPECT_EQ(PollsUntilReady(d), 2);
  d.Command(0x00);
  SendAddress(d, 0, 0);
  d.Command(0x30);
  EXPECT_EQ(PollsUntilReady(d), 4);
  ProgramPage(d, 0, 0, 0, {0x0F0F});
  EXPECT_EQ(PollsUntilReady(d), 7);
  EraseBlock(d, 0);
  EXPECT_TRUE(d.WaitReady(0));  // R/B# ends it
  EXPECT_EQ(PollsUntilReady(d), 0);
}

TEST(SimNandDevice, WriteProtectShowsInStatusAndBlocksChanges) {
  SimNandDevice d;
  ProgramPage(d, 1, 0, 0, {0x0000});
  StatusAfter(d);
  d.SetWriteProtect(true);
  ProgramPage(d, 1, 1, 0, {0x0000});
  EXPECT_EQ(StatusAfter(d) & 0x80, 0);
  EraseBlock(d, 1);
  EXPECT_EQ(StatusAfter(d) & 0x80, 0);
  EXPECT_EQ(d.ReadWord(1, 0, 0), 0x0000);
  EXPECT_EQ(d.ReadWord(1, 1, 0), 0xFFFF);
  d.SetWriteProtect(false);
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC0);
}

TEST(SimNandDevice, ProgramFailKeepsBitsAndReportsFail) {
  SimNandDevice d;
  d.InjectProgramFail(4, 2);
  ProgramPage(d, 4, 2, 0, {0xFFFF, 0x00FF, 0x0F0F});
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC1);
  EXPECT_EQ(d.ReadWord(4, 2, 0), 0xFFFF);
  EXPECT_EQ(d.ReadWord(4, 2, 1), 0xFFFF);  // should have become 0x00FF
  EXPECT_EQ(d.ReadWord(4, 2, 2), 0x0F0F);

  // The fail bit belongs to the last operation: another page passes.
  ProgramPage(d, 4, 3, 0, {0x0000});
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC0);
  EXPECT_EQ(d.ReadWord(4, 3, 0), 0x0000);
  // A reset clears it too.
  ProgramPage(d, 4, 2, 0, {0x0000});
  EXPECT_EQ(StatusAfter(d) & 0x01, 0x01);
  d.Command(0xFF);
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC0);
}

TEST(SimNandDevice, EraseFailLeavesBlock) {
  SimNandDevice d;
  d.SetBadBlock(6, 0, 0x0000);
  d.InjectEraseFail(6);
  EraseBlock(d, 6);
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC1);
  EXPECT_EQ(d.ReadWord(6, 0, 1024), 0x0000);
  d.ClearFaults();
  EraseBlock(d, 6);
  EXPECT_EQ(StatusAfter(d) & 0xC1, 0xC0);
  EXPECT_TRUE(d.IsBlockErased(6));
}

TEST(SimNandDevice, StuckBusyNeverReady) {
  SimNandDevice d;
  d.SetStuckBusy(true);
  EXPECT_EQ(PollsUntilReady(d, 40000), -1);
  d.Command(0xFF);
  EXPECT_EQ(PollsUntilReady(d, 1000), -1);
  EXPECT_FALSE(d.IsReady());
  ProgramPage(d, 0, 0, 0, {0x0000});  // ignored
  d.SetStuckBusy(false);
  EXPECT_EQ(PollsUntilReady(d), 0);  // the reset's own busy time has passed
  EXPECT_EQ(d.StoredPages(), 0u);
}

TEST(SimNandDevice, BitFlipOnBusReadsOnly) {
  SimNandDevice d;
  ProgramPage(d, 3, 1, 0, {0x1111, 0x2222, 0x3333});
  StatusAfter(d);
  d.InjectReadBitFlip(3, 1, 1, 0x0101);
  OpenPage(d, 3, 1, 0);
  EXPECT_EQ(d.ReadData(), 0x1111);
  EXPECT_EQ(d.ReadData(), 0x2323);
  EXPECT_EQ(d.ReadData(), 0x3333);
  EXPECT_EQ(d.ReadWord(3, 1, 1), 0x2222);  // the array itself is intact
  // The same word of another page reads clean.
  OpenPage(d, 3, 2, 1);
  EXPECT_EQ(d.ReadData(), 0xFFFF);
}

TEST(SimNandDevice, BadBlockMarkReadAtMarkColumn) {
  SimNandDevice d;
  d.SetBadBlock(7, 1, 0x00F0);
  for (u32 p : {0u, 1u}) {
    OpenPage(d, 7, p, d.Geometry().mark_column());
    EXPECT_EQ(d.ReadData(), p == 1 ? 0x00F0 : 0xFFFF) << p;
  }
  EXPECT_FALSE(d.IsBlockErased(7));
  EXPECT_EQ(d.ReadWord(7, 1, 1023), 0xFFFF);
}

TEST(SimNandDevice, EmptySocketAndPowerOff) {
  SimNandDevice d;
  d.SetPresent(false);
  EXPECT_EQ(ReadId(d, 2), (std::vector<u16>{0x0000, 0x0000}));
  EXPECT_EQ(PollsUntilReady(d, 1000), -1);
  ProgramPage(d, 0, 0, 0, {0x0000});
  EXPECT_EQ(d.StoredPages(), 0u);
  d.SetFloatValue(0xFFFF);
  EXPECT_EQ(d.ReadData(), 0xFFFF);
  EXPECT_FALSE(d.IsReady());
  d.SetPresent(true);

  // Unpowered: cycles are dropped; power-on leaves the device idle and ready.
  d.SetFloatValue(SimNandDevice::kFloatDefault);
  ProgramPage(d, 0, 0, 0, {0x0000}, false);
  d.SetPowered(false);
  d.Command(0x10);
  EXPECT_EQ(d.ReadData(), SimNandDevice::kFloatDefault);
  d.SetPowered(true);
  d.Command(0x10);  // the program sequence did not survive the power cycle
  EXPECT_EQ(d.StoredPages(), 0u);
  EXPECT_EQ(d.Stats().page_programs, 0u);
  EXPECT_EQ(ReadId(d, 2), (std::vector<u16>{0x2C, 0xB1}));
}

TEST(SimNandDevice, SparseStorageStaysSmall) {
  SimNandDevice d;
  EXPECT_EQ(d.StoredPages(), 0u);
  for (u32 p = 0; p < 64; p++) OpenPage(d, 100, p, 0), d.ReadData();
  ProgramPage(d, 100, 0, 0, std::vector<u16>(1056, 0xFFFF));  // an all-ones page
  StatusAfter(d);
  EXPECT_EQ(d.StoredPages(), 0u);
  EXPECT_TRUE(d.IsBlockErased(100));
  ProgramPage(d, 1023, 63, 1055, {0x7FFF});
  StatusAfter(d);
  d.SetBadBlock(0, 0);
  EXPECT_EQ(d.StoredPages(), 2u);
  // Raw writes that restore all ones give the page back.
  const u16 ones = 0xFFFF;
  d.ProgramRaw(0, 0, 1024, &ones, 1);
  EXPECT_EQ(d.StoredPages(), 1u);
  EXPECT_TRUE(d.IsBlockErased(0));
}

TEST(SimNandDevice, OtpModeUntilReset) {
  struct Case {
    const char* name;
    int read_confirm, prog_confirm;
  };
  for (const Case& c : {Case{"confirmed", 0x30, 0x10}, Case{"own bytes", 0x3A, 0x1A},
                        Case{"no confirm", -1, -1}}) {
    SimNandGeometry g;
    g.otp.prefix = {0x29, 0x17, 0x04};
    g.otp.pages = 4;
    g.otp.read_confirm = c.read_confirm;
    g.otp.prog_confirm = c.prog_confirm;
    SimNandDevice d(g);
    d.ProgramRaw(0, 2, 0, std::vector<u16>{0x5555}.data(), 1);

    for (u8 p : g.otp.prefix) d.Command(p);
    EXPECT_TRUE(d.InOtpMode()) << c.name;
    d.Command(0x80);
    SendAddress(d, 0x12, Row(d, 7, 2));  // OTP page = page in block
    d.WriteData(0x0A0B);
    d.WriteData(0x0C0D);
    if (c.prog_confirm >= 0) d.Command((u8)c.prog_confirm);
    d.Command(0xFF);  // an unconfirmed OTP program runs when its data end
    EXPECT_FALSE(d.InOtpMode()) << c.name;
    EXPECT_EQ(d.OtpWord(2, 0x12), 0x0A0B) << c.name;
    EXPECT_EQ(d.OtpWord(2, 0x13), 0x0C0D) << c.name;
    EXPECT_EQ(d.ReadWord(7, 2, 0x12), 0xFFFF) << c.name;
    EXPECT_EQ(d.Stats().unknown_commands, 0u) << c.name;
    PollsUntilReady(d);

    for (u8 p : g.otp.prefix) d.Command(p);
    d.Command(0x00);
    SendAddress(d, 0x12, Row(d, 0, 2));
    if (c.read_confirm >= 0) d.Command((u8)c.read_confirm);
    EXPECT_EQ(d.ReadData(), 0x0A0B) << c.name;

    // After a reset the same address reads the main array again.
    d.Command(0xFF);
    PollsUntilReady(d);
    OpenPage(d, 0, 2, 0);
    EXPECT_EQ(d.ReadData(), 0x5555) << c.name;
  }

  // A prefix broken by another cycle does not enter OTP mode.
  SimNandGeometry g;
  g.otp.prefix = {0x29, 0x17};
  g.otp.pages = 1;
  SimNandDevice d(g);
  d.Command(0x29);
  d.Address(0x00);
  d.Command(0x17);
  EXPECT_FALSE(d.InOtpMode());
  d.Command(0x29);
  d.Command(0x29);
  d.Command(0x17);
  EXPECT_TRUE(d.InOtpMode());
}

TEST(SimNandDevice, SmallPageEightBit) {
  SimNandDevice d(SmallPage8());
  std::vector<u16> page(528);
  for (u32 i = 0; i < page.size(); i++) page[i] = (u16)(i & 0xFF);
  d.ProgramRaw(3, 4, 0, page.data(), (u32)page.size());
  d.SetBadBlock(3, 4, 0x00);

  // 0x50: spare area pointer; the page loads after the last address cycle.
  d.Command(0x50);
  SendAddress(d, 5, Row(d, 3, 4));
  EXPECT_EQ(PollsUntilReady(d), (int)(d.Timing().t_read_ns / kPollNs));
  d.Command(0x50);
  EXPECT_EQ(d.ReadData(), 0x00);  // the mark
  EXPECT_EQ(d.ReadData(), (517 + 1) & 0xFF);

  // 0x01: second half of the main area.
  d.Command(0x01);
  SendAddress(d, 3, Row(d, 3, 4));
  PollsUntilReady(d);
  d.Command(0x00);
  EXPECT_EQ(d.ReadData(), (256 + 3) & 0xFF);

  // Data cycles carry a byte; the high bits are dropped.
  d.Command(0x00);
  ProgramPage(d, 3, 5, 0, {0xAB0F});
  StatusAfter(d);
  EXPECT_EQ(d.ReadWord(3, 5, 0), 0x0F);
  EXPECT_EQ(d.ReadWord(3, 5, 1), 0xFF);
  EXPECT_EQ(d.PageData(3, 5).size(), 528u);
}

namespace {

TEST(SimNandDevice, DamageRecordOfProgramsAndErases) {
  SimNandDevice d;
  d.SetBadBlock(7);
  // Programs over erased pages, that only clear bits, or that leave a column unsent lose nothing.
  ProgramPage(d, 2, 0, 0, {0x0F0F, 0x00FF});
  StatusAfter(d);
  ProgramPage(d, 2, 0, 0, {0x0F0F, 0x000F});
  StatusAfter(d);
  ProgramPage(d, 2, 0, 5, {0x1234});
  StatusAfter(d);
  EXPECT_TRUE(d.Damage().empty());

  ProgramPage(d, 2, 0, 0, {0x0F0F, 0x00F0, 0xFFFF, 0x0000, 0xFFFF, 0x1334});
  StatusAfter(d);
  ProgramPage(d, 7, 3, 0, {0x0000});
  StatusAfter(d);
  EraseBlock(d, 7);
  StatusAfter(d);
  ASSERT_EQ(d.Damage().size(), 3u);
  const SimDamage& lost = d.Damage()[0];
  EXPECT_EQ(lost.kind, SimDamage::LOST_BITS_E);
  EXPECT_EQ(lost.words, 2u);  // columns 1 and 5
  EXPECT_EQ(lost.Describe(),
            "program of block 2, page 0 over programmed data loses bits in 2 words (first at column 1: 0x00F0 over "
            "0x000F)");
  EXPECT_EQ(d.Damage()[1].Describe(), "program of factory-bad block 7, page 3");
  EXPECT_EQ(d.Damage()[2].Describe(), "erase of factory-bad block 7");

  // After an erase the page takes any data again.
  EraseBlock(d, 2);
  StatusAfter(d);
  ProgramPage(d, 2, 0, 0, {0xFFFF, 0xFFFF});
  StatusAfter(d);
  EXPECT_EQ(d.Damage().size(), 3u);
  d.ClearDamage();
  EXPECT_TRUE(d.Damage().empty());
}

TEST(SimNandDevice, DamageRecordOfMarkReadsAfterPowerOn) {
  SimNandDevice d;
  d.SetBadBlock(3);
  const u16 half = 0x00FF;
  d.ProgramRaw(4, 0, 1024, &half, 1);  // a good block whose mark word was written over
  d.ProgramRaw(4, 1, 0, &half, 1);
  auto scan = [&d](u32 block, u32 page, u32 col) {
    OpenPage(d, block, page, col);
    d.ReadData();
  };
  d.SetPowered(false);
  d.SetPowered(true);
  for (u32 b : {3u, 4u, 5u}) scan(b, 0, 1024);
  scan(4, 0, 1024);  // once per block
  scan(4, 1, 0);     // not a mark-column read
  ASSERT_EQ(d.Damage().size(), 1u);
  EXPECT_EQ(d.Damage()[0].Describe(), "power-up scan: good block 4 reads its mark word as 0x00FF (page 0, column 1024)");

  // The first program ends the scan; the next power-on starts another.
  ProgramPage(d, 9, 0, 0, {0x0000});
  StatusAfter(d);
  d.ClearDamage();
  scan(4, 0, 1024);
  EXPECT_TRUE(d.Damage().empty());
  d.SetPowered(false);
  d.SetPowered(true);
  scan(4, 0, 1024);
  EXPECT_EQ(d.Damage().size(), 1u);
}

}  // namespace

namespace {

// Data cycles are counted one by one, bursts and runs past the page end included.
TEST(SimNandDevice, DataCyclesCounted) {
  SimNandDevice d;
  const std::vector<u16> words(1050, 0x1234);
  ProgramPage(d, 1, 0, 0, words);
  const u16 more[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  d.Command(0x80);
  SendAddress(d, 0, Row(d, 1, 1));
  d.WriteBurst(more, 10);
  d.WriteData(0);
  EXPECT_EQ(d.Stats().data_writes, 1050u + 11u);
  d.Command(0x10);
  StatusAfter(d);
  const u64 status_reads = d.Stats().data_reads;
  OpenPage(d, 1, 0, 1000);
  const u64 before = d.Stats().data_reads;
  u16 out[100];
  d.ReadBurst(out, 100);  // 56 words of the page, then ones
  EXPECT_EQ(out[55], 0xFFFF);
  EXPECT_EQ(out[49], 0x1234);
  for (int i = 0; i < 5; ++i) d.ReadData();
  EXPECT_EQ(d.Stats().data_reads - before, 105u);
  EXPECT_GT(before, status_reads);
}

}  // namespace
