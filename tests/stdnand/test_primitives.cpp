// Device primitives on the simulated board: address cycles, polls, resets, sockets,
// block translation and engine-made page requests.
#include <cstring>

#include "EngineRig.h"

namespace {
// An initialised engine with powered devices and asserted chip enables.
struct Ready : EngineRig {
  Ready() {
    ResetTestScheme();
    UseTestScheme();
    Init();
    board.PowerOn();
    e->CeSet(PIN_LOW);
    host().ClearRecords();
  }
};
}  // namespace

TEST(Primitives, AddressBytesOfEachStyle) {
  Ready rig;
  struct Case {
    u32 style, column, count, row_start;
    u8 bytes[5];
  } cases[] = {
      // block 0x123, 64 pages, page 5: row 0x48C5
      {0, 0, 3, 1, {0x00, 0xC5, 0x48}},
      {1, 0x0401, 4, 1, {0x01, 0xC5, 0x48, 0x00}},
      {2, 0, 4, 2, {0x00, 0x00, 0xC5, 0x48}},
      {2, 0x0400, 4, 2, {0x00, 0x04, 0xC5, 0x48}},
      {4, 0, 4, 2, {0x00, 0x00, 0xC5, 0x48}},
      {5, 0x0123, 5, 2, {0x23, 0x01, 0xC5, 0x48, 0x00}},
      {8, 0, 0, 0, {}},
  };
  u32 blocks[4] = {0x123, 0x123, 0x123, 0x124};
  for (const Case& c : cases) {
    rig.e->m_AleStyle = c.style;
    u8 out[5][4] = {};
    u32 row_start = 99;
    EXPECT_EQ(rig.e->AddrBytesBuild(blocks, 5, c.column, out, &row_start), c.count) << c.style;
    EXPECT_EQ(row_start, c.row_start) << c.style;
    for (u32 k = 0; k < c.count; ++k) EXPECT_EQ(out[k][0], c.bytes[k]) << c.style << " byte " << k;
    if (c.count) {
      EXPECT_EQ(out[c.row_start][3], 0x05) << "socket 3 has its own row";
    }
  }
  EXPECT_EQ(StdNand::DeviceAddrCompute(5, 3), 5u * 4096u + 3u);
  EXPECT_EQ(StdNand::GetNum512bPages(1), 1);
  EXPECT_EQ(StdNand::GetNum512bPages(512), 1);
  EXPECT_EQ(StdNand::GetNum512bPages(513), 2);
}

TEST(Primitives, PageAddressReachesEachSocketsOwnBlock) {
  Ready rig;
  u32 die_blocks[4] = {5, 6, 7, 8};
  for (unsigned d = 0; d < 4; ++d) {
    const u16 w = (u16)(0x1100 * (d + 1));
    rig.dut(d).ProgramRaw(die_blocks[d], 3, 0, &w, 1);
  }
  const u64 addr_before = rig.board.Fpga().stats.addresses;
  ASSERT_EQ(rig.e->PageReadSetup(5, die_blocks, 3, 2, false), 0);
  // Style 2: two column and two row bytes on each of the four sockets.
  EXPECT_EQ(rig.board.Fpga().stats.addresses - addr_before, 16u);
  rig.e->CmpMaskSet(0);
  rig.e->CmpDataSet(0x1100);
  EXPECT_EQ(rig.e->GangRead(), 0xEu);
  u16 values[4];
  rig.e->GetDutsValue(values);
  for (unsigned d = 0; d < 4; ++d) EXPECT_EQ(values[d], 0x1100 * (d + 1));

  // An erase set-up sends the row bytes only.
  const u64 before = rig.board.Fpga().stats.addresses;
  ASSERT_EQ(rig.e->BlkAddSet(NAND_CMD_ERASE_SETUP, false, 5, die_blocks, 0, rig.e->m_read_timeout, true), 0);
  EXPECT_EQ(rig.board.Fpga().stats.addresses - before, 8u);
  EXPECT_EQ(rig.e->ResetDevice(), 0);
}

TEST(Primitives, BusyWaitReportsAStuckSocketOnce) {
  Ready rig;
  const u64 reads = rig.board.Fpga().stats.gang_reads;
  const u64 cmds = rig.board.Fpga().stats.commands;
  EXPECT_EQ(rig.e->BusyWait(0, AlgorithmTypes::READ, 0, true), 0);
  EXPECT_EQ(rig.board.Fpga().stats.gang_reads, reads);
  EXPECT_EQ(rig.board.Fpga().stats.commands - cmds, 4u);  // one 0x70 cycle on four sockets

  rig.dut(1).SetStuckBusy(true);
  rig.e->CmdCycle(NAND_CMD_RESET);
  EXPECT_EQ(rig.e->BusyWait(5, AlgorithmTypes::READ, 0x1234, false), 0);
  EXPECT_TRUE(rig.host().fail_reports.empty());
  EXPECT_EQ(rig.e->BusyWait(5, AlgorithmTypes::READ, 0x1234, true), 0);
  ASSERT_EQ(rig.host().fail_reports.size(), 1u);
  const SimHost::FailReport& f = rig.host().fail_reports[0];
  EXPECT_EQ(f.op, AlgorithmTypes::READ);
  EXPECT_EQ(f.mask, 0x2u);
  EXPECT_EQ(f.address, 0x1234u);
  EXPECT_EQ(f.value, 0u);
  AlgorithmTypes::DEV_OP_E op;
  unsigned long long address = 0;
  theLM_Phapi.SocketFailStatusGet(1, op, address);
  EXPECT_EQ(op, AlgorithmTypes::READ);
  EXPECT_EQ(address, 0x1234u);
}

TEST(Primitives, ResetFailsWhenTheHostStopsOnABusySocket) {
  Ready rig;
  rig.dut(2).SetStuckBusy(true);
  rig.host().report_false_always = true;
  EXPECT_EQ(rig.e->ResetDevice(), 1);
  ASSERT_EQ(rig.host().fail_reports.size(), 1u);
  EXPECT_EQ(rig.host().fail_reports[0].mask, 0x4u);
}

TEST(Primitives, MisCompareRecordsThenAsksTheHost) {
  Ready rig;
  EXPECT_FALSE(rig.e->MisCompare(AlgorithmTypes::PROGRAM, 0, 0, 0));
  EXPECT_TRUE(rig.host().fail_reports.empty());
  rig.host().report_false_always = true;
  EXPECT_FALSE(rig.e->MisCompare(AlgorithmTypes::PROGRAM, 0x8, (7u << 12) | 2, 0xC0));
  ASSERT_EQ(rig.host().fail_reports.size(), 1u);
  EXPECT_EQ(rig.host().fail_reports[0].value, 0xC0u);
  AlgorithmTypes::DEV_OP_E op;
  unsigned long long address = 0;
  theLM_Phapi.SocketFailStatusGet(3, op, address);
  EXPECT_EQ(op, AlgorithmTypes::PROGRAM);
  EXPECT_EQ(address, (7u << 12) | 2);
  // While the engine has sockets switched off, a failure never stops the operation.
  rig.e->m_DisabledDuts = 0x1;
  EXPECT_TRUE(rig.e->MisCompare(AlgorithmTypes::PROGRAM, 0, 0, 0));
  EXPECT_TRUE(rig.e->MisCompare(AlgorithmTypes::PROGRAM, 0x2, 0, 0));
}

TEST(Primitives, SocketStatesComeBackOnlyWhenTheEngineTookThem) {
  Ready rig;
  EXPECT_FALSE(rig.e->SetDutsState(0));
  EXPECT_EQ(rig.e->m_DisabledDuts, 0xFu);
  EXPECT_EQ(ActiveDUTMaskGet(), 0u);
  ASSERT_EQ(rig.host().socket_state_sets.size(), 4u);
  EXPECT_EQ(rig.host().socket_state_sets[0].state, 4u);
  EXPECT_EQ(rig.host().socket_state_sets[0].socket, 4u);  // FPGA bit 0 is host socket 4
  EXPECT_EQ(rig.host().socket_state_sets[3].socket, 1u);
  EXPECT_TRUE(rig.e->SetDutsState(0xFF));
  EXPECT_EQ(rig.e->m_DisabledDuts, 0u);
  EXPECT_EQ(ActiveDUTMaskGet(), 0xFu);

  // Socket 2 (FPGA bit 2) failed at the host: it stays out.
  rig.e->MisCompare(AlgorithmTypes::READ, 0x4, 0, 0);
  EXPECT_EQ(ActiveDUTMaskGet(), 0xBu);
  EXPECT_TRUE(rig.e->SetDutsState(0x1));
  EXPECT_EQ(ActiveDUTMaskGet(), 0x1u);
  EXPECT_TRUE(rig.e->SetDutsState(0xFF));
  EXPECT_EQ(ActiveDUTMaskGet(), 0xBu);

  bool flags[4];
  rig.e->DisableAllDutsExcept(1, flags);
  EXPECT_EQ(ActiveDUTMaskGet(), 0x2u);
  EXPECT_TRUE(flags[0] && !flags[1] && !flags[2] && flags[3]);
  EXPECT_EQ(rig.e->m_DisabledDuts, 0u);
  rig.e->EnableDutsExcept(1, flags);
  EXPECT_EQ(ActiveDUTMaskGet(), 0xBu);
}

TEST(Primitives, BlockTranslationAsksTheSchemeOnlyForImageBlocks) {
  Ready rig;
  rig.scheme()->ReportBadBlock(0x1, 3);  // block 3 is bad on socket index 0
  g_test_record.translate_calls = 0;
  u32 dies[4] = {9, 9, 9, 9}, idx[4] = {9, 9, 9, 9};
  EXPECT_TRUE(rig.e->BlockNumTranslate(7, nullptr, dies, idx));
  for (int s = 0; s < 4; ++s) EXPECT_EQ(dies[s], 7u);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(idx[s], 0u);
  EXPECT_EQ(g_test_record.translate_calls, 0u);

  u32 phys[4] = {};
  rig.e->BlockNumTranslate(3, phys, dies, idx);
  EXPECT_EQ(g_test_record.translate_calls, 1u);
  EXPECT_EQ(phys[0], 4u);
  EXPECT_EQ(dies[0], 4u);
  EXPECT_EQ(phys[1], 3u);

  // Beyond the image the given physical blocks stand.
  u32 given[4] = {10, 11, 12, 13};
  rig.e->BlockNumTranslate(0xFFFFFFFFu, given, dies, nullptr);
  EXPECT_EQ(g_test_record.translate_calls, 1u);
  EXPECT_EQ(given[2], 12u);
  EXPECT_EQ(dies[3], 13u);
  // One die: switching dies changes nothing.
  EXPECT_TRUE(rig.e->SwitchToDie(0, nullptr));
  EXPECT_TRUE(rig.e->CheckDieExist(3, idx));
}

TEST(Primitives, EngineMadePageRequest) {
  Ready rig;
  const u32 live = rig.host().LiveAllocations();
  ImagePageInfo q = {};
  ASSERT_EQ(rig.e->CreatePseudoImagePageInfo(q, 2, 5), 1);
  const u64 offset = (2u * 64u + 5u) * 2112u;
  ASSERT_NE(q.beg_data_p, nullptr);
  EXPECT_EQ(q.end_data_p, q.beg_data_p + 2111);
  EXPECT_EQ(q.beg_data_p[100], 0xDE);
  EXPECT_EQ(q.beg_data_offs, (u32)offset);
  EXPECT_EQ(q.beg_data_offs_hi, 0u);
  EXPECT_EQ(q.image_offs64, offset);
  EXPECT_EQ(q.beg_sector, 2u);
  EXPECT_EQ(q.num_sectors, 1u);
  EXPECT_EQ(q.host_u8a, 0u);
  EXPECT_EQ(q.host_u8b, 1u);
  EXPECT_EQ(q.host_u16a, 1u);
  EXPECT_EQ(q.host_u16b, 1u);
  EXPECT_EQ(q.host_u8c, 0u);
  EXPECT_EQ(q.xfer_mode, 1u);
  EXPECT_TRUE(rig.debug().Contains("blk_idx = #2 page_idx = #5 i = 0x"));
  std::memset(q.beg_data_p, 0x11, 2112);
  rig.e->DestroyPseudoImagePageInfo(q);
  EXPECT_EQ(q.beg_data_p, nullptr);
  EXPECT_EQ(rig.host().LiveAllocations(), live);

  // A scheme that leaves the fill at either end cannot serve the pipeline.
  for (int end = 0; end < 2; ++end) {
    ASSERT_EQ(rig.e->CreatePseudoImagePageInfo(q, 0, 0), 1);
    if (end == 0)
      std::memset(q.beg_data_p + 8, 0x11, 2104);
    else
      std::memset(q.beg_data_p, 0x11, 2104);
    SimHost::Raise r = rig.RaiseOf([&] { rig.e->DestroyPseudoImagePageInfo(q); });
    EXPECT_EQ(r.code, (u32)EXC_INTERNAL);
    EXPECT_EQ(r.message, "QF not compatible with this BBM\n");
    rig.host().MemFree(q.beg_data_p);
  }
  rig.host().MemExhaustAlways();
  SimHost::Raise r = rig.RaiseOf([&] { rig.e->CreatePseudoImagePageInfo(q, 0, 0); });
  EXPECT_EQ(r.code, (u32)EXC_ASSERT);
  EXPECT_EQ(r.message, "assert failed: impi.beg_data_p != NULL");
}
