#include "BBMgr_QualcommEFS.h"

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define QEFS_FILE "BBMgr_QualcommEFS"

BB_SCHEME_UNIT(BBMgr_QualcommEFS, "Qualcomm MSM6100 EFS style", 0x9, "..\\BBMgr_QualcommEFS");

BBMgr_QualcommEFS::~BBMgr_QualcommEFS() {
  dbgprintf("BBMgr_QualcommEFS: dtor\n");
  qcefs::Release(*this);
}

void BBMgr_QualcommEFS::Initialize() { qcefs::Initialize(*this, QEFS_FILE); }

int BBMgr_QualcommEFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int stop = 0;
  char line[160];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int dut = SocketNumChange(s + 1);
    if (bbcommon::IsListed(*this, s, m_dwDevFSStart)) {
      std::snprintf(line, sizeof line, "Device FS Start block is bad on DUT %d.", dut);
    } else if (qcefs::CountUpTo(*this, s, m_dwDevFSStart) > m_dwPadBlocks) {
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks before the FS start on the device need:%d blocks of padding on DUT%d \n",
                    (int)m_dwPadBlocks, dut);
    } else {
      continue;
    }
    if (!qcefs::Fail(*this, s, line)) stop = 1;
  }
  if (!stop) MapBlocks();
  return stop;
}
