// Read: the pages of an image window through the single-socket data port.
#include "LM_Phapi.h"
#include "dbgport.h"
#include "stdnand_ops.h"

// Pulls blocks one at a time through the port of a single socket into the buffers the scheme hands
// out, die by die and page by page. The first failure or a host stop ends all the loops through r,
// but the closing reset and mode change run for every outcome, and the scheme hears of new data
// only after a pass.
OP_RESULT_E StdNand::Read(ImagePageInfo& impi) {
  const u32 paging_end = impi.beg_sector + impi.num_sectors;
  const u32 end = StdNandPassEnd(impi, m_bb_mgr_p->NumBlocksReadGet());
  dbgprintf("StdNand::Read()  blk %d to %d (paging end block is %d)\n", (int)impi.beg_sector, (int)(end - 1),
            (int)(paging_end - 1));
  m_bReadDone = true;
  SwitchToDie(0, nullptr);
  CeSet(PIN_LOW);
  const Reg16 port = m_nand_api_p->m_single_port;
  OP_RESULT_E r = OP_PASS;
  for (u32 b = impi.beg_sector; b < end && r == OP_PASS; ++b) {
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const u32 unplaced_mask = StdNandUnplaced(phys);
    // The socket the host reads has no such block: its place in memory is left alone.
    unsigned short dut = 0;
    // The host counts sockets from 1 and the mask from bit 0, so dut 3 tests bit 2. If the query
    // fails or the number is out of range, the block is read as usual.
    if (unplaced_mask && theLM_Phapi.ActiveReadDUTGet(&dut) && dut >= 1 && dut <= STDNAND_SOCKETS &&
        (unplaced_mask & (1u << (dut - 1))))
      continue;
    const StdNandSocketsAside unplaced(*this, unplaced_mask);
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      for (u32 p = 0; p < m_PagesPerBlock && r == OP_PASS; ++p) {
        u8* dst = nullptr;
        const u32 words = m_bb_mgr_p->NumWordsReadPerPageGet(b, p);
        m_bb_mgr_p->PageDataGetRead(b, p, dst, impi);
        // A null buffer from the scheme leaves the page out before any command reaches the device.
        if (!dst) continue;
        m_flash_api_p->ReadModeSet(1);
        if (PageReadSetup(b, die_blocks, p, OP_READ_FAIL, false)) {
          r = OP_READ_FAIL;
          break;
        }
        m_flash_api_p->ReadModeSet(2);
        for (u32 w = 0; w < words; ++w) {
          const u16 v = port.Get();
          // dst moves one byte per word on an 8-bit device and two otherwise, so the buffer must
          // hold words or 2 * words bytes.
          if (m_DataWidth == 8) {
            *dst++ = (u8)v;
          } else {
            be16_put(dst, v);
            dst += 2;
          }
        }
      }
    }
  }
  if (r == OP_PASS && m_pOTPInfo) r = ReadOTP(impi);
  m_flash_api_p->ReadModeSet(1);
  if (ResetDevice()) r = OP_READ_FAIL;
  m_flash_api_p->ReadModeSet(2);
  if (r == OP_PASS) m_bb_mgr_p->NewImageDataNotify();
  return r;
}
