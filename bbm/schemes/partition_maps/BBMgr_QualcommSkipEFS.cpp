#include "BBMgr_QualcommSkipEFS.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define QSEFS_FILE "BBMgr_QualcommSkipEFS"

BB_SCHEME_UNIT(BBMgr_QualcommSkipEFS, "Qualcomm MSM EFS Skip", 0x2B, "..\\BBMgr_QualcommSkipEFS");

BBMgr_QualcommSkipEFS::~BBMgr_QualcommSkipEFS() {
  dbgprintf("BBMgr_QualcommSkipEFS: dtor\n");
  qcefs::Release(*this);
}

void BBMgr_QualcommSkipEFS::Initialize() { qcefs::Initialize(*this, QSEFS_FILE); }

int BBMgr_QualcommSkipEFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int stop = 0;
  char line[160];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (qcefs::CountUpTo(*this, s, m_dwDevFSStart) <= m_dwPadBlocks) continue;
    std::snprintf(line, sizeof line,
                  "There are too many bad blocks before the FS start on the device need:%d blocks of padding on DUT%d \n",
                  (int)m_dwPadBlocks, SocketNumChange(s + 1));
    if (!qcefs::Fail(*this, s, line)) stop = 1;
  }
  if (!stop) MapBlocks();
  return stop;
}
