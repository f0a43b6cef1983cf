// Erase: the whole device die by die, or the blocks the scheme maps the image to.
#include "dbgport.h"
#include "stdnand_ops.h"

namespace {
// Sockets taken out of one block's erase because the block they would erase is
// listed bad there: a factory-bad block keeps its mark.
u32 ListedBad(StdNand& e, const u32* blocks) {
  u32 mask = 0;
  if (e.m_BBHandlingType == 0) return 0;
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s)
    if (blocks[s] < e.m_DevBlocks && e.IsBlockBad(s, blocks[s])) mask |= 1u << s;
  return mask;
}
}  // namespace

int StdNand::EraseBlock(u32 block, u32* die_blocks, u32* msg_blocks) {
  CePulse();
  if (BlkAddSet(NAND_CMD_ERASE_SETUP, false, block, die_blocks, 0, m_read_timeout, true)) return OP_ERASE_FAIL;
  CmdCycle(NAND_CMD_ERASE_CONFIRM);
  ShortPause(10);
  CmdCycle(NAND_CMD_READ_STATUS);
  CmpDataSet((u16)(m_ReadyBit | 0x80));
  CmpMaskSet((u16)~(m_ReadyBit | 0x81));
  const u32 polls = m_devparms_p->erase_polls ? m_devparms_p->erase_polls : 1;
  u16 mask = 0;
  for (u32 i = 0; i < polls; ++i) {
    mask = GangRead();
    if (mask == 0) break;
    ShortPause(100);
  }
  if (mask) {
    dbgprintf(
        "StdNand::EraseBlock(): Erase fail on logblock = #%d, die blocks num: DUT1=#%d, DUT2=#%d, DUT3=#%d, "
        "DUT4=#%d\n",
        (int)block, (int)msg_blocks[0], (int)msg_blocks[1], (int)msg_blocks[2], (int)msg_blocks[3]);
    if (!MisCompare(ERASE, (u8)(mask & 0xFF), block << 12, CmpDataGet())) return OP_ERASE_FAIL;
  }
  if (!(m_devparms_p->flags2 & 0x8u) && ResetDie()) return OP_ERASE_FAIL;
  return 0;
}

OP_RESULT_E StdNand::EraseFullDevice() {
  dbgprintf("StdNand::EraseFullDevice()\n");
  const u32 nprog = m_bb_mgr_p->NumBlocksProgGet();
  CeSet(PIN_HIGH);
  OP_RESULT_E r = OP_PASS;
  for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d) {
    SwitchToDie(d, nullptr);
    const NandDieInfo& die = m_die_info_p[d];
    for (u32 b = die.die_first_block; b <= die.die_last_block && r == OP_PASS; ++b) {
      if (b < nprog && !m_flash_api_p->BlockEnableGet(0, b + (u32)m_BlockEnableOffset)) continue;
      if (m_flash_api_p->SysEvtChk()) {
        r = OP_STOPPED;
        break;
      }
      u32 blocks[STDNAND_SOCKETS] = {b, b, b, b};
      const StdNandSocketsAside aside(*this, ListedBad(*this, blocks));
      u32 die_blocks[STDNAND_SOCKETS] = {};
      BlockNumTranslate(b, nullptr, die_blocks, nullptr);
      if (EraseBlock(b, die_blocks, blocks) && !aside.Any()) r = OP_ERASE_FAIL;
      if (b == 0xFFFFFFFFu) break;
    }
  }
  if ((m_devparms_p->flags2 & 0x8u) && ResetDevice()) r = OP_ERASE_FAIL;
  SwitchToDie(0, nullptr);
  return r;
}

OP_RESULT_E StdNand::EraseUsingBBM() {
  dbgprintf("StdNand::EraseUsingBBM()\n");
  const u32 n = m_bb_mgr_p->NumBlocksProgGet();
  CeSet(PIN_LOW);
  OP_RESULT_E r = OP_PASS;
  for (u32 b = 0; b < n && r == OP_PASS; ++b) {
    if (!m_flash_api_p->BlockEnableGet(0, b + (u32)m_BlockEnableOffset)) continue;
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside aside(*this, ListedBad(*this, phys) | StdNandUnplaced(phys));
    for (u32 d = 0; d < DieCount(); ++d) {
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && EraseBlock(b, die_blocks, phys)) {
        r = OP_ERASE_FAIL;
        break;
      }
    }
  }
  if ((m_devparms_p->flags2 & 0x8u) && ResetDevice()) r = OP_ERASE_FAIL;
  return r;
}

OP_RESULT_E StdNand::Erase() {
  SwitchToDie(0, nullptr);
  if ((m_devparms_p->flags3 & 0x1u) || m_bb_mgr_p->NeedBBMStyleErase()) return EraseUsingBBM();
  return EraseFullDevice();
}
