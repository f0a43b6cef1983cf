#include "BBMgr_PAN_No_Map_Config.h"

#include <cstdio>

#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PANC_FILE "BBMgr_PAN_No_Map_Config"

BB_SCHEME_UNIT(BBMgrPAN_No_Map_Config, "PAN No Map Config style", 0xa9, "..\\BBMgr_PAN_No_Map_Config");

BBMgrPAN_No_Map_Config::BBMgrPAN_No_Map_Config(BB_SCHEME_CTOR_ARGS)
    : BBPanBootArea(BB_SCHEME_CTOR_PASS, PANC_FILE), m_dwBootAllowedBad(m_dwBootReserveBlocks) {}

BBMgrPAN_No_Map_Config::~BBMgrPAN_No_Map_Config() { dbgprintf("BBMgrPAN_No_Map_Config: dtor\n"); }

void BBMgrPAN_No_Map_Config::Initialize() {
  BadBlockMgr::Initialize();
  u32 value = 0;
  if (m_api_p && m_api_p->SFValueGet("# of Allowable Bad Blocks in Boot Area", &value)) m_dwBootAllowedBad = value;
  BootAreaSelect();
}

int BBMgrPAN_No_Map_Config::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    bool failed = false;
    const u32 in_boot = bblist::CountIn(*this, s, 0, m_dwBootAreaBlocks - 1);
    if (in_boot > m_dwBootAllowedBad) {
      char line[96];
      std::snprintf(line, sizeof line, "Too many bad blocks in Boot Storage Area of SKT%d (%d bad blks)",
                    SocketNumChange(s + 1), (int)in_boot);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
      failed = true;
    }
    // A socket failed just now leaves the job: its map need not be complete.
    if (!BBPan::BootMapBuild(*this, s, m_dwBootAreaBlocks, m_dwBootReserveBlocks, m_pdwBootMap[s]) && !failed) {
      Raise(EXC_BLOCK_RANGE, __LINE__, PANC_FILE, "Too many bad blocks in Device");
      return result;
    }
  }
  return result;
}
