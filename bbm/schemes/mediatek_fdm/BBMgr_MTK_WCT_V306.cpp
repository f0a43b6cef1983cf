/*
 * Registers the V306 scheme and, for FMD5 images, refills each allocated remap buffer with 0xFF,
 * at least one 10-byte record, on every device change.
 */
#include "BBMgr_MTK_WCT_V306.h"

#include <cstring>

#include "BBSchemeRegistry.h"

BB_SCHEME_UNIT(BBMgr_MTK_WCT_V306, "MTK WCT/SE2/CS5 Style V306", 0xb9, "..\\BBMgr_MTK_WCT_V306");

BBMgr_MTK_WCT_V306::~BBMgr_MTK_WCT_V306() {}

void BBMgr_MTK_WCT_V306::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!Fmd5()) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_remap_records[s]) std::memset(m_remap_records[s], 0xFF, 10 * (m_blk_bad_max ? m_blk_bad_max : 1));
}
