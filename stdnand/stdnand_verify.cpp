// Verify: the standard and state-machine passes, their block verifiers and the
// per-page compares.
#include "LM_Phapi.h"
#include "dbgport.h"
#include "stdnand_ops.h"

namespace {
// Each v & (v - 1) clears the lowest set bit, so the loop runs once per set bit: 0x0048 goes to
// 0x0040 and then to 0, giving 2.
u32 PopCount16(u16 v) {
  u32 n = 0;
  for (; v; v = (u16)(v & (v - 1))) ++n;
  return n;
}

// End of a verify pass: NumBlocksReadGet while the host runs operation 13.
u32 VerifyEnd(StdNand& e, const ImagePageInfo& impi) {
  const u32 count = StdNandCurrentOp(e.m_flash_api_p) == 13 ? e.m_bb_mgr_p->NumBlocksReadGet()
                                                              : e.m_bb_mgr_p->NumBlocksProgGet();
  return StdNandPassEnd(impi, count);
}
}  // namespace

u32 StdNandPageAllowance(u32 allowed) { return allowed > kStdNandMaxCountedBits ? kStdNandMaxCountedBits : allowed; }

// The page allowance is the smaller of the scheme's sector figure and m_PageErrorBitsSF, then
// capped: 8 and 4 give 4 unless the cap is lower. The block allowances are refilled only on
// request, once per block, since the pages draw them down.
void StdNandSetAllowances(StdNand& e, u32 block, bool block_too) {
  const u32 sector = e.m_bb_mgr_p->ErrorBitsAllowedPerSector((int)block);
  e.m_PageErrorBitsAllowed = StdNandPageAllowance(sector <= e.m_PageErrorBitsSF ? sector : e.m_PageErrorBitsSF);
  if (block_too)
    for (u32 s = 0; s < STDNAND_SOCKETS; ++s)
      e.m_BlockErrorBitsLeft[s] = e.m_bb_mgr_p->TotallyErrorBitsAllowedInBlock((int)block);
}

// Compares one expected page with all sockets at once. Without an allowance any difference fails
// the socket; with one, ProcessVerifyBitFail turns the error counts into the mask of failing
// sockets. Even then the page fails only if MisCompare returns zero.
int StdNand::PageVerifyGang(u32 block, u32 page, u8* data, u32 words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  CmpMaskSet(m_DataCompMask);
  u32 info[STDNAND_SOCKETS] = {};
  u16 mask;
  if (m_PageErrorBitsAllowed) {
    const int allowed = (int)m_PageErrorBitsAllowed;
    if (m_DataWidth == 16)
      api.DataCompareBuff16(reinterpret_cast<const unsigned short*>(data), words, allowed, info);
    else
      api.DataCompareBuff8(data, words, allowed, info);
    int counts[STDNAND_SOCKETS];
    // The top 8 bits of info are the error count and the low 24 a byte position: 0x05000210 reads
    // as 5 errors till byte 528.
    for (u32 s = 0; s < STDNAND_SOCKETS; ++s) counts[s] = (int)(info[s] >> 24);
    mask = ProcessVerifyBitFail(block, page, 0, counts);
  } else {
    mask = m_DataWidth == 16 ? api.DataCompareBuff16(reinterpret_cast<const unsigned short*>(data), words)
                             : api.DataCompareBuff8(data, words);
  }
  int result = 0;
  if (mask) {
    // The reported address keeps the page in the low 12 bits and the block above them: block 3,
    // page 5 gives 0x3005.
    if (!MisCompare(VERIFY, (u8)(mask & 0xFF), page | block << 12, CmpDataGet())) result = OP_VERIFY_FAIL;
    if (m_PageErrorBitsAllowed)
      for (u32 s = 0; s < STDNAND_SOCKETS; ++s)
        if (mask & (1u << s))
          PostF("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page=#%d\n", (int)s,
                (int)(info[s] >> 24), (int)(info[s] & 0xFFFFFF), (int)block, (int)page);
  }
  return result;
}

// Serves pages whose expected data differ per socket. Each word is loaded into the sockets' own
// registers and compared by one gang read, and the error bits are counted here in software.
// Returns at the first judged failure for which MisCompare gives zero.
int StdNand::PageVerifySet(u32 block, u32 page, u8** data, u32 words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  CmpMaskSet(m_DataCompMask);
  int counts[STDNAND_SOCKETS] = {};
  // Every judgement of the page charges the block allowances from their value
  // at the start of the page, so the page is charged its counts once.
  u32 block_left[STDNAND_SOCKETS];
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s) block_left[s] = m_BlockErrorBitsLeft[s];
  const u16 width_mask = m_DataWidth == 16 ? 0xFFFF : 0x00FF;
  bool any = false;
  for (u32 w = 0; w < words; ++w) {
    u16 expected[STDNAND_SOCKETS];
    for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
      expected[s] = StdNandPageWord(*this, data[s], w);
      api.m_addr_reg[s] = expected[s];
    }
    // Mode bit 0x8 is on for this single read; the saved mode and cleared address registers are
    // back before any judging starts.
    const u16 saved = api.m_nand_mode_reg.Get();
    api.m_nand_mode_reg = (u16)(saved | 0x8u);
    const u16 mask = GangRead();
    api.m_nand_mode_reg = saved;
    for (u32 s = 0; s < STDNAND_SOCKETS; ++s) api.m_addr_reg[s] = (u16)0;
    if (mask) {
      for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
        // A socket already over the allowance is not counted further, so its count shows where it
        // failed and not the total for the page.
        if (!(mask & (1u << s)) || (u32)counts[s] > m_PageErrorBitsAllowed) continue;
        const u16 got = m_DutDataReg_p[s].Get();
        // Expected 0x00F0 against 0x00B1 differs in 0x0041, which adds 2. The mask keeps the upper
        // byte of an 8-bit device out of the count.
        counts[s] += (int)PopCount16((u16)((expected[s] ^ got) & width_mask));
        if (counts[s]) any = true;
      }
    }
    // A page without any bit error so far judges to nothing.
    if (!any) continue;
    // With 10 left at the start of the page and a count growing from 2 to 3, the allowance ends at
    // 7 and not at 5.
    for (u32 s = 0; s < STDNAND_SOCKETS; ++s) m_BlockErrorBitsLeft[s] = block_left[s];
    const u16 m = ProcessVerifyBitFail(block, page, 0, counts);
    if (m) {
      if (m_PageErrorBitsAllowed)
        for (u32 s = 0; s < STDNAND_SOCKETS; ++s)
          if (m & (1u << s))
            PostF("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page =#%d\n", (int)s,
                  counts[s], (int)w, (int)block, (int)page);
      if (!MisCompare(VERIFY, (u8)(m & 0xFF), (page | block << 12) + w, 0)) return OP_VERIFY_FAIL;
    }
  }
  return 0;
}

int StdNand::VerifyBlock_Std(ImagePageInfo& impi, u32 block, u32* die_blocks) {
  StdNandSetAllowances(*this, block, false);
  // This path does not load the block allowances, so a scheme that sets a real limit per block is
  // refused instead of being verified without it.
  if (m_bb_mgr_p->TotallyErrorBitsAllowedInBlock((int)block) < 0x0FFFFFFFu) {
    dbgprintf("TotallyErrorBitsAllowedInBlock needs to run with FPGA.\n");
    Raise(EXC_INTERNAL, __LINE__, "TotallyErrorBitsAllowedInBlock not supported on ZID");
    return OP_VERIFY_FAIL;
  }
  // With on-chip ECC active the spare words at the end of the page are not compared: 2112 words
  // with 64 spare leave 2048.
  const u32 excluded = QueryExpOnChipECCState((int)block) ? m_PageSpareWords : 0;
  int result = 0;
  for (u32 p = 0; p < m_PagesPerBlock && result == 0; ++p) {
    StdNandImagePage pg = StdNandImagePageGet(*this, impi, block, p);
    if (pg.mask == 0) continue;
    // The page runs with only the sockets in its mask. They are all switched back at the end of
    // the round, so an error has to travel through result and must not leave the loop early.
    if (pg.mask != 0xF) SetDutsState(pg.mask);
    {
      // The guard covers the read setup alone; its scope ends before the compare starts.
      StdNandIrqMask irq((m_devparms_p->flags3 & 0x40000000u) != 0);
      result = PageReadSetup(block, die_blocks, p, 2, false);
    }
    if (result == 0) {
      if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE)
        result = PageVerifyGang(block, p, pg.pages[0], pg.words - excluded);
      else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET)
        result = PageVerifySet(block, p, pg.pages, pg.words - excluded);
    }
    if (pg.mask != 0xF) SetDutsState(0xFF);
  }
  if ((m_devparms_p->flags2 & 0x10u) && ResetDie()) result = OP_VERIFY_FAIL;
  return result;
}

// Overlaps two pages: while the hardware compares one, the next page's address and data go into
// the other half of the buffer memory, and its compare starts only after the earlier result is
// collected. Pages with data per socket cannot use this and are read and compared directly.
int StdNand::VerifyBlock_SM(ImagePageInfo& impi, u32 block, u32* die_blocks) {
  NANDHardwareAPI& api = *m_nand_api_p;
  StdNandSetAllowances(*this, block, true);
  const u32 count = m_PagesPerBlock / m_VerifyPageStep;
  const u32 excluded = QueryExpOnChipECCState((int)block) ? m_PageSpareWords : 0;
  bool half = false;
  // A compare started and not yet collected: only such a result is the previous page's.
  bool pending = false;
  int r = 0;
  auto collect = [&](u32 page, u32 shown) {
    if (!pending) return;
    pending = false;
    u16 m = api.SM_VerData_GetResult();
    if (m) m = ProcessVerifyBitFail(block, page, m, nullptr);
    if (m) {
      dbgprintf("Verify fail, blk %d, page %d\n", (int)block, (int)shown);
      if (!MisCompare(VERIFY, (u8)(m & 0xFF), page | block << 12, CmpDataGet())) r = OP_VERIFY_FAIL;
    }
  };
  for (u32 p = 0; p < count && r == 0; ++p) {
    StdNandImagePage pg = StdNandImagePageGet(*this, impi, block, p);
    if (pg.mask == 0) continue;
    if (pg.mask != 0xF) SetDutsState(pg.mask);
    u32 addr[5] = {};
    GenerateDevAddr(die_blocks, p, addr);
    api.SM_SetNandAddr(addr, half);
    if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE)
      api.CopyData2BRAM(pg.pages[0], half, pg.words * StdNandWordBytes(*this));
    // On the first round p - 1 wraps around, but nothing is pending yet and collect returns before
    // using it.
    collect(p - 1, p);
    if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE) {
      api.SM_DataCompareBuff8(pg.words - excluded, half, true);
      pending = true;
    } else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
      // The direct read needs the switch mask out of the way; it is set again afterwards, also
      // when the read failed, for the state-machine pages that follow.
      api.SM_ResetSwitchMask();
      const int setup = PageReadSetup(block, die_blocks, p, 2, false);
      if (setup) {
        r = setup;
      } else {
        const int v = PageVerifySet(block, p, pg.pages, pg.words - excluded);
        if (v) r = v;
      }
      api.SM_SetSwitchMask(2, 1);
    }
    half = !half;
    if (pg.mask != 0xF) SetDutsState(0xFF);
  }
  // The last compare has no following page to collect it, so that happens here unless the block
  // has already failed.
  if (r == 0) collect(count - 1, count);
  return r;
}

OP_RESULT_E StdNand::Verify_Std(ImagePageInfo& impi) {
  dbgprintf("StdNand::Verify() blk %d to %d (same as paging end block)\n", (int)impi.beg_sector,
            (int)(impi.beg_sector + impi.num_sectors - 1));
  const u32 end = VerifyEnd(*this, impi);
  CeSet(PIN_LOW);
  OP_RESULT_E r = OP_PASS;
  for (u32 b = impi.beg_sector; b < end && r == OP_PASS; ++b) {
    if (!m_flash_api_p->BlockEnableGet(1, b + (u32)m_BlockEnableOffset)) continue;
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside unplaced(*this, StdNandUnplaced(phys));
    // The chip's ECC state has to match the block before its pages are read, because the block
    // verifier leaves out the spare words by the same query.
    SetChipECC(QueryExpOnChipECCState((int)b));
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d)
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && VerifyBlock_Std(impi, b, die_blocks))
        r = OP_VERIFY_FAIL;
  }
  if (ResetDevice()) r = OP_VERIFY_FAIL;
  return r;
}

// Runs the blocks through the state machine. An empty range, or a program that already verified
// every page, passes before the device is touched. After that every exit goes through the reset at
// the end, which can turn even a stop into a failure.
OP_RESULT_E StdNand::Verify_SM(ImagePageInfo& impi) {
  NANDHardwareAPI& api = *m_nand_api_p;
  const u32 end = VerifyEnd(*this, impi);
  dbgprintf("StdNand::Verify_SM() blk %d to %d (paging end block is %d)\n", (int)impi.beg_sector, (int)(end - 1),
            (int)(impi.beg_sector + impi.num_sectors - 1));
  const u32 count = m_PagesPerBlock / m_VerifyPageStep;
  if (count != m_PagesPerBlock)
    dbgprintf("StdNand::Verify_SM() - Verifying %d device pages per device block\n", (int)count);
  if (end <= impi.beg_sector) return OP_PASS;
  // Only a program whose every page had the interleaved verify stands for this pass.
  if (m_bVerifyAfterProg && StdNandCurrentOp(m_flash_api_p) == 10 && m_InterleavedProgState == kInterleavedProgAll) {
    dbgprintf("%s - Skip separate Verify\n", strSFVerfiyAfterProg);
    return OP_PASS;
  }
  OP_RESULT_E r = ResetDevice() ? OP_VERIFY_FAIL : OP_PASS;
  if (m_flash_api_p->SysEvtChk()) r = OP_STOPPED;
  (void)GangRead();
  CeSet(PIN_LOW);
  api.SM_Clear();
  api.SM_SetSwitchMask(2, 1);
  CmpMaskSet(m_DataCompMask);
  for (u32 b = impi.beg_sector; b < end && r == OP_PASS; ++b) {
    if (!m_flash_api_p->BlockEnableGet(1, b)) continue;
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside unplaced(*this, StdNandUnplaced(phys));
    // The switch mask is lifted while the ECC state is set and put back before the state machine
    // takes over.
    api.SM_ResetSwitchMask();
    SetChipECC(QueryExpOnChipECCState((int)b));
    api.SM_SetSwitchMask(2, 1);
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d)
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && VerifyBlock_SM(impi, b, die_blocks))
        r = OP_VERIFY_FAIL;
  }
  api.SM_ResetSwitchMask();
  if (ResetDevice()) r = OP_VERIFY_FAIL;
  return r;
}

// Picks the pass by path and transfer mode, then adds the OTP compare and a last reset, both only
// while the result is still a pass. Bit 1 of m_FirstOpFlags is cleared whatever the outcome.
OP_RESULT_E StdNand::Verify(ImagePageInfo& impi) {
  SwitchToDie(0, nullptr);
  OP_RESULT_E r;
  if (StdNandStandardPath(*this))
    r = Verify_Std(impi);
  else if (IsSupported(ALG_SUPPORT_QF, nullptr) && impi.xfer_mode == 4)
    r = PV_QF(impi, VERIFY);
  else
    r = Verify_SM(impi);
  if (r == OP_PASS && m_pOTPInfo) r = VerifyOTP(impi);
  if (r == OP_PASS && ResetDevice()) r = OP_VERIFY_FAIL;
  m_FirstOpFlags &= (u8)~2u;
  return r;
}
