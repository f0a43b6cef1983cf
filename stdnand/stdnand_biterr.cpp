// Bit-error allowances: judges one page's bit errors per socket against the
// page, block and sector allowances.
#include "dbgport.h"
#include "stdnand_ops.h"

u16 StdNand::ProcessVerifyBitFail(u32 block, u32 page, u16 mask, int* counts) {
  NANDHardwareAPI& api = *m_nand_api_p;
  unsigned char record[NAND_BITERR_SECTOR_ROWS][4] = {};
  const u16 main_bytes = (u16)(m_PageMainWords * m_DataWidth / 8u);
  const bool records = api.HasBitErrRecords();
  u32 status = 0;
  if (!counts) {
    status = api.GetBitErrStatus(record, main_bytes);
    if (status == 0) return mask;
  } else {
    mask = 0;
  }
  for (u32 s = 0; s < STDNAND_SOCKETS; ++s) {
    u32 c;
    if (counts) {
      if (counts[s] <= 0) continue;
      c = (u32)counts[s];
    } else {
      // A socket whose operation timed out stays failing unjudged.
      if (!(mask & (1u << s)) || (mask & (1u << (s + 4)))) continue;
      c = records ? (status >> (8 * s)) & 0xFFu : (status >> (4 * s)) & 0xFu;
    }
    const int skt = 4 - (int)s;
    if (c <= m_PageErrorBitsAllowed && c <= m_BlockErrorBitsLeft[s]) {
      mask = (u16)(mask & ~(1u << s));
      dbgprintf("Verify blk %d page %d - pass Skt%d (%d bit-errors)\n", (int)block, (int)page, skt, (int)c);
    } else {
      if (counts) mask = (u16)(mask | (1u << s));
      PostF("Verify blk %d page %d - fail Skt%d (%d bit-errors) - PageErrorBitsAllowed %d\n", (int)block, (int)page,
            skt, (int)c, (int)m_PageErrorBitsSF);
    }
    if (m_BlockErrorBitsLeft[s] >= c) {
      m_BlockErrorBitsLeft[s] -= c;
    } else {
      PostF("Verify blk %d page %d - fail Skt%d (%d bit-errors, only %d bit-errors left allowed in this block)\n",
            (int)block, (int)page, skt, (int)c, (int)m_BlockErrorBitsLeft[s]);
      m_BlockErrorBitsLeft[s] = 0;
    }
  }
  const u32 allowed = api.m_ErrBitsAllowedPerSector;
  if (records && allowed > 0) {
    u32 sectors = main_bytes / 512u;
    // The record holds 16 sectors; larger pages are checked on those.
    if (sectors > NAND_BITERR_SECTOR_ROWS) sectors = NAND_BITERR_SECTOR_ROWS;
    for (u32 k = 0; k < STDNAND_SOCKETS; ++k) {
      for (u32 i = 0; i < sectors; ++i) {
        if (record[i][k] > allowed) {
          mask = (u16)(mask | (1u << k));
          PostF("Verify blk %d page %d sector %d - fail Skt%d (%d bit-errors)- ErrBitsAllowedPerSector %d\n",
                (int)block, (int)page, (int)i, 4 - (int)k, (int)record[i][k], (int)allowed);
          break;
        }
      }
    }
  }
  return mask;
}
