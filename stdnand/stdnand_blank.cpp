// Blank check: every selected block below the scheme's program count reads all
// ones, on the standard or the state-machine path.
#include <cstring>

#include "dbgport.h"
#include "stdnand_ops.h"

namespace {
// The engine-made request of the disturb step: page 0 of one block at a time.
class DisturbRequest {
 public:
  explicit DisturbRequest(StdNand& e) : m_e(e), m_req(), m_buf(nullptr) {
    if (!e.m_bb_mgr_p->BBMDisturbBlankCheck()) return;
    m_buf = static_cast<u8*>(e.m_flash_api_p->MemAlloc(2 * e.m_PageBytes));
    if (!m_buf) {
      e.Raise(EXC_CONFIG, __LINE__, "No Enough Memory!");
      return;
    }
    m_req.beg_data_p = m_buf;
    m_req.end_data_p = m_buf + e.m_PagesPerBlock * e.m_PageBytes - 1;
    m_req.num_sectors = 1;
    m_req.image_offs64 = ~(u64)0;
  }
  ~DisturbRequest() { Release(); }
  DisturbRequest(const DisturbRequest&) = delete;
  DisturbRequest& operator=(const DisturbRequest&) = delete;

  void Release() {
    if (m_buf) m_e.m_flash_api_p->MemFree(m_buf);
    m_buf = nullptr;
  }

  // Narrows the sockets to those the scheme gives page 0 of the block; false
  // skips the block. `live` is 0xF when no narrowing took place.
  bool Begin(u32 block, u8& live) {
    live = 0xF;
    if (!m_buf) return true;
    m_req.beg_sector = block;
    m_req.beg_data_offs = block * m_e.m_PagesPerBlock * m_e.m_PageBytes;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
    u8* pages[STDNAND_SOCKETS] = {};
    m_e.m_bb_mgr_p->PageDataGet(block, 0, mode, pages, m_req);
    live = m_e.CheckDutlife(mode, const_cast<const u8**>(pages)) & 0xF;
    if (live == 0xF) return true;
    if (live == 0) return false;
    if (!m_e.SetDutsState(live)) {
      m_e.SetDutsState(0xFF);
      live = 0xF;
      return false;
    }
    return true;
  }

  void End(u8 live) {
    if (live != 0xF) m_e.SetDutsState(0xFF);
  }

 private:
  StdNand& m_e;
  ImagePageInfo m_req;
  u8* m_buf;
};
}  // namespace

OP_RESULT_E StdNand::BlankCheck_Std() {
  dbgprintf("StdNand::BlankCheck_Std()\n");
  DisturbRequest disturb(*this);
  const u32 n = m_bb_mgr_p->NumBlocksProgGet();
  const u32 words = m_PageMainWords + m_PageSpareWords;
  SwitchToDie(0, nullptr);
  CeSet(PIN_LOW);
  OP_RESULT_E r = OP_PASS;
  for (u32 b = 0; b < n && r == OP_PASS; ++b) {
    if (!m_flash_api_p->BlockEnableGet(1, b + (u32)m_BlockEnableOffset)) continue;
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    u8 live = 0xF;
    if (!disturb.Begin(b, live)) continue;
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside unplaced(*this, StdNandUnplaced(phys));
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      for (u32 p = 0; p < m_PagesPerBlock && r == OP_PASS; ++p) {
        if (PageReadSetup(b, die_blocks, p, OP_BLANK_FAIL, true)) {
          r = OP_BLANK_FAIL;
          break;
        }
        CmpMaskSet(m_DataCompMask);
        CmpDataSet(0xFFFF);
        for (u32 w = 0; w < words; ++w) {
          const u16 m = GangRead();
          if (m && !MisCompare(BLANKCHECK, (u8)(m & 0xFF), (p | b << 12) + w, 0xFFFF)) {
            r = OP_BLANK_FAIL;
            break;
          }
        }
      }
    }
    disturb.End(live);
  }
  if (ResetDevice()) r = OP_BLANK_FAIL;
  disturb.Release();
  return r;
}

OP_RESULT_E StdNand::BlankCheck_SM() {
  NANDHardwareAPI& api = *m_nand_api_p;
  dbgprintf("StdNand::BlankCheck_SM()\n");
  const u32 n = m_bb_mgr_p->NumBlocksProgGet();
  DisturbRequest disturb(*this);
  const u32 count = m_PagesPerBlock / m_VerifyPageStep;
  const u32 words = m_PageMainWords + m_PageSpareWords;
  const u32 bytes = words * StdNandWordBytes(*this);
  if (count != m_PagesPerBlock)
    dbgprintf("StdNand::BlankCheck_SM() - Checking %d device pages per device block\n", (int)count);
  OP_RESULT_E r = OP_PASS;
  if (ResetDevice()) r = OP_BLANK_FAIL;
  if (m_flash_api_p->SysEvtChk()) r = OP_STOPPED;
  if (r != OP_PASS) return r;
  (void)GangRead();
  CeSet(PIN_LOW);
  api.SM_Clear();
  api.SM_SetSwitchMask(2, 1);
  CmpMaskSet(m_DataCompMask);
  u8* pattern = static_cast<u8*>(m_flash_api_p->MemAlloc(bytes + 10));
  if (!pattern) {
    Raise(EXC_CONFIG, __LINE__, "No Enough Memory!");
    return OP_BLANK_FAIL;
  }
  std::memset(pattern, 0xFF, bytes + 10);
  api.CopyData2BRAM(pattern, false, bytes);
  m_flash_api_p->MemFree(pattern);
  (void)GangRead();
  CeSet(PIN_LOW);
  api.SM_Clear();
  api.SM_SetSwitchMask(2, 1);
  CmpMaskSet(m_DataCompMask);
  for (u32 b = 0; b < n && r == OP_PASS; ++b) {
    if (!m_flash_api_p->BlockEnableGet(1, b)) continue;
    if (m_flash_api_p->SysEvtChk()) {
      r = OP_STOPPED;
      break;
    }
    u8 live = 0xF;
    if (!disturb.Begin(b, live)) continue;
    u32 phys[STDNAND_SOCKETS] = {}, die_blocks[STDNAND_SOCKETS] = {}, die_idx[STDNAND_SOCKETS] = {};
    BlockNumTranslate(b, phys, die_blocks, die_idx);
    const StdNandSocketsAside unplaced(*this, StdNandUnplaced(phys));
    for (u32 d = 0; d < DieCount() && r == OP_PASS; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      for (u32 p = 0; p < count; ++p) {
        u32 addr[5] = {};
        GenerateDevAddr(die_blocks, p, addr);
        api.SM_SetNandAddr(addr, false);
        api.SM_DataCompareBuff8(words, false, true);
        const u8 m = api.SM_VerData_GetResult();
        if (m) {
          dbgprintf("BlankCheck fail, blk %d, page %d\n", (int)b, (int)p);
          if (!MisCompare(BLANKCHECK, m, p | b << 12, 0xFFFF)) {
            r = OP_BLANK_FAIL;
            break;
          }
        }
      }
    }
    disturb.End(live);
  }
  api.SM_ResetSwitchMask();
  if (ResetDevice()) r = OP_BLANK_FAIL;
  disturb.Release();
  return r;
}

OP_RESULT_E StdNand::BlankCheck() {
  SwitchToDie(0, nullptr);
  OP_RESULT_E r = StdNandStandardPath(*this) ? BlankCheck_Std() : BlankCheck_SM();
  if (r == OP_PASS && m_pOTPInfo) r = BlankCheckOTP();
  if (r == OP_PASS && ResetDevice()) r = OP_BLANK_FAIL;
  return r;
}
