// Program: the entry, the standard and state-machine passes with their block
// programmers, the pipelined status checks and the page writers.
#include <cstring>

#include "LM_Phapi.h"
#include "dbgport.h"
#include "stdnand_ops.h"

namespace {
// Mark table of the image mark check for one page.
const u16* ImageMarkTable(StdNand& e, u32 words) {
  if (e.m_bb_mgr_p->HasSpecialBBmark()) return e.m_bb_mgr_p->GetSpecialBBmark();
  if (e.m_DataWidth == 16 && words < 1024) return default_BBmark_16bitsmallpage;
  return nullptr;
}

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

OP_RESULT_E StdNand::GetProgResult(u32 block, u32* die_blocks, u32 page) {
  (void)die_blocks;
  CmpDataSet((u16)(m_ReadyBit | 0x80));
  CmpMaskSet((u16)~(m_ReadyBit | 0x81));
  u16 mask = 0;
  if (StdNandStandardPath(*this)) {
    if (m_uSdelayBusyPoll) ShortPause(10 * m_uSdelayBusyPoll);
    CmdCycle(NAND_CMD_READ_STATUS);
    for (u32 i = 0; i < m_devparms_p->prog_polls; ++i) {
      mask = GangRead();
      if (mask == 0) return OP_PASS;
      if (m_devparms_p->flags3 & 0x2u) CmdCycle(NAND_CMD_READ_STATUS);
      ShortPause(10);
    }
  } else {
    mask = m_nand_api_p->SM_ProgData_GetResult();
  }
  if (mask == 0) return OP_PASS;
  dbgprintf("Program fail, log_blk %d, page %d\n", (int)block, (int)page);
  return MisCompare(PROGRAM, (u8)(mask & 0xFF), page | block << 12, CmpDataGet()) ? OP_PASS : OP_PROGRAM_FAIL;
}

OP_RESULT_E StdNand::ProgStatusCheck() {
  CmdCycle(NAND_CMD_READ_STATUS);
  CmpDataSet((u16)(m_ReadyBit | 0x80));
  CmpMaskSet((u16)~(m_ReadyBit | 0x81));
  u16 mask = 0;
  for (u32 i = 0; i < m_devparms_p->prog_polls; ++i) {
    mask = GangRead();
    if (mask == 0) return OP_PASS;
    if (m_devparms_p->flags3 & 0x2u) CmdCycle(NAND_CMD_READ_STATUS);
    ShortPause(10);
  }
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
      CheckImageBadBlkmark(pg.words, pg.pages, pg.mode, block, p, ImageMarkTable(*this, pg.words));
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
  api.SM_SetSwitchMask(2, 1);
  bool half = false;
  int r = 0;
  u32 p;
  for (p = 0; p < m_PagesPerBlock && r == 0; ++p) {
    if (SkipPageAsFree(block, p)) continue;
    StdNandImagePage pg = StdNandImagePageGet(*this, impi, block, p);
    if (pg.mask == 0) continue;
    if (pg.mask != 0xF) SetDutsState(pg.mask);
    if (m_bCheckBBMarkInDataFile && !m_bImageMarksDone && IsMarkPage(*this, block, p))
      CheckImageBadBlkmark(pg.words, pg.pages, pg.mode, block, p, ImageMarkTable(*this, pg.words));
    u32 addr[5] = {};
    GenerateDevAddr(die_blocks, p, addr);
    api.SM_SetNandAddr(addr, half);
    if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE)
      api.CopyData2BRAM(pg.pages[0], half, pg.words * StdNandWordBytes(*this));
    r = GetProgResult(block, die_blocks, p);
    if (pg.mode == BadBlockMgr::DATA_MODE_SINGLE) {
      api.SM_DataWriteBuff8(pg.words, half);
    } else if (pg.mode == BadBlockMgr::DATA_MODE_PER_SOCKET) {
      api.SM_ResetSwitchMask();
      if (!BlkAddSet(NAND_CMD_PROGRAM_SETUP, false, block, die_blocks, p, m_devparms_p->prog_polls, false)) {
        PageProgramSet(pg.pages, pg.words);
        CmdCycle(NAND_CMD_PROGRAM_CONFIRM);
        ShortPause(10);
        BusyWait((int)m_devparms_p->prog_polls, PROGRAM, (int)(p | block << 12), true);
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
  u32 end = impi.beg_sector + impi.num_sectors;
  const u32 count = m_bb_mgr_p->NumBlocksProgGet();
  if (count < end) end = count;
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
  u32 end = impi.beg_sector + impi.num_sectors;
  const u32 count = m_bb_mgr_p->NumBlocksProgGet();
  if (count < end) end = count;
  dbgprintf("StdNand::Program_SM() blk %d to %d (paging end block is %d)\n", (int)impi.beg_sector, (int)(end - 1),
            (int)(impi.beg_sector + impi.num_sectors - 1));
  if (end <= impi.beg_sector) return OP_PASS;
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

OP_RESULT_E StdNand::Program(ImagePageInfo& impi) {
  SwitchToDie(0, nullptr);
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
  if (StdNandStandardPath(*this))
    r = Program_Std(impi);
  else if (IsSupported(ALG_SUPPORT_QF, nullptr) && impi.xfer_mode == 4)
    r = PV_QF(impi, PROGRAM);
  else
    r = Program_SM(impi);
  if (r == OP_PASS && m_pOTPInfo) r = ProgramOTP(impi);
  if (r == OP_PASS && ResetDevice()) r = OP_PROGRAM_FAIL;
  m_FirstOpFlags &= (u8)~1u;
  return r;
}
