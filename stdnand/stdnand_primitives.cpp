// Device primitives: polls, address set-up, resets, dies, block translation and sockets.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "stdnand_ops.h"
#include "dbgport.h"

u32 StdNand::AddrBytesBuild(const u32* die_blocks, u32 page, u32 column, u8 out[5][STDNAND_SOCKETS],
                            u32* row_start) {
  u32 count = 0, first_row = 0, row_bytes = 0;
  bool two_cols = true;
  switch (m_AleStyle) {
    case 0: count = 3; first_row = 1; row_bytes = 2; two_cols = false; break;
    case 1: count = 4; first_row = 1; row_bytes = 3; two_cols = false; break;
    case 2:
    case 4: count = 4; first_row = 2; row_bytes = 2; break;
    case 3:
    case 5:
    case 6:
    case 7: count = 5; first_row = 2; row_bytes = 3; break;
    default:
      if (row_start) *row_start = 0;
      return 0;
  }
  for (u32 n = 0; n < STDNAND_SOCKETS; ++n) {
    u32 row = die_blocks[n] * m_PagesPerBlock + (page & 0xFFFFu);
    out[0][n] = (u8)column;
    if (two_cols) out[1][n] = (u8)(column >> 8);
    for (u32 k = 0; k < row_bytes; ++k) out[first_row + k][n] = (u8)(row >> (8 * k));
  }
  if (row_start) *row_start = first_row;
  return count;
}

int StdNand::BusyWait(int polls, DEV_OP_E op, int address, bool report) {
  CmpDataSet(m_ReadyBit);
  CmpMaskSet((u16)~m_ReadyBit);
  CmdCycle(NAND_CMD_READ_STATUS);
  if (polls <= 0) return 0;
  u16 mask = 0;
  for (int i = 0; i < polls; ++i) {
    mask = GangRead();
    if (mask == 0) return 0;
    if (m_devparms_p->flags3 & 0x2u) CmdCycle(NAND_CMD_READ_STATUS);
    ShortPause(10);
  }
  if (!report) return 0;
  return MisCompare(op, (u8)(mask & 0xFF), (u32)address, 0) ? 0 : 1;
}

int StdNand::BlkAddSet(u8 cmd, bool wait, u32 block, u32* die_blocks, u32 page, u32 polls, bool row_only) {
  u32 a = DeviceAddrCompute(block, page);
  if (BusyWait((int)polls, READ, (int)a, true)) return 1;
  if ((m_bResetBeforeProgram && cmd == NAND_CMD_PROGRAM_SETUP) ||
      (m_bResetBeforeRead && (cmd == NAND_CMD_READ_MAIN_ARRAY || cmd == NAND_CMD_READ_CONFIRM))) {
    CePulse();
    CmdCycle(NAND_CMD_RESET);
    if (BusyWait((int)m_busy_timeout, READ, 0, true)) return 1;
  }
  u8 bytes[5][STDNAND_SOCKETS] = {};
  u32 row_start = 0;
  u32 count = AddrBytesBuild(die_blocks, page, 0, bytes, &row_start);
  if (count) {
    CmdCycle(cmd);
    if (m_devparms_p->flags1 & 0x10000u) CePulse();
    for (u32 k = row_only ? row_start : 0; k < count; ++k) AddrCycle(bytes[k]);
  }
  if (wait) {
    if (BusyWait((int)polls, READ, (int)a, true)) return 1;
    CmdCycle(cmd);
  }
  return 0;
}

int StdNand::BlkAddSet(u8 cmd, bool wait, u32 block, u32 page, u32 polls, bool row_only) {
  u32 phys[STDNAND_SOCKETS] = {};
  u32 die_blocks[STDNAND_SOCKETS] = {};
  BlockNumTranslate(block, phys, die_blocks, nullptr);
  return BlkAddSet(cmd, wait, block, die_blocks, page, polls, row_only);
}

int StdNand::ResetDie() {
  CePulse();
  CmdCycle(NAND_CMD_RESET);
  if (BusyWait((int)m_busy_timeout, READ, 0, true)) return 1;
  u32 zero[STDNAND_SOCKETS] = {0, 0, 0, 0};
  int r = BlkAddSet(NAND_CMD_READ_MAIN_ARRAY, true, 0, zero, 0, m_read_timeout, false) ? 1 : 0;
  CeSet(PIN_HIGH);
  return r;
}

int StdNand::ResetDevice() {
  int r = 0;
  for (u32 d = 0; d < DieCount() && r == 0; ++d) {
    SwitchToDie(d, nullptr);
    r |= ResetDie();
  }
  SwitchToDie(0, nullptr);
  CeSet(PIN_HIGH);
  return r;
}

bool StdNand::SwitchToDie(u32 die, u32* die_indexes) {
  if (DieCount() < 2) return true;
  CeSet(PIN_HIGH);
  u32 wanted = 0xFF;
  if (die_indexes) {
    wanted = 0;
    for (u32 n = 0; n < STDNAND_SOCKETS; ++n)
      if (die_indexes[n] == die) wanted |= 1u << n;
  }
  if (!SetDutsState(wanted)) return false;
  m_pinCE = m_die_info_p[die].die_ce_pin;
  CeSet(PIN_LOW);
  m_devparms_p->device_id = (u16)m_die_info_p[die].die_device_id;
  return true;
}

bool StdNand::CheckDieExist(u32 die, u32* die_indexes) {
  if (DieCount() < 2 || !die_indexes) return true;
  for (u32 n = 0; n < STDNAND_SOCKETS; ++n)
    if (die_indexes[n] == die) return true;
  return false;
}

bool StdNand::BlockNumTranslate(u32 block, u32* phys_blocks, u32* die_blocks, u32* die_indexes) {
  bool in_range = false;
  if (phys_blocks && m_bb_mgr_p)
    in_range = m_bb_mgr_p->NumBlocksProgGet() > block || m_bb_mgr_p->NumBlocksReadGet() > block;
  u32 t[STDNAND_SOCKETS];
  for (u32 n = 0; n < STDNAND_SOCKETS; ++n) {
    t[n] = (phys_blocks && !in_range) ? phys_blocks[n] : block;
    if (die_blocks) die_blocks[n] = t[n];
    if (phys_blocks) phys_blocks[n] = t[n];
    if (die_indexes) die_indexes[n] = 0;
  }
  if (phys_blocks && in_range) m_bb_mgr_p->BlockNumTranslate(block, t);
  const u32 dies = DieCount();
  const bool subtract = (m_devparms_p->flags3 & 0x1000u) != 0;
  for (u32 n = 0; n < STDNAND_SOCKETS; ++n) {
    if (phys_blocks) phys_blocks[n] = t[n];
    if (!m_die_info_p) continue;
    for (u32 j = 0; j < dies; ++j) {
      const NandDieInfo& die = m_die_info_p[j];
      if (die.die_first_block <= t[n] && t[n] <= die.die_last_block) {
        if (die_indexes) die_indexes[n] = j;
        if (die_blocks) die_blocks[n] = subtract ? t[n] - die.die_first_block : t[n];
        break;
      }
    }
  }
  return true;
}

bool StdNand::SetDutsState(u32 wanted) {
  if (m_devparms_p->flags2 & 0x20u) GangWrite(0xFF);
  u32 active = ActiveDUTMaskGet() & 0xFFu;
  int count = 0;
  for (u32 n = 0; n < STDNAND_SOCKETS; ++n)
    if (active & (1u << n)) ++count;
  for (u32 n = 0; n < STDNAND_SOCKETS; ++n) {
    const u32 bit = 1u << n;
    const u32 socket = GetSocketEnumFromWord((u16)BadBlockMgr::SocketNumChange((int)n + 1));
    if (!(wanted & bit) && (active & bit)) {
      m_flash_api_p->SocketStateSet(4, socket);
      m_DisabledDuts |= bit;
      --count;
      if (m_bKnownAdapter) CePulse();
    } else if ((wanted & bit) && !(active & bit) && (m_DisabledDuts & bit)) {
      m_flash_api_p->SocketStateSet(1, socket);
      m_DisabledDuts &= ~bit;
      ++count;
      if (m_bKnownAdapter) CeSet(PIN_LOW);
    }
  }
  return count > 0;
}

StdNandSocketsAside::StdNandSocketsAside(StdNand& e, u32 mask) : m_e(e) {
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
    const u32 n = (u32)BadBlockMgr::SocketNumChange((int)s + 1);
    if ((mask & (1u << s)) && e.m_flash_api_p->SocketStateGet(n) == 1) {
      m_aside |= 1u << s;
      e.m_flash_api_p->SocketStateSet(4, n);
    }
  }
}

StdNandSocketsAside::~StdNandSocketsAside() {
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s)
    if (m_aside & (1u << s)) m_e.m_flash_api_p->SocketStateSet(1, (u32)BadBlockMgr::SocketNumChange((int)s + 1));
}

void StdNand::DisableAllDutsExcept(int keep, bool* disabled) {
  for (int n = 0; n < STDNAND_SOCKETS; ++n) {
    disabled[n] = false;
    const u32 socket = (u32)BadBlockMgr::SocketNumChange(n + 1);
    if (n != keep && m_flash_api_p->SocketStateGet(socket) == 1) {
      m_flash_api_p->SocketStateSet(4, socket);
      disabled[n] = true;
    }
  }
}

void StdNand::EnableDutsExcept(int skip, bool* disabled) {
  for (int n = 0; n < STDNAND_SOCKETS; ++n)
    if (n != skip && disabled[n]) m_flash_api_p->SocketStateSet(1, (u32)BadBlockMgr::SocketNumChange(n + 1));
}

void StdNand::GetDutsValue(u16* out) {
  // Fetched once; the addresses stay for the life of the module.
  static bool fetched = false;
  static u32 addr[STDNAND_SOCKETS];
  if (!fetched) {
    for (u32 n = 0; n < STDNAND_SOCKETS; ++n) addr[n] = m_flash_api_p->FPGARegAddrGet(13 + n);
    fetched = true;
  }
  for (u32 n = 0; n < STDNAND_SOCKETS; ++n) out[n] = Reg16(addr[n]).Get();
}

bool StdNand::MisCompare(DEV_OP_E op, u8 mask, u32 address, u16 value) {
  if (mask == 0) return m_DisabledDuts != 0;
  LM_PhapiEnsureInit();
  theLM_Phapi.SocketFailStatusSet(op, mask, address);
  bool r = m_flash_api_p->SocketFailReport(op, mask, address, value);
  return m_DisabledDuts != 0 ? true : r;
}

u8 StdNand::QueryExpOnChipECCState(int block) {
  u8 state = (u8)m_bb_mgr_p->QueryExpOnChipECCState(block);
  if (m_bHardwareECC) state |= 0x0F;
  return state;
}

int StdNand::CreatePseudoImagePageInfo(ImagePageInfo& q, int block, int page) {
  u64 offset = ((u64)(u32)block * m_PagesPerBlock + (u32)page) * m_PageBytes;
  q.beg_data_p = OpBufGet(m_PageBytes);
  if (!q.beg_data_p) {
    Raise(EXC_ASSERT, __LINE__, "assert failed: impi.beg_data_p != NULL");
    return 0;
  }
  std::memset(q.beg_data_p, 0xDE, m_PageBytes);
  dbgprintf("blk_idx = #%d page_idx = #%d i = 0x%X\n", block, page, (unsigned)(u32)offset);
  q.end_data_p = q.beg_data_p + m_PageBytes - 1;
  q.beg_data_offs = (u32)offset;
  q.beg_data_offs_hi = (u32)(offset >> 32);
  q.beg_sector = (u32)block;
  q.num_sectors = 1;
  q.host_u8a = 0;
  q.host_u8b = 1;
  q.host_u16a = 1;
  q.host_u16b = 1;
  q.host_u8c = 0;
  q.xfer_mode = 1;
  q.image_offs64 = offset;
  return 1;
}

void StdNand::DestroyPseudoImagePageInfo(ImagePageInfo& q) {
  if (q.beg_data_p) {
    u32 head = 0;
    while (head < m_PageBytes && q.beg_data_p[head] == 0xDE) ++head;
    u32 tail = 0;
    while (tail < m_PageBytes && q.beg_data_p[m_PageBytes - 1 - tail] == 0xDE) ++tail;
    if (q.beg_data_p == m_pOpBuf)
      OpBufFree();
    else
      m_flash_api_p->MemFree(q.beg_data_p);
    q.beg_data_p = nullptr;
    q.end_data_p = nullptr;
    if (head >= 8 || tail >= 8) Raise(EXC_INTERNAL, __LINE__, "QF not compatible with this BBM\n");
  }
  q.beg_data_p = nullptr;
  q.end_data_p = nullptr;
}

int StdNand::PageReadSetup(u32 block, u32* die_blocks, u32 page, int fail_code, bool blank_check) {
  const u32 flags1 = m_devparms_p->flags1;
  if (flags1 & 0x11u) {
    if (BlkAddSet(NAND_CMD_READ_MAIN_ARRAY, false, block, die_blocks, page, m_read_timeout, false)) return fail_code;
    CmdCycle(NAND_CMD_READ_CONFIRM);
    if (BusyWait((int)m_read_timeout, READ, (int)DeviceAddrCompute(block, page), true)) return fail_code;
    CmdCycle(NAND_CMD_READ_MAIN_ARRAY);
    if ((flags1 & 0x10u) && !blank_check) CmdCycle(NAND_CMD_READ_CONFIRM);
    ShortPause(10);
    return 0;
  }
  if (BlkAddSet(NAND_CMD_READ_MAIN_ARRAY, true, block, die_blocks, page, m_read_timeout, false)) return fail_code;
  return 0;
}
