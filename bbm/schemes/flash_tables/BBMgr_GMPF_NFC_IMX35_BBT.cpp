/*
 * Chooses the debug level before the shared InitializeBody runs; the level later decides, when a
 * read-back table lists its own block, whether the device's last block is enabled or disabled.
 */
#include "BBMgr_GMPF_NFC_IMX35_BBT.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_GMPF_NFC_IMX35_BBT, "Generic MPF NFC BBT ECC", 0xdc, "..\\BBMgr_GMPF_NFC_IMX35_BBT");

BBMgr_GMPF_NFC_IMX35_BBT::~BBMgr_GMPF_NFC_IMX35_BBT() { dbgprintf("BBMgr_GMPF_NFC_IMX35_BBT: dtor\n"); }

void BBMgr_GMPF_NFC_IMX35_BBT::Initialize() {
  u32 v = 0;
  ReadBBTEnabled();
  // The 1 stands when there is no API or the setting is missing, and a stored 0 is raised to 1, so
  // the level is at least 1 afterwards.
  m_dwDebugLevel = 1;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) m_dwDebugLevel = v;
  if (m_dwDebugLevel == 0) m_dwDebugLevel = 1;
  char line[160];
  std::snprintf(line, sizeof line, "BBMgr_GMPF_NFC_BBT_ECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__,
                __TIME__, (int)m_dwBBTEnabled, (int)m_dwDebugLevel);
  PostLine(line);
  InitializeBody();
}

void BBMgr_GMPF_NFC_IMX35_BBT::OwnTableEntry(int s, u32 block, int index, u32 skip) {
  // Level 1 keeps a table block found on the device; from level 2 it is rewritten.
  const bool enable = m_dwDebugLevel >= 2;
  Log(0, "BBmark found: s:%d b:%d i:%d ofst:%x, %s Erase & Program for BBTABLE block.", (int)Shown(s), (int)block,
      index, (unsigned)skip, enable ? "Enabling" : "Disabling");
  if (!m_api_p) return;
  // Both selections, 0 and 1, get the same value before the one update.
  m_api_p->BlockEnableSet(0, m_dev_blocks - 1, enable);
  m_api_p->BlockEnableSet(1, m_dev_blocks - 1, enable);
  m_api_p->BlockEnableUpdate();
}

void BBMgr_GMPF_NFC_IMX35_BBT::PrintMappedBlocks(int s) { PrintMappedOrNotUsed(s); }
