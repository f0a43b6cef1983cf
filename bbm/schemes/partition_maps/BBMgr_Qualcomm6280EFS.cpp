#include "BBMgr_Qualcomm6280EFS.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_Qualcomm6280EFS, "Qualcomm MSM6280 EFS style", 0x38, "..\\BBMgr_Qualcomm6280EFS");

BBMgr_Qualcomm6280EFS::~BBMgr_Qualcomm6280EFS() { dbgprintf("BBMgr_Qualcomm6280EFS: dtor\n"); }

int BBMgr_Qualcomm6280EFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int stop = 0;
  char line[128];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_bb_listed[s] <= m_dwPadBlocks) continue;
    std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n", (int)m_bb_listed[s],
                  SocketNumChange(s + 1));
    if (!qcefs::Fail(*this, s, line)) stop = 1;
  }
  if (!stop) MapBlocks();
  return stop;
}
