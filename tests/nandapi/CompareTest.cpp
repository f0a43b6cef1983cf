// Plain and counting compares, result records and the per-sector sort.
#include <cstring>

#include "NandApiKit.h"

namespace {

// Devices whose page 0 of block 0 is read back into data output, with the
// words of each DUT chosen by the test.
class Compare : public ::testing::Test {
 protected:
  Compare() : b(SimBoard::kStandard) { b.Ready(); }

  void Fill(unsigned dut, const std::vector<u16>& words) {
    b.board.Dut(dut).ProgramRaw(0, 0, 0, words.data(), (u32)words.size());
  }
  void ReadSetup() {
    b.Cmd(0x00);
    b.PageAddr(0);
    b.Cmd(0x30);
    ASSERT_EQ(b.WaitStatus(), 0);
    b.Cmd(0x00);
  }

  kit::Bench b;
};

TEST_F(Compare, CountingAgainstAllowance) {
  // Byte 0xA5 at index 3: DUT 2 reads 0xA4 (1 bit), DUT 3 reads 0x5A (8 bits).
  std::vector<u16> same = {0x11, 0x22, 0x33, 0xA5, 0x44};
  Fill(0, same);
  Fill(3, same);
  std::vector<u16> d2 = same, d3 = same;
  d2[3] = 0xA4;
  d3[3] = 0x5A;
  Fill(1, d2);
  Fill(2, d3);
  const unsigned char expect[5] = {0x11, 0x22, 0x33, 0xA5, 0x44};

  ReadSetup();
  u32 result[4] = {0, 0, 0, 0};
  EXPECT_EQ(b.api->DataCompareBuff8(expect, 5, 1, result), 0b0100);
  EXPECT_EQ(result[1], 0u);
  EXPECT_EQ(result[2], 8u << 24 | 3u);

  ReadSetup();
  EXPECT_EQ(b.api->DataCompareBuff8(expect, 5, 0, result), 0b0110);
  EXPECT_EQ(result[1], 1u << 24 | 3u);
  ReadSetup();
  EXPECT_EQ(b.api->DataCompareBuff8(expect, 5), 0b0110);  // the plain form agrees at allowance 0
  ReadSetup();
  EXPECT_EQ(b.api->DataCompareBuff8(expect, 5, 0, nullptr), 0b0110);
}

TEST_F(Compare, EightBitFormIgnoresUpperByte) {
  for (unsigned d = 0; d < 4; ++d) Fill(d, {0x0011});
  Fill(1, {0x7F11});  // upper byte differs only
  ReadSetup();
  Reg16(b.host().CompareMaskAddrGet()) = (u16)0xFF00;  // the engine excludes it from the flags too
  const unsigned char expect = 0x11;
  u32 result[4] = {0, 0, 0, 0};
  EXPECT_EQ(b.api->DataCompareBuff8(&expect, 1, 0, result), 0);
  // Without the mask the flag is raised but the count stays 0.
  Reg16(b.host().CompareMaskAddrGet()) = (u16)0;
  ReadSetup();
  EXPECT_EQ(b.api->DataCompareBuff8(&expect, 1, 0, result), 0);
  EXPECT_EQ(result[1], 0u);
}

TEST_F(Compare, CountSaturatesInItsField) {
  // 20 words of 16 flipped bits on DUT 0: 320 bit errors.
  std::vector<u16> zeros(20, 0x0000);
  Fill(0, zeros);
  const std::vector<u8> ones = kit::Page16(20, [](u32) { return 0xFFFF; });
  for (unsigned d = 1; d < 4; ++d) Fill(d, std::vector<u16>(20, 0xFFFF));
  ReadSetup();
  u32 result[4] = {0, 0, 0, 0};
  EXPECT_EQ(b.api->DataCompareBuff16(kit::W(ones), 20, 240, result), 0b0001);
  EXPECT_EQ(result[0] >> 24, 255u);      // 256 would have wrapped to 0
  EXPECT_EQ(result[0] & 0xFFFFFFu, 15u);  // the word that pushed it over 240
  ReadSetup();
  EXPECT_EQ(b.api->DataCompareBuff16(kit::W(ones), 20, 254, result), 0b0001);
  EXPECT_EQ(result[0], 255u << 24 | 15u);
}

TEST_F(Compare, StopsCountingOnceOver) {
  Fill(0, {0x0000, 0x0000, 0xFFFE});
  for (unsigned d = 1; d < 4; ++d) Fill(d, {0xFFFF, 0xFFFF, 0xFFFF});
  const std::vector<u8> ones = kit::Page16(3, [](u32) { return 0xFFFF; });
  ReadSetup();
  const u64 reads_before = b.fpga().AccessCount();
  u32 result[4] = {0, 0, 0, 0};
  EXPECT_EQ(b.api->DataCompareBuff16(kit::W(ones), 3, 16, result), 0b0001);
  EXPECT_EQ(result[0], 32u << 24 | 1u);
  // Elements: cmp write + gang read each; DUT register + cmp readback for words 0 and 1 only.
  EXPECT_EQ(b.fpga().AccessCount() - reads_before, 3u * 2u + 2u * 2u);
}

// GetBitErrStatus over records placed in the record RAM.
class BitErrSort : public ::testing::Test {
 protected:
  BitErrSort() : b(kit::Config(SimBoard::kAccelF116), true, false) {
    b.host().sf_values["Error bits allowed per sector"] = 1;
  }
  void Init(u32 structure, u32 width) {
    b.host().sf_values["sector structure for error bits"] = structure;
    ASSERT_EQ(b.api->Initialize(&b.host(), true), 0);
    NAND_API_PARMS p = {width == 16 ? 1056u : 2112u, 4, width, 0, 1, 0};
    b.api->SM_InitNandParameters(&p);
  }
  void Records(u32 errbits, const std::vector<u32>& recs) {
    b.fpga().Poke(simmap::kFpgaBase + 0xA4, errbits, 4);
    for (u32 k = 0; k < recs.size(); ++k) b.fpga().Poke(simmap::kErrRecords + 4 * k, recs[k], 4);
  }
  // Cleared counts, the records placed, then the sort.
  u32 Sort(u32 errbits, const std::vector<u32>& recs) {
    std::memset(counts, 0, sizeof counts);
    Records(errbits, recs);
    return b.api->GetBitErrStatus(counts, 2048);
  }
  kit::Bench b;
  unsigned char counts[NAND_BITERR_SECTOR_ROWS + 1][4] = {};
};

TEST_F(BitErrSort, StructureOneOnSixteenBitBus) {
  Init(1, 16);
  // Word 1024 (byte 2048 = first spare byte) is sector 0; word 1032 (spare byte 16) sector 1.
  Records(0x00000303, {1024u << 16 | 0x0002, 1032u << 16 | 0x0031});
  EXPECT_EQ(b.api->GetBitErrStatus(counts, 2048), 0x303u);
  EXPECT_EQ(counts[0][0], 2);
  EXPECT_EQ(counts[1][0], 1);
  EXPECT_EQ(counts[1][1], 3);
}

TEST_F(BitErrSort, StructureZeroSectorsOf528Bytes) {
  Init(0, 8);
  Records(0x00000003, {527u << 16 | 0x1, 528u << 16 | 0x2});
  EXPECT_EQ(b.api->GetBitErrStatus(counts, 2048), 3u);
  EXPECT_EQ(counts[0][0], 1);
  EXPECT_EQ(counts[1][0], 2);
}

TEST_F(BitErrSort, InactiveDutsAddNothingAndReadingGoesOn) {
  Init(0, 16);
  b.host().SocketStateSet(4, 4);  // DUT index 0 off
  std::vector<u32> recs(255, 5u << 16 | 0x0001);  // DUT index 0 only
  recs[200] = 9u << 16 | 0x0010;                 // DUT index 1, sector 0
  Records(0x00000105, recs);
  b.board.Debug()->Clear();
  b.api->GetBitErrStatus(counts, 2048);
  EXPECT_EQ(counts[0][0], 0);
  EXPECT_EQ(counts[0][1], 1);
  EXPECT_EQ(b.board.Debug()->Count("ErrBRecord = "), 201u);  // stopped at the total
}

TEST_F(BitErrSort, NeverWritesBeyondSixteenRows) {
  Init(0, 16);
  Records(0x00000004, {0xFFFFu << 16 | 0x0004});  // byte 131070: sector 248
  EXPECT_EQ(b.api->GetBitErrStatus(counts, 2048), 4u);
  for (auto& row : counts)
    for (unsigned char c : row) EXPECT_EQ(c, 0);
}

// A record holds 15 bits a DUT at most; the register holds the true count. What
// the records fall short of it goes to the sectors of the saturated records, or
// to every sector when the record memory ran out.
TEST_F(BitErrSort, SaturatedRecordsFallShortOfTheRegister) {
  Init(0, 16);
  // DUT 1: a 16-bit word in sector 0 and 2 bits in sector 1 (byte 600).
  Sort(0x00000012, {10u << 16 | 0x000F, 300u << 16 | 0x0002});
  EXPECT_EQ(counts[0][0], 16);
  EXPECT_EQ(counts[1][0], 2);
  EXPECT_EQ(counts[2][0], 0);
  // Two saturated words, one bit hidden: either sector may hold it.
  Sort(0x0000001F, {10u << 16 | 0x000F, 600u << 16 | 0x000F});
  EXPECT_EQ(counts[0][0], 16);
  EXPECT_EQ(counts[2][0], 16);
  EXPECT_EQ(counts[1][0], 0);
  // The memory full of DUT 1's single bits: DUT 2's 3 bits are nowhere recorded.
  std::vector<u32> recs;
  for (u32 k = 0; k < 255; ++k) recs.push_back(k << 16 | 0x0001);
  Sort(0x000003FF, recs);
  EXPECT_EQ(counts[0][0], 255);
  for (u32 i = 0; i < NAND_BITERR_SECTOR_ROWS; ++i) EXPECT_EQ(counts[i][1], 3) << "sector " << i;
}

TEST_F(BitErrSort, EarlyReturns) {
  Init(0, 16);
  Records(0, {5u << 16 | 0x1});
  EXPECT_EQ(b.api->GetBitErrStatus(counts, 2048), 0u);
  Records(0x1, {5u << 16 | 0x1});
  EXPECT_EQ(b.api->GetBitErrStatus(nullptr, 2048), 1u);
  b.api->m_ErrBitsAllowedPerSector = 0;
  EXPECT_EQ(b.api->GetBitErrStatus(counts, 2048), 1u);
  EXPECT_EQ(counts[0][0], 0);
}

}  // namespace
