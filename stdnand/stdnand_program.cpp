// Program: the entry, the standard and state-machine passes with their block
// programmers, the pipelined status checks and the page writers.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "dbgport.h"
#include "stdnand_ops.h"

const u16* StdNandImageMarkTable(StdNand& e, u32 words) {
  if (e.m_bb_mgr_p->HasSpecialBBmark()) return e.m_bb_mgr_p->GetSpecialBBmark();
  if (e.m_DataWidth == 16 && words < 1024) return default_BBmark_16bitsmallpage;
  return nullptr;
}

namespace {
bool IsMarkPage(StdNand& e, u32 block, u32 page) {
  const int n = e.GetBBMarkPages((int)block);
  for (int j = 0; j < n; ++j)
    if ((int)page == e.GetRealBBMarkPage((int)block, j)) return true;
  return false;
}
}  // namespace

u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, const u8** pages) {
  if (mode == BadBlockMgr::DATA_MODE_SINGLE) return pages[0] ? 0xFF : 0;
  if (mode != BadBlockMgr::DATA_MODE_PER_SOCKET) return 0xFF;
  u32 present = 0;
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s)
    if (pages[s]) present |= 1u << s;
  if (present == 0xF) return 0xFF;
  if (present == 0) return 0;
  const u8 active = (u8)(ActiveDUTMaskGet() & 0xFF);
  const u8 mask = (u8)(active & ~(~present & 0xFu));
  return mask == active ? 0xFF : mask;
}

StdNandImagePage StdNandImagePageGet(StdNand& e, ImagePageInfo& impi, u32 block, u32 page) {
  StdNandImagePage pg = {};
  pg.words = e.m_bb_mgr_p->NumWordsProgPerPageGet(block, page);
  pg.mode = BadBlockMgr::DATA_MODE_SINGLE;
  e.m_bb_mgr_p->PageDataGet(block, page, pg.mode, pg.pages, impi);
  pg.mask = e.CheckDutlife(pg.mode, const_cast<const u8**>(pg.pages)) & 0xF;
  return pg;
}

void StdNand::GenerateDevAddr(u32* die_blocks, u32 page, u32* out) {
  if (m_AleStyle > 7) return;
  const u32 first_row = m_AleStyle <= 1 ? 1 : 2;
  for (u32 k = 0; k < 5; ++k) out[k] = 0;
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
    const u32 row = die_blocks[s] * m_PagesPerBlock + page;
    for (u32 k = 0; k < 3; ++k) out[first_row + k] |= ((row >> (8 * k)) & 0xFFu) << (8 * s);
  }
}

void StdNand::PageProgramGang(u8* data, u32 words) {
  if (m_DataWidth == 8) {
    StdNandIrqMask irq((m_devparms_p->flags1 & 0x10u) != 0);
    m_nand_api_p->DataWriteBuff8(data, words);
  } else {
    m_nand_api_p->DataWriteBuff16(reinterpret_cast<const unsigned short*>(data), words);
  }
}

void StdNand::PageProgramSet(u8** data, u32 words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  for (u32 i = 0; i < words; ++i) {
    // A socket without a page takes an erased word.
    for (u32 s = 0; s < STDNAND_SOCKETS; ++s) api.m_addr_reg[s] = StdNandPageWord(*this, data[s], i);
    const u16 saved = api.m_addr_sel_reg.Get();
    api.m_addr_sel_reg = (u16)0xFFFF;
    GangWrite(0);
    api.m_addr_sel_reg = saved;
    for (u32 s = 0; s < STDNAND_SOCKETS; ++s) api.m_addr_reg[s] = (u16)0;
  }
}

namespace {
// Status polls after a read-status command under the status compare; the last failing mask.
u16 PollProgStatus(StdNand& e) {
  u16 mask = 0;
  for (u32 i = 0; i < e.m_devparms_p->prog_polls; ++i) {
    mask = e.GangRead();
    if (mask == 0) return 0;
    if (e.m_devparms_p->flags3 & 0x2u) e.CmdCycle(NAND_CMD_READ_STATUS);
    StdNand::ShortPause(10);
  }
  return mask;
}

void LoadStatusCompare(StdNand& e) {
  e.CmpDataSet((u16)(e.m_ReadyBit | 0x80));
  e.CmpMaskSet((u16)~(e.m_ReadyBit | 0x81));
}

constexpr u32 kSmProgResultReads = 1000001;

// Sockets the interleaved verify failed for bit errors within the allowances.
// The machine's error-bit register and records are read before the program
// result resets them; a socket the machine counted no bit errors for failed its
// program status or timed out and is not judged.
u16 InterleavedPassedSockets(StdNand& e, u32 block, u32 page) {
  NANDHardwareAPI& api = *e.m_nand_api_p;
  u32 ctrl = 0;
  for (u32 i = 0; i < kSmProgResultReads; ++i)
    if (!((ctrl = api.m_SM_CTRL_REG.Get()) & 0x1u)) break;
  const u16 failing = (u16)((ctrl >> 4) & 0xFu);
  if ((ctrl & 0x1u) || !failing) return 0;
  const u32 status = api.GetBitErrStatus(nullptr, 0);
  const bool records = api.HasBitErrRecords();
  u16 counted = 0;
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
    const u32 c = records ? (status >> (8 * s)) & 0xFFu : (status >> (4 * s)) & 0xFu;
    if ((failing & (1u << s)) && c) counted = (u16)(counted | (1u << s));
  }
  if (!counted) return 0;
  return (u16)(counted & ~e.ProcessVerifyBitFail(block, page, counted, nullptr));
}
}  // namespace

OP_RESULT_E StdNand::GetProgResult(u32 block, u32* die_blocks, u32 page) {
  (void)die_blocks;
  LoadStatusCompare(*this);
  u16 mask = 0;
  if (StdNandStandardPath(*this)) {
    if (m_uSdelayBusyPoll) ShortPause(10 * m_uSdelayBusyPoll);
    CmdCycle(NAND_CMD_READ_STATUS);
    mask = PollProgStatus(*this);
  } else {
    const u16 passed = m_bVerifyAfterProg ? InterleavedPassedSockets(*this, block, page ? page - 1 : 0) : 0;
    mask = m_nand_api_p->SM_ProgData_GetResult();
    mask = (u16)(mask & ~(passed | passed << 4));
  }
  if (mask == 0) return OP_PASS;
  dbgprintf("Program fail, log_blk %d, page %d\n", (int)block, (int)page);
  return MisCompare(PROGRAM, (u8)(mask & 0xFF), page | block << 12, CmpDataGet()) ? OP_PASS : OP_PROGRAM_FAIL;
}

OP_RESULT_E StdNand::ProgStatusCheck() {
  CmdCycle(NAND_CMD_READ_STATUS);
  LoadStatusCompare(*this);
  const u16 mask = PollProgStatus(*this);
  if (mask == 0) return OP_PASS;
  return MisCompare(PROGRAM, (u8)(mask & 0xFF), 0, CmpDataGet()) ? OP_PASS : OP_PROGRAM_FAIL;
}

int StdNand::ProgramBlock_Std(ImagePageInfo& impi, u32 block, u32* die_blocks) {
  CheckBlockFreePages(impi, block);
  int r = 0;
  for (u32 p = 0; p < m_PagesPerBlock && r == 0; ++p) {
    if (SkipPageAsFree(block, p)) continue;
    StdNandImagePage pg = StdNandImagePageGet(*this, impi, block, p);
    if (pg.mask == 0) continue;
    if (pg.mask != 0xF) SetDutsState(pg.mask);
    if (m_bCheckBBMarkInDataFile && !m_bImageMarksDone && IsMarkPage(*this, block, p))
      CheckImageBadBlkmark(pg.words, pg.pages, pg.mode, block, p, StdNandImageMarkTable(*this, pg.words));
    r = GetProgResult(block, die_blocks, p);
    if (r) return r;
    if (BlkAddSet(NAND_CMD_PROGRAM_SETUP, false, block, die_blocks, p, m_devparms_p->prog_polls, false)) return 2;
    if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE)
      PageProgramGang(pg.pages[0], pg.words);
    else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET)
      PageProgramSet(pg.pages, pg.words);
    CmdCycle(NAND_CMD_PROGRAM_CONFIRM);
    ShortPause(10);
    if (m_devparms_p->flags1 & 0x1000u) r = GetProgResult(block, die_blocks, p);
    if (pg.mask != 0xF) SetDutsState(0xFF);
  }
  return r;
}

int StdNand::ProgramBlock_SM(ImagePageInfo& impi, u32 block, u32* die_blocks) {
  NANDHardwareAPI& api = *m_nand_api_p;
  CheckBlockFreePages(impi, block);
  // The interleaved verify is judged with the allowances of the separate verify.
  if (m_bVerifyAfterProg) StdNandSetAllowances(*this, block, true);
  api.SM_SetSwitchMask(2, 1);
  bool half = false;
  int r = 0;
  u32 p;
  for (p = 0; p < m_PagesPerBlock && r == 0; ++p) {
    if (SkipPageAsFree(block, p)) {
      // A skipped page never had the interleaved verify: the separate one must read it.
      m_InterleavedProgState = kInterleavedProgPartial;
      continue;
    }
    StdNandImagePage pg = StdNandImagePageGet(*this, impi, block, p);
    if (pg.mask == 0) continue;
    if (pg.mask != 0xF) SetDutsState(pg.mask);
    if (m_bCheckBBMarkInDataFile && !m_bImageMarksDone && IsMarkPage(*this, block, p))
      CheckImageBadBlkmark(pg.words, pg.pages, pg.mode, block, p, StdNandImageMarkTable(*this, pg.words));
    u32 addr[5] = {};
    GenerateDevAddr(die_blocks, p, addr);
    api.SM_SetNandAddr(addr, half);
    if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE)
      api.CopyData2BRAM(pg.pages[0], half, pg.words * StdNandWordBytes(*this));
    r = GetProgResult(block, die_blocks, p);
    if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE) {
      // The status compare is loaded; the interleaved verify compares under the data mask.
      CmpMaskSet(m_DataCompMask);
      api.SM_DataWriteBuff8(pg.words, half);
    } else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
      // Programmed by the processor: no interleaved verify, status read as on the standard path.
      m_InterleavedProgState = kInterleavedProgPartial;
      api.SM_ResetSwitchMask();
      if (!BlkAddSet(NAND_CMD_PROGRAM_SETUP, false, block, die_blocks, p, m_devparms_p->prog_polls, false)) {
        PageProgramSet(pg.pages, pg.words);
        CmdCycle(NAND_CMD_PROGRAM_CONFIRM);
        ShortPause(10);
        BusyWait((int)m_devparms_p->prog_polls, PROGRAM, (int)(p | block << 12), true);
        LoadStatusCompare(*this);
        CmdCycle(NAND_CMD_READ_STATUS);
        const u16 mask = PollProgStatus(*this);
        if (mask && !MisCompare(PROGRAM, (u8)(mask & 0xFF), p | block << 12, CmpDataGet())) r = OP_PROGRAM_FAIL;
      }
      api.SM_SetSwitchMask(2, 1);
    }
    half = !half;
    if (pg.mask != 0xF) SetDutsState(0xFF);
  }
  if (r == 0) r = GetProgResult(block, die_blocks, p);
  api.SM_ResetSwitchMask();
  return r;
}

OP_RESULT_E StdNand::Program_Std(ImagePageInfo& impi) {
  dbgprintf("StdNand::Program() blk %d to %d (same as paging end block)\n", (int)impi.beg_sector,
            (int)(impi.beg_sector + impi.num_sectors - 1));
  const u32 end = StdNandPassEnd(impi, m_bb_mgr_p->NumBlocksProgGet());
  m_InterleavedProgState = kInterleavedProgPartial;
  OP_RESULT_E r = ResetDevice() ? OP_PROGRAM_FAIL : OP_PASS;
  CeSet(PIN_LOW);
  m_bImageMarksDone = false;
  for (u32 b = impi.beg_sector; b < end && r == OP_PASS; ++b) {
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    if (!m_flash_api_p->BlockEnableGet(1, b + (u32)m_BlockEnableOffset)) continue;
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside unplaced(*this, StdNandUnplaced(phys));
    SetChipECC(QueryExpOnChipECCState((int)b));
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d)
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && ProgramBlock_Std(impi, b, die_blocks))
        r = OP_PROGRAM_FAIL;
  }
  if (r == OP_PASS) r = ProgStatusCheck();
  if (ResetDevice()) r = OP_PROGRAM_FAIL;
  if (r == OP_PASS) m_bImageMarksDone = true;
  return r;
}

OP_RESULT_E StdNand::Program_SM(ImagePageInfo& impi) {
  NANDHardwareAPI& api = *m_nand_api_p;
  const u32 end = StdNandPassEnd(impi, m_bb_mgr_p->NumBlocksProgGet());
  dbgprintf("StdNand::Program_SM() blk %d to %d (paging end block is %d)\n", (int)impi.beg_sector, (int)(end - 1),
            (int)(impi.beg_sector + impi.num_sectors - 1));
  if (end <= impi.beg_sector) return OP_PASS;
  // Every page of the pass goes through the interleaved verify unless a per-socket page says otherwise.
  if (m_InterleavedProgState != kInterleavedProgPartial)
    m_InterleavedProgState = m_bVerifyAfterProg ? kInterleavedProgAll : kInterleavedProgPartial;
  OP_RESULT_E r = ResetDevice() ? OP_PROGRAM_FAIL : OP_PASS;
  CeSet(PIN_LOW);
  if (m_flash_api_p->SysEvtChk()) r = OP_STOPPED;
  (void)GangRead();
  api.SM_Clear();
  api.SM_SetInterleavedVerify(m_bVerifyAfterProg != 0);
  CmpMaskSet(m_DataCompMask);
  for (u32 b = impi.beg_sector; b < end && r == OP_PASS; ++b) {
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    if (!m_flash_api_p->BlockEnableGet(1, b)) continue;
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside unplaced(*this, StdNandUnplaced(phys));
    api.SM_ResetSwitchMask();
    SetChipECC(QueryExpOnChipECCState((int)b));
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d)
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && ProgramBlock_SM(impi, b, die_blocks))
        r = OP_PROGRAM_FAIL;
  }
  api.SM_ResetSwitchMask();
  if (r == OP_PASS) r = ProgStatusCheck();
  if (ResetDevice()) r = OP_PROGRAM_FAIL;
  return r;
}

int StdNand::PageProgramDut(int socket, u32 block, u32* die_blocks, u32 page, u8* data, u32 words) {
  bool saved[STDNAND_SOCKETS] = {};
  CeSet(PIN_HIGH);
  DisableAllDutsExcept(socket, saved);
  CePulse();
  int result = 0;
  if (BlkAddSet(NAND_CMD_PROGRAM_SETUP, false, block, die_blocks, page, m_devparms_p->prog_polls, false)) {
    result = 2;
  } else if (m_flash_api_p->SysEvtChk()) {
    result = 1;
  } else {
    PageProgramGang(data, words);
    CmdCycle(NAND_CMD_PROGRAM_CONFIRM);
    ShortPause(10);
    BusyWait((int)m_devparms_p->prog_polls, PROGRAM, (int)(page | block << 12), false);
  }
  EnableDutsExcept(socket, saved);
  CePulse();
  return result;
}

void StdNandImageTooLarge(StdNand& e, u64 provided) {
  const u64 max = (u64)e.m_bb_mgr_p->NumBlocksProgGet() * e.m_PagesPerBlock * e.m_PageBytes;
  char msg[160];
  std::snprintf(msg, sizeof msg, "User data image size exceeds maximum available size (%d bytes provided, %d bytes max)",
                (int)provided, (int)max);
  e.Raise(EXC_DATA_SIZE, __LINE__, msg);
}

void StdNandCheckImageFits(StdNand& e, ImagePageInfo& impi, u32 enable_offset) {
  const u64 limit = e.m_DevBlocks > e.m_ImgBlocks ? e.m_DevBlocks : e.m_ImgBlocks;
  const u64 page_bytes = e.m_PageBytes;
  const u64 block_bytes = page_bytes * e.m_PagesPerBlock;
  if (!impi.beg_data_p || impi.end_data_p < impi.beg_data_p || !block_bytes) return;
  const u64 from = impi.WindowOffset();
  const u64 to = from + (u64)(impi.end_data_p - impi.beg_data_p) + 1;
  if (to > limit * block_bytes) e.Raise(EXC_BLOCK_RANGE, __LINE__, nullptr);
  BadBlockMgr& m = *e.m_bb_mgr_p;
  const u64 placed_end = (u64)m.NumBlocksProgGet() * block_bytes;
  const u8* data = impi.beg_data_p;
  // The first refused byte of [lo, hi); `to` when none.
  auto refused_in = [&](u64 lo, u64 hi) {
    if (lo < from) lo = from;
    if (hi > to) hi = to;
    for (u64 at = lo; at < hi;) {
      const u64 block_end = (at / block_bytes + 1) * block_bytes;
      const u64 end = block_end < hi ? block_end : hi;
      const bool selected = e.m_flash_api_p->BlockEnableGet(1, (u32)(at / block_bytes) + enable_offset);
      for (; at < end; ++at) {
        if (data[at - from] == 0xFF) continue;
        const int span = m.ImageSpanAt(at);
        if (span == 1 || (span < 0 && (at < placed_end || !selected))) continue;
        if (StdNandOtpTakes(e, impi, at - from)) continue;
        return at;
      }
    }
    return to;
  };
  bool refused = refused_in(placed_end, to) != to;
  for (u32 i = 0; i < m.m_image_span_count && !refused; ++i) {
    const BadBlockMgr::ImageSpan& sp = m.m_image_spans[i];
    if (!sp.placed && sp.first < placed_end) refused = refused_in(sp.first, sp.first + sp.bytes) != to;
  }
  if (!refused) return;
  u64 last = to;
  while (last > from && data[last - 1 - from] == 0xFF) --last;
  StdNandImageTooLarge(e, (last + page_bytes - 1) / page_bytes * page_bytes);
}

OP_RESULT_E StdNand::Program(ImagePageInfo& impi) {
  SwitchToDie(0, nullptr);
  const bool standard = StdNandStandardPath(*this);
  const bool quillfast = !standard && IsSupported(ALG_SUPPORT_QF, nullptr) && impi.xfer_mode == 4;
  StdNandCheckImageFits(*this, impi, standard ? (u32)m_BlockEnableOffset : 0);
  if ((m_FirstOpFlags & 1) && m_MarkBadResult == 0) WriteNewBadBlocks();
  if (ResetDevice()) return OP_PROGRAM_FAIL;
  CeSet(PIN_LOW);
  if (m_FirstOpFlags & 1) {
    u32 fill = 0;
    if (!m_flash_api_p->SFValueGet("Fill bad block with zero", &fill)) fill = 0;
    if (m_bb_mgr_p->FillBadBlocksWithZeros() == 1) fill = 1;
    if (fill == 1) FillBadBlock();
    u32 type = 0;
    if (m_flash_api_p->SFValueGet("Bad block handling type", &type) && type == 88) MarkBadBlock();
    const OP_RESULT_E pre = PreProgVeriBlocks();
    if (pre != OP_PASS) return pre;
  }
  OP_RESULT_E r;
  if (standard)
    r = Program_Std(impi);
  else if (quillfast)
    r = PV_QF(impi, PROGRAM);
  else
    r = Program_SM(impi);
  if (r == OP_PASS && m_pOTPInfo) r = ProgramOTP(impi);
  if (r == OP_PASS && ResetDevice()) r = OP_PROGRAM_FAIL;
  m_FirstOpFlags &= (u8)~1u;
  return r;
}
