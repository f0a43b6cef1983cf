#include "BBMgr_MPF_IECC.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_MPF_IECC, "MPF IECC", 0x101, "..\\BBMgr_MPF_IECC");

BBMgr_MPF_IECC::~BBMgr_MPF_IECC() { dbgprintf("BBMgr_MPF_IECC: dtor\n"); }

void BBMgr_MPF_IECC::Initialize() {
  u32 v = 0;
  m_dwDebugLevel = 1;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) m_dwDebugLevel = v;
  m_dwIECCStartBlock = 0;
  if (m_api_p && m_api_p->SFValueGet("Internal ECC Starting Block #", &v)) m_dwIECCStartBlock = v;
  char line[160];
  std::snprintf(line, sizeof line, "BBMgr_MPF_IECC was built on %s %s  Int. ECC Block# :%d dbg:%d", __DATE__, __TIME__,
                (int)m_dwIECCStartBlock, (int)m_dwDebugLevel);
  PostLine(line);
  m_dwBBTEnabled = 1;  // no table partition: every used slot is data
  InitializeBody();
}
