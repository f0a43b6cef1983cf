// Quillfast path: program and verify from the page RAM that the mass-storage
// loader fills straight from the host's image stream.
#include "dbgport.h"
#include "stdnand_ops.h"

int StdNand::QF_Seek(u64 position, int& fill, int& required, u32& bram_addr) {
  NANDHardwareAPI& api = *m_nand_api_p;
  api.SD_MassStorageWaitDone();
  u64 state = 0, current = 0, extra = 0;
  m_flash_api_p->MassStorageStreamCtl(1, &state, &current, &extra);
  if (state != 1) {
    Raise(EXC_INTERNAL, __LINE__, nullptr);
    return 0;
  }
  if (current != position) {
    dbgprintf("StdNand::PV_QF: runnning Seek\n");
    u64 seek_state = 1, seek_pos = position, seek_extra = 0;
    if (!m_flash_api_p->MassStorageStreamCtl(3, &seek_state, &seek_pos, &seek_extra)) {
      Raise(EXC_QF_SEEK, __LINE__, nullptr);
      return 0;
    }
  }
  fill = 0x2000;
  required = 0;
  bram_addr = 0;
  if (api.QF_MassStorageGetCurrentBRAMBuffer()) {
    fill += 0x2000;
    required += 0x2000;
    bram_addr += 0x2000;
  }
  api.SD_MassStorageWaitDone();
  api.QF_MassStorageSetAddrWrapMode(1);
  api.QF_MassStorageSetBRAMAddr((u32)fill);
  return 1;
}

namespace {
// The loader's two running byte counts: what it has delivered and what the pass needs.
struct QfLevels {
  NANDHardwareAPI& api;
  StdNand& e;
  int fill = 0;
  int required = 0;
  int loaded = 0;

  QfLevels(NANDHardwareAPI& a, StdNand& engine) : api(a), e(engine) {}

  // Orders the 512-byte units that bring the fill level up to the required one.
  void Refill(const char* assert_text) {
    if (fill >= required) return;
    const int units = StdNand::GetNum512bPages(required - fill);
    if (units <= 0) {
      e.Raise(EXC_ASSERT, __LINE__, assert_text);
      return;
    }
    api.SD_MassStorageWaitDone();
    api.SD_MassStorageLoad(units);
    fill += 512 * units;
    loaded += units;
  }
  void Need(u32 bytes, const char* assert_text) {
    required += (int)bytes;
    Refill(assert_text);
  }
  void CheckInStep() {
    if (fill != required) e.Raise(EXC_ASSERT, __LINE__, "assert failed: nFillLevel_MassStorage == nRequiredFillLevel_MS");
  }
};
}  // namespace

OP_RESULT_E StdNand::PV_QF(ImagePageInfo& impi, DEV_OP_E op) {
  NANDHardwareAPI& api = *m_nand_api_p;
  OP_RESULT_E fail;
  const char* name;
  if (op == PROGRAM) {
    fail = OP_PROGRAM_FAIL;
    name = "Program";
  } else if (op == VERIFY) {
    fail = OP_VERIFY_FAIL;
    name = "Verify ";
  } else {
    Raise(EXC_ASSERT, __LINE__, nullptr);
    return OP_NOT_SUPPORTED;
  }
  const bool verify = op == VERIFY;
  const u32 count = StdNandCurrentOp(m_flash_api_p) == 13 ? m_bb_mgr_p->NumBlocksReadGet()
                                                           : m_bb_mgr_p->NumBlocksProgGet();
  const u32 end = StdNandPassEnd(impi, count);
  const u32 paging_end = StdNandPagingEnd(*this, impi);
  dbgprintf("StdNand::PV_QF runs blk %d to %d (paging end block is %d)\n", (int)impi.beg_sector, (int)(end - 1),
            (int)(impi.beg_sector + impi.num_sectors - 1));
  if (!verify) m_InterleavedProgState = kInterleavedProgPartial;
  const u64 position = impi.WindowOffset();
  const bool first = position != m_QFStreamPos;
  QfLevels lv(api, *this);
  u32 bram_addr = 0;
  if (!QF_Seek(position, lv.fill, lv.required, bram_addr)) {
    ResetDevice();
    return fail;
  }
  OP_RESULT_E r = ResetDevice() ? OP_PROGRAM_FAIL : OP_PASS;
  CeSet(PIN_LOW);
  if (m_flash_api_p->SysEvtChk()) r = OP_STOPPED;
  if (impi.beg_sector < end) dbgprintf("StdNand::%s_QF() blk %d to %d\n", name, (int)impi.beg_sector, (int)(end - 1));
  api.SM_Clear();
  bool half = false;
  // A state-machine operation started and not yet collected.
  bool pending = false;
  // Collects the result of the page before; a failure goes straight to the host.
  auto collect = [&](u32 block, u32 page, const char* line) {
    if (!pending) return;
    pending = false;
    u16 m = api.SM_VerData_GetResult();
    if (r != OP_PASS) return;
    if (verify && m) m = ProcessVerifyBitFail(block, page, m, nullptr);
    if (m & 0xFFFF) {
      dbgprintf(line, (int)block, (int)page);
      if (!m_flash_api_p->SocketFailReport(op, m & 0xFF, page | block << 12, 0) && !first) r = fail;
    }
  };
  // Streams one block through the page RAM without programming it, so the host's
  // stream stays in step. Only the tail's pages are copied out, over the start of
  // the window memory; a block the host left out leaves the host's memory alone.
  auto draw_through = [&](const char* assert_text, bool tail) {
    lv.Need(m_PageBytes, assert_text);
    for (u32 q = 0; q < m_PagesPerBlock; ++q) {
      if (q < m_PagesPerBlock - 1) lv.Need(m_PageBytes, assert_text);
      if (!tail) {
        bram_addr += m_PageBytes;
        continue;
      }
      api.QF_CopyBRAMBuffer(impi.beg_data_p, m_PageBytes, bram_addr, first);
      bram_addr += m_PageBytes;
    }
    lv.CheckInStep();
  };
  u32 b;
  for (b = impi.beg_sector; b < end && r == OP_PASS; ++b) {
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    if (!m_flash_api_p->BlockEnableGet(1, b)) {
      // The host streams every block of the window.
      draw_through("assert failed: nNumPages_MS > 0", false);
      continue;
    }
    if (verify) {
      (void)GangRead();
      StdNandSetAllowances(*this, b, true);
    }
    const u32 excluded = (verify && m_bb_mgr_p->QueryExpOnChipECCState((int)b)) ? m_PageSpareWords : 0;
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside unplaced(*this, StdNandUnplaced(phys));
    SetChipECC(QueryExpOnChipECCState((int)b));
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      (void)GangRead();
      api.SM_SetSwitchMask(2, 0);
      CmpMaskSet(m_DataCompMask);
      lv.Need(m_PageBytes, "assert failed: nNumPages_MS > 0");
      u32 p;
      for (p = 0; p < m_PagesPerBlock && r == OP_PASS; ++p) {
        const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(b, p);
        if (words != m_PageWords) Raise(EXC_CONFIG, __LINE__, "QF des not support  partial page yet\n");
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
        u8* pages[STDNAND_SOCKETS] = {};
        m_bb_mgr_p->PageDataGet(b, p, mode, pages, impi);
        if (mode == BadBlockMgr::DATA_MODE_SINGLE) {
          const u64 at = ((u64)b * m_PagesPerBlock + p) * m_PageBytes - impi.WindowOffset();
          if (impi.beg_data_p + (uptr)at != pages[0]) {
            dbgprintf("This special BBM might can't run with QF\n");
            Raise(EXC_CONFIG, __LINE__, "buf_p != data_pp[0]");
          }
        } else if (mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
          ImagePageInfo pseudo = {};
          CreatePseudoImagePageInfo(pseudo, (int)b, (int)p);
          BadBlockMgr::DATA_MODE_E mode2 = mode;
          u8* others[STDNAND_SOCKETS] = {};
          m_bb_mgr_p->PageDataGet(b, p, mode2, others, pseudo);
          DestroyPseudoImagePageInfo(pseudo);
        } else {
          Raise(EXC_CONFIG, __LINE__, nullptr);
        }
        u32 addr[5] = {};
        GenerateDevAddr(die_blocks, p, addr);
        api.SM_SetNandAddr(addr, half);
        collect(b, p - 1, "Prog/Verify fail @ blk %d, page %d\n");
        api.SD_MassStorageWaitDone();
        if (mode == BadBlockMgr::DATA_MODE_SINGLE) {
          api.QF_StartOp(op, words - excluded, bram_addr, true, first, half);
          pending = true;
        } else if (mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
          api.SM_ResetSwitchMask();
          if (!verify) {
            if (!BlkAddSet(NAND_CMD_PROGRAM_SETUP, false, b, die_blocks, p, m_devparms_p->prog_polls, false)) {
              PageProgramSet(pages, words);
              CmdCycle(NAND_CMD_PROGRAM_CONFIRM);
              ShortPause(10);
              BusyWait((int)m_devparms_p->prog_polls, PROGRAM, (int)(p | b << 12), true);
            }
          } else if (PageReadSetup(b, die_blocks, p, OP_VERIFY_FAIL, false)) {
            r = OP_VERIFY_FAIL;
          } else {
            const int v = PageVerifySet(b, p, pages, words - excluded);
            if (v) r = (OP_RESULT_E)v;
          }
          api.SM_SetSwitchMask(2, 0);
        }
        if (p < m_PagesPerBlock - 1) lv.Need(m_PageBytes, "assert failed: nNumPages_MS > 0");
        bram_addr += m_PageBytes;
        half = !half;
      }
      collect(b, p - 1, "Final Prog/Verify fail @ blk %d, page %d\n");
      // The levels meet at the end of a whole block; a pass that ends inside one
      // leaves them apart.
      if (p == m_PagesPerBlock) lv.CheckInStep();
      api.SM_ResetSwitchMask();
    }
  }
  if (first && b < paging_end) {
    dbgprintf("StdNand::%s_QF() blk %d to %d - Calc CRC\n", name, (int)b,
              (int)(impi.beg_sector + impi.num_sectors - 1));
    for (u32 k = b; k < paging_end; ++k) draw_through("assert failed: nNumPages_MS>0", true);
  }
  api.SD_MassStorageWaitDone();
  api.QF_MassStorageSetAddrWrapMode(0);
  api.SD_MassStorageSetNumPages(16);
  api.SM_ResetSwitchMask();
  m_QFStreamPos = position;
  if (lv.loaded) {
    u64 state = 1, reached = position + (u64)lv.loaded * 512u, extra = 0;
    m_flash_api_p->MassStorageStreamCtl(2, &state, &reached, &extra);
  }
  if (r == OP_PASS) r = ProgStatusCheck();
  if (ResetDevice()) r = OP_PROGRAM_FAIL;
  return r;
}
