// Power up and power down.
#include <cstring>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"
#include "dbgport.h"
#include "ose.h"
#include "stdnand_ops.h"

namespace {
bool SkipsPin179(u32 adapter) { return adapter == kAdapterNoPin179a || adapter == kAdapterNoPin179b; }
}  // namespace

void StdNand::PowerUp() {
  dbgprintf("StdNand::PowerUp\n");
  SetUpPrePowerUp();
  const DEVPARMS* dp = m_devparms_p;
  if (dp->flags3 & 0x80000000u) {
    m_flash_api_p->Supply3Set(dp->supply3, 0);
    m_flash_api_p->Supply1Set(dp->supply1, 0);
  } else {
    m_flash_api_p->Supply1Set(dp->supply1, 0);
    m_flash_api_p->Supply3Set(dp->supply3, 0);
  }
  m_flash_api_p->Supply2Set(dp->supply2, 1);
  SetUpPostPowerUp();
  m_QFStreamPos = ~(u64)0;
}

void StdNand::SetUpPrePowerUp() {
  dbgprintf("StdNand::SetUpPrePowerUp\n");
  m_DisabledDuts = 0;
  m_FirstOpFlags = 0xFF;
  m_InterleavedProgState = kInterleavedProgNone;
  m_ChipECCState = 0xF0;
  for (u32& left : m_BlockErrorBitsLeft) left = 0xFFFFFFFFu;
  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  StdNandInterfaceSetUp(*this);
  if (m_flash_api_p->IsPinSupported(m_pinSE)) m_flash_api_p->PinSet(m_pinSE, 0, 0, 0);
  m_flash_api_p->PinSet(12, 0, 0, 0);
  if (!SkipsPin179(m_devparms_p->adapter_no)) m_flash_api_p->PinSet(179, 0, 0, 0);
  CeSet(PIN_HIGH);
}

void StdNand::SetUpPostPowerUp() {
  dbgprintf("StdNand::SetUpPostPowerUp\n");
  ShortPause(10000);
  SwitchToDie(0, nullptr);
  m_flash_api_p->PinSet(12, 1, 0, 0);
  if (!SkipsPin179(m_devparms_p->adapter_no)) m_flash_api_p->PinSet(179, 0, 0, 0);
  CeSet(PIN_HIGH);
  m_flash_api_p->DeviceIOEnable(1);
  delay(10);
  if (ResetDevice()) Raise(EXC_CONFIG, __LINE__, "Unknown error calling ResetDie");
  if (!m_bNoSafetyIDCheck) IDCheckLoop(256);
  if (BadBlockMemUpdate(m_PrimaryBadBlockInfo_p)) Raise(EXC_CONFIG, __LINE__, "Unknown error calling BadBlockMemUpdate");
  HandOverToScheme(m_PrimaryBadBlockInfo_p, true);
  if (ResetDevice()) Raise(EXC_CONFIG, __LINE__, "Unknown error calling ResetDie");
  PreProgVeriBlocksFlagRestore();
}

void StdNand::PowerDown() {
  dbgprintf("StdNand::PowerDown()\n");
  // The host's block selection as the job found it.
  PreProgVeriBlocksFlagRestore();
  SwitchToDie(0, nullptr);
  ResetDevice();
  u32 inconsistent = 0;
  if (m_bCheckBBMarkInDataFile && m_flash_api_p->SysEvtChk() == 0) {
    if (BadBlockMemUpdate(m_SecondaryBadBlockInfo_p) == 0) {
      if (m_MarkBadResult != 2 && (m_MarkBadResult == 1 || m_bReadDone)) AddNewBadBlocksToTable(m_SecondaryBadBlockInfo_p);
      m_bReadDone = false;
      const u32 active = ActiveDUTMaskGet() & 0xFFu;
      for (u32 b = 0; b < m_DevBlocks; ++b) {
        const u32 d = (u32)(m_PrimaryBadBlockInfo_p[b] ^ m_SecondaryBadBlockInfo_p[b]) & active;
        if (!d) continue;
        PostF("Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n", (int)b,
              (unsigned)m_PrimaryBadBlockInfo_p[b], (unsigned)m_SecondaryBadBlockInfo_p[b]);
        inconsistent |= d;
      }
    }
  }
  if (inconsistent) MisCompare(READ, (u8)inconsistent, 0, 0);
  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  delete[] m_pInitialBBInfo;
  m_pInitialBBInfo = nullptr;
  if (m_pNewBadBlockPage) std::memset(m_pNewBadBlockPage, 0xFF, m_PageBytes);
  m_bb_mgr_p->CleanUpGetBlocksToMarkBad(reinterpret_cast<int*>(m_NewBadBlockCount), m_NewBadBlockList);
  CeSet(PIN_HIGH);
  m_flash_api_p->PinSet(12, 0, 0, 0);
  ShortPause(1000);
  m_flash_api_p->DeviceIOEnable(0);
  m_flash_api_p->Supply1Set(0, 0);
  m_flash_api_p->Supply2Set(0, 0);
  m_flash_api_p->Supply3Set(0, 1);
  if (m_nand_api_p->SpeedUpInstalled()) m_nand_api_p->QF_Reset();
}
