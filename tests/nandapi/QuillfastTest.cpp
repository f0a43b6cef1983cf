// Quillfast page pipeline: register vectors, loader operations and a load,
// program and compare pass over the host's image stream on 0xF117.
#include "NandApiKit.h"

namespace {

// Returns the whole loader control word, so a comparison also catches changes to neighbouring
// fields.
u32 MsCtrl(kit::Bench& b) { return b.fpga().Peek(simmap::kMsCtrl, 4); }

class Quill : public ::testing::Test {
 protected:
  Quill() : b(SimBoard::kQuillF117) { Params(); }
  // Kept apart from the constructor because QuillPass applies it again after SetFPGADefaults. A
  // page here is 1056 words of 16 bits, or 2112 bytes.
  void Params() {
    NAND_API_PARMS p = {1056, 4, 16, 0, 1, 0};
    b.api->SM_InitNandParameters(&p);
  }
  kit::Bench b;
};

TEST_F(Quill, StartOpVectors) {
  // The start offset lies one page RAM (0x4800 bytes) plus 64 too high. It is reduced to 64 bytes
  // and written as 32 words, while the length register takes bytes: 1056 words become 2112.
  b.api->QF_StartOp(AlgorithmTypes::VERIFY, 1056, 0x4800 + 64, true, true, false);
  EXPECT_EQ(b.fpga().Peek(simmap::kMsLen, 4), 2112u);
  EXPECT_EQ(b.fpga().Peek(simmap::kMsLenCopy, 4), 2112u);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0x88, 4), 1056u);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0xB0, 4), 32u);
  EXPECT_EQ(b.fpga().stats.sm_compares, 1u);
  // The compare above has not been cleared, so a second start raises. SM_Clear has to run before
  // each further start in this test.
  const SimHost::Raise busy = kit::RaiseOf(b.host(), [&] {
    b.api->QF_StartOp(AlgorithmTypes::PROGRAM, 1056, 0, true, false, true);
  });
  EXPECT_EQ(busy.message, "QF_StartOp: SM is busy!");
  b.api->SM_Clear();

  // The marker 7 shows whether the next start writes the length register. The first start passed
  // true as its fifth argument and wrote 2112; this one passes false.
  b.fpga().Poke(simmap::kMsLen, 7, 4);
  b.api->QF_StartOp(AlgorithmTypes::PROGRAM, 1056, 2112, true, false, true);
  EXPECT_EQ(b.fpga().Peek(simmap::kMsLen, 4), 7u);  // length not written
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0x88, 4), 0x20000420u);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0xB0, 4), 1056u);
  EXPECT_EQ(b.fpga().stats.sm_programs, 1u);
  b.api->SM_Clear();
  // A blank check runs as a compare, which takes the counter from 1 to 2. ERASE is not an
  // operation QF_StartOp accepts, so it ends in the assert.
  b.api->QF_StartOp(AlgorithmTypes::BLANKCHECK, 1056, 0, false, false, false);
  EXPECT_EQ(b.fpga().stats.sm_compares, 2u);
  b.api->SM_Clear();
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->QF_StartOp(AlgorithmTypes::ERASE, 1, 0, true, false, false); })
                .message,
            "assert failed: false");
}

TEST_F(Quill, CopyAcrossThePageRamWrap) {
  // 0x47FC is the last 32-bit word of the 0x4800-byte page RAM, so an 8-byte copy from there must
  // continue at offset 0. Bytes come out most significant first.
  b.fpga().Poke(simmap::kBramQf + 0x47FC, 0xCAFEF00D, 4);
  b.fpga().Poke(simmap::kBramQf, 0x01020304, 4);
  unsigned char out[8] = {};
  b.api->QF_CopyBRAMBuffer(out, 8, 0x47FC, true);
  const unsigned char want[8] = {0xCA, 0xFE, 0xF0, 0x0D, 1, 2, 3, 4};
  EXPECT_EQ(std::vector<u8>(out, out + 8), std::vector<u8>(want, want + 8));
  EXPECT_EQ(b.fpga().Peek(simmap::kMsLen, 4), 8u);
  b.api->QF_CopyBRAMBuffer(out, 4, 0x4800 + 0x47FC, false);  // offsets are taken modulo the page RAM
  EXPECT_EQ(out[0], 0xCA);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->QF_CopyBRAMBuffer(out, 6, 0, false); }).message,
            "assert failed: (nBytes%4)==0");
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->QF_CopyBRAMBuffer(out, 4, 2, false); }).message,
            "assert failed: (byte_addr%4)==0");
}

TEST_F(Quill, LoaderControlBits) {
  b.fpga().Poke(simmap::kMsCtrl, 0x80800000u | 0x3Fu << 24, 4);  // mux 2, wrap on, 64 pages
  // The page count is stored minus one in the six bits from bit 24: 1 is stored as 0 and 64 as
  // 0x3F. The mux and wrap bits beside it must not change.
  b.api->SD_MassStorageSetNumPages(1);
  EXPECT_EQ(MsCtrl(b), 0x80800000u);
  b.api->SD_MassStorageSetNumPages(64);
  EXPECT_EQ(MsCtrl(b), 0x80800000u | 0x3Fu << 24);
  // Values on both sides of 1..64. The check after the loop shows that a rejected count leaves the
  // control word as it was.
  for (int bad : {0, 65, -1}) {
    EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->SD_MassStorageSetNumPages(bad); }).code, EXC_ASSERT);
    EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->SD_MassStorageLoad(bad); }).code, EXC_ASSERT);
  }
  EXPECT_EQ(MsCtrl(b), 0x80800000u | 0x3Fu << 24);

  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->QF_SetBRAM_Mux(1); }).message, "assert failed: false");
  EXPECT_EQ(MsCtrl(b) >> 30, 0u);  // cleared before the raise
  b.api->QF_SetBRAM_Mux(2);
  EXPECT_EQ(MsCtrl(b) >> 30, 2u);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->QF_DataInputSel(2); }).code, EXC_ASSERT);
  b.api->QF_DataInputSel(1);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0x80, 4), 0x20000u);

  b.api->QF_Reset();
  // By the same minus-one coding, 0x0F means that a reset leaves 16 pages selected, with the mux
  // and wrap bits cleared.
  EXPECT_EQ(MsCtrl(b), 0x0Fu << 24);
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0x80, 4), 0u);
  EXPECT_FALSE(b.api->QF_MassStorageGetCurrentBRAMBuffer());
  b.fpga().Poke(simmap::kMsCtrl, 0x4000, 4);
  EXPECT_TRUE(b.api->QF_MassStorageGetCurrentBRAMBuffer());
}

TEST_F(Quill, LoaderBusyErrorsAndAddress) {
  b.api->QF_MassStorageSetBRAMAddr(0x2000);
  // The register holds twice the byte offset given, so 0x2000 reads back as 0x4000.
  EXPECT_EQ(b.fpga().Peek(simmap::kMsBramAddr, 4), 0x4000u);

  // Keeps the loader busy for several status reads. Starting another load or moving its address in
  // that time must raise, which is why callers run SD_MassStorageWaitDone first.
  b.fpga().loader_busy_reads = 5;
  b.api->SD_MassStorageLoad(1);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->SD_MassStorageLoad(1); }).code, EXC_CONFIG);
  const SimHost::Raise busy = kit::RaiseOf(b.host(), [&] { b.api->QF_MassStorageSetBRAMAddr(0); });
  EXPECT_EQ(busy.message, "SM_BUSY\n");
  b.fpga().loader_busy_reads = 1;
  b.api->SD_MassStorageWaitDone();
  b.api->SD_MassStorageLoad(true);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->QF_MassStorageSetBRAMAddr(0); }).message, "SM_BUSY\n");
  b.api->SD_MassStorageWaitDone();

  // Offset 0x80 is written as 0x100, exactly the bit that is masked here, so the read-back differs
  // from what was written and the call raises.
  b.fpga().SetRegisterWriteMask(simmap::kMsBramAddr, ~0x100u);  // address bit 8 does not stick
  const SimHost::Raise rb = kit::RaiseOf(b.host(), [&] { b.api->QF_MassStorageSetBRAMAddr(0x80); });
  EXPECT_EQ(rb.code, EXC_CONFIG);
  EXPECT_EQ(rb.message, "i=000\n");
  b.fpga().ClearFaults();

  for (u32 bit : {0x800u, 0x1000u, 0x2000u}) {
    b.fpga().InjectLoaderError(bit);
    const SimHost::Raise e = kit::RaiseOf(b.host(), [&] { b.api->SD_MassStorageWaitDone(); });
    EXPECT_EQ(e.code, EXC_CONFIG);
    EXPECT_FALSE(e.has_message);
  }
  // Removes the last injected error; otherwise the final raise could come from that error and not
  // from the wait running out of polls.
  b.fpga().InjectLoaderError(0);
  b.fpga().loader_busy_reads = 800000;
  b.api->SD_MassStorageLoad(1);
  EXPECT_EQ(kit::RaiseOf(b.host(), [&] { b.api->SD_MassStorageWaitDone(); }).code, EXC_CONFIG);
}

// The engine's Quillfast pass in miniature: the stream is primed by the query or
// seek, the loader kept one page ahead, each page programmed or compared from
// its page-RAM offset.
class QuillPass : public Quill {
 protected:
  // Ten pages are 21120 bytes, more than the 18432 of the page RAM, so every pass has to wrap.
  // Starting from offset 0, page 8 covers 16896..19007 and itself straddles the end.
  static constexpr u32 kPageBytes = 2112, kPages = 10, kBlock = 3;

  QuillPass() {
    b.Ready();
    b.host().image.resize(kPages * kPageBytes + 4096);
    // The i >> 9 term changes the pattern from one 512-byte unit to the next. i * 13 alone repeats
    // every 256 bytes and would hide a unit loaded in the wrong place.
    for (size_t i = 0; i < b.host().image.size(); ++i) b.host().image[i] = (u8)(i * 13 + (i >> 9));
    b.api->SetFPGADefaults();
    Params();
    Reg16(b.host().CompareMaskAddrGet()) = (u16)0;
  }

  // Returns the result mask of every page.
  std::vector<u8> Pass(AlgorithmTypes::DEV_OP_E op, u64 position) {
    b.api->SD_MassStorageWaitDone();
    u64 state = 0, current = 0, extra = 0;
    b.host().MassStorageStreamCtl(1, &state, &current, &extra);
    EXPECT_EQ(state, 1u);
    // The host's stream stands wherever the previous pass left it, so a seek is needed unless it
    // is already at the wanted position.
    if (current != position) {
      state = 1;
      extra = 0;
      EXPECT_TRUE(b.host().MassStorageStreamCtl(3, &state, &position, &extra));
    }
    // These offsets count up without wrapping: fill is the end of the loaded data, required the
    // end of the data needed, address the start of the next page. Priming has already supplied
    // 0x2000 bytes, hence the head start of fill. If the loader's second buffer is current, all
    // three move up by 0x2000.
    int fill = 0x2000, required = 0;
    u32 address = 0;
    if (b.api->QF_MassStorageGetCurrentBRAMBuffer()) {
      fill += 0x2000;
      required += 0x2000;
      address += 0x2000;
    }
    b.api->SD_MassStorageWaitDone();
    // Wrap mode must be on before any load reaches the end of the page RAM, because without it the
    // bytes past the end are dropped.
    b.api->QF_MassStorageSetAddrWrapMode(1);
    b.api->QF_MassStorageSetBRAMAddr((u32)fill);
    b.api->SM_Clear();
    b.api->SM_SetSwitchMask(2, 0);
    u32 loaded = 0;
    auto refill = [&] {
      if (fill >= required) return;
      // Rounds the shortfall up to whole 512-byte units. Starting from offset 0, the fourth page
      // needs 8448 bytes against 8192 loaded: 256 missing, so one unit, and fill becomes 8704.
      const int units = (required - fill + 511) / 512;
      b.api->SD_MassStorageWaitDone();
      b.api->SD_MassStorageLoad(units);
      fill += 512 * units;
      loaded += (u32)units;
    };
    required += (int)kPageBytes;
    refill();
    std::vector<u8> results;
    bool half = false;
    for (u32 p = 0; p < kPages; ++p) {
      const u32 row = kBlock * 64 + p;
      // Multiplying by 0x01010101 copies the row byte into all four byte lanes, one per DUT. Row
      // 200 (block 3, page 8) gives 0xC8C8C8C8. The first two entries are the column, 0.
      const u32 addr[5] = {0, 0, (row & 0xFF) * 0x01010101u, (row >> 8) * 0x01010101u, 0};
      b.api->SM_SetNandAddr(addr, half);
      // The previous page's result is taken after the next address is set but before the next
      // start, since QF_StartOp raises while an operation is pending. Alternating half keeps the
      // new address apart from the one in use.
      if (p > 0) results.push_back(b.api->SM_VerData_GetResult());
      // The page's data must be completely in the page RAM before the operation reads it.
      b.api->SD_MassStorageWaitDone();
      b.api->QF_StartOp(op, 1056, address, true, true, half);
      // Loads the following page while the current one runs. The loaded data reaches at most
      // 0x2000 bytes past the current page's start, or two pages plus part of a unit, so it cannot
      // wrap onto the page in use.
      if (p + 1 < kPages) {
        required += (int)kPageBytes;
        refill();
      }
      address += kPageBytes;
      half = !half;
    }
    // The loop collects a result only from the second page on, so the last page's result is still
    // outstanding here.
    results.push_back(b.api->SM_VerData_GetResult());
    EXPECT_TRUE(b.fpga().misuse.empty()) << b.fpga().misuse.front();
    b.api->SD_MassStorageWaitDone();
    b.api->QF_MassStorageSetAddrWrapMode(0);
    b.api->SM_ResetSwitchMask();
    if (loaded) {
      // Reports only the units loaded here, without the primed bytes. A pass from 0 loads 26 units
      // and reports 13312, so a second pass from 0 has to seek back.
      u64 st = 1, end = position + loaded * 512u, ex = 0;
      b.host().MassStorageStreamCtl(2, &st, &end, &ex);
    }
    return results;
  }
  // Samples every 97th word, 11 to a page, on each DUT, and reads the image as big-endian words.
  void ExpectProgrammed(u64 position) {
    for (unsigned d = 0; d < 4; ++d)
      for (u32 p = 0; p < kPages; ++p)
        for (u32 w = 0; w < 1056; w += 97)
          ASSERT_EQ(b.board.Dut(d).ReadWord(kBlock, p, w), be16_get(&b.host().image[position + p * kPageBytes + 2 * w]))
              << "dut " << d << " page " << p << " word " << w;
  }
};

TEST_F(QuillPass, ProgramThenCompareWithOneBitError) {
  EXPECT_EQ(Pass(AlgorithmTypes::PROGRAM, 0), std::vector<u8>(kPages, 0));
  ExpectProgrammed(0);
  EXPECT_GT(b.fpga().stats.loads, 0u);
  EXPECT_EQ(b.host().stream_end_reported, b.fpga().stats.bytes_loaded);

  b.board.Dut(2).InjectReadBitFlip(kBlock, 8, 100, 0x0040);  // a page read after the page-RAM wrap
  std::vector<u8> want(kPages, 0);
  want[8] = 0b0100;
  const std::vector<u8> got = Pass(AlgorithmTypes::VERIFY, 0);  // the stream moved on: a seek back
  EXPECT_EQ(got, want);
  ASSERT_FALSE(b.host().stream_calls.empty());
  bool sought = false;
  for (const auto& c : b.host().stream_calls) sought |= c.mode == 3;
  EXPECT_TRUE(sought);
  // Records belong to the last compare: compare page 8 alone.
  const u32 row = kBlock * 64 + 8;
  const u32 addr[5] = {0, 0, (row & 0xFF) * 0x01010101u, (row >> 8) * 0x01010101u, 0};
  b.api->SM_SetNandAddr(addr, false);
  // Pass resets the switch mask at its end, so this single compare has to set it again.
  b.api->SM_SetSwitchMask(2, 0);
  // Page 8 sits at page-RAM offset 8 * 2112 modulo the RAM after the second pass.
  b.api->QF_StartOp(AlgorithmTypes::VERIFY, 1056, 8 * kPageBytes, true, false, false);
  EXPECT_EQ(b.api->SM_VerData_GetResult(), 0b0100);
  // The register keeps one count byte per DUT, so a single error on DUT index 2 gives 0x00010000.
  // The record holds the word index in its upper half and four bits per DUT below: word 100, and
  // 0x0100 for index 2.
  EXPECT_EQ(b.fpga().Peek(simmap::kFpgaBase + 0xA4, 4), 0x00010000u);
  EXPECT_EQ(b.fpga().RecordCount(), 1u);
  EXPECT_EQ(b.fpga().Peek(simmap::kErrRecords, 4), 100u << 16 | 0x0100);
}

TEST_F(QuillPass, PrimeFollowsTheLoaderBuffer) {
  // This is the bit QF_MassStorageGetCurrentBRAMBuffer reports, so Pass begins with address 0x2000
  // and fill 0x4000. The stream position, 4224, is no multiple of 512, so a pass need not start on
  // a unit boundary.
  b.fpga().Poke(simmap::kMsCtrl, 0x4000, 4);
  EXPECT_EQ(Pass(AlgorithmTypes::PROGRAM, 2 * kPageBytes), std::vector<u8>(kPages, 0));
  ExpectProgrammed(2 * kPageBytes);
}

TEST(QuillStream, ReportMovesTheStream) {
  SimBoard board(SimBoard::kQuillF117);
  SimHost& host = board.Host();
  u64 state = 1, pos = 0x6000, extra = 0;
  host.MassStorageStreamCtl(2, &state, &pos, &extra);
  state = pos = 0;
  host.MassStorageStreamCtl(1, &state, &pos, &extra);
  EXPECT_EQ(pos, 0x6000u);
  // The loader's next byte lies one prime beyond the host's position, because the query has
  // already fetched that much.
  EXPECT_EQ(board.Fpga().StreamNext(), 0x6000u + SimFpga::kPrimeBytes);
  // A refused seek must return false and leave the position unchanged.
  host.stream_seek_refused = true;
  pos = 0;
  EXPECT_FALSE(host.MassStorageStreamCtl(3, &state, &pos, &extra));
  EXPECT_EQ(host.stream_position, 0x6000u);
}

TEST(QuillStream, FailReportsTakeTimeoutBits) {
  SimBoard board(SimBoard::kQuillF117);
  SimHost& host = board.Host();
  // Mask 0x22 names DUT index 1 in both nibbles, the upper one carrying the timeout. The full mask
  // is recorded, but only that one DUT is switched off.
  host.SocketFailReport(AlgorithmTypes::PROGRAM, 0x22, 0x3001, 0);
  ASSERT_EQ(host.fail_reports.size(), 1u);
  EXPECT_EQ(host.fail_reports[0].mask, 0x22u);
  EXPECT_EQ(host.SocketState(3), 4u);  // DUT index 1 is socket 3
  EXPECT_EQ(host.SocketState(4), 1u);
  EXPECT_TRUE(host.misuse.empty());
  EXPECT_EQ(board.Fpga().ActiveDutMask(), 0b1101);
}

}  // namespace

namespace {

TEST(QuillLoader, WrapModeDecidesTheEndOfThePageRam) {
  kit::Bench b(SimBoard::kQuillF117);
  b.host().image.assign(0x6000, 0x5A);
  u64 state = 0, pos = 0, extra = 0;
  b.host().MassStorageStreamCtl(1, &state, &pos, &extra);  // primes 0x0000..0x1FFF
  // Zeroes the start of the page RAM, so that any 0x5A found there later can only come from a load
  // that wrapped.
  b.fpga().Poke(simmap::kBramQf, 0, 4);
  b.api->QF_MassStorageSetBRAMAddr(0x4600);
  b.api->SD_MassStorageLoad(1);  // 0x200 bytes from 0x4600: the last one ends at the RAM's end
  b.api->SD_MassStorageWaitDone();
  EXPECT_EQ(b.fpga().PageRamByte(0x47FF), 0x5A);
  EXPECT_EQ(b.fpga().Peek(simmap::kBramQf, 4), 0u);
  EXPECT_TRUE(b.fpga().misuse.empty());
  b.api->SD_MassStorageLoad(1);  // without wrap mode the bytes past the end are dropped
  b.api->SD_MassStorageWaitDone();
  EXPECT_EQ(b.fpga().Peek(simmap::kBramQf, 4), 0u);
  EXPECT_FALSE(b.fpga().misuse.empty());

  b.api->QF_MassStorageSetAddrWrapMode(1);
  // Of the 0x200 bytes loaded from 0x4700, half fill the RAM to its end and half land at the
  // start, which leaves the loader's address at 0x100.
  b.api->QF_MassStorageSetBRAMAddr(0x4700);
  b.api->SD_MassStorageLoad(1);
  b.api->SD_MassStorageWaitDone();
  EXPECT_EQ(b.fpga().Peek(simmap::kBramQf, 4), 0x5A5A5A5Au);  // wrapped to the start
  EXPECT_EQ(b.fpga().Peek(simmap::kMsBramAddr, 4), 0x100u * 2);
  // Three loads have moved the stream on, including the one whose bytes were dropped: losing data
  // at the end of the RAM does not hold the stream back.
  EXPECT_EQ(b.fpga().StreamNext(), SimFpga::kPrimeBytes + 3u * 512u);
}

}  // namespace
