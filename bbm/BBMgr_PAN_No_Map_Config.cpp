#include "BBMgr_PAN_No_Map_Config.h"

#include <cstdio>

#include "BBMgr_PAN_No_Map.h"
#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PANC_FILE "BBMgr_PAN_No_Map_Config"

BB_SCHEME_UNIT(BBMgrPAN_No_Map_Config, "PAN No Map Config style", 0xa9, "..\\BBMgr_PAN_No_Map_Config");

namespace {
// Main-area words per page, pages per block, boot-area blocks, reserve blocks.
const u32 findNumBootBlocks[][4] = {
    {512, 32, 1024, 32},
    {2048, 64, 512, 32},
    {4096, 64, 256, 16},
};
}  // namespace

BBMgrPAN_No_Map_Config::BBMgrPAN_No_Map_Config(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwBootAreaBlocks(0),
      m_dwBootReserveBlocks(0),
      m_dwBootAllowedBad(0),
      m_pdwBootMap() {
  for (const auto& row : findNumBootBlocks) {
    if (row[0] == m_page_size && row[1] == m_pages_per_block) {
      m_dwBootAreaBlocks = row[2];
      m_dwBootReserveBlocks = row[3];
      break;
    }
  }
  if (m_dwBootAreaBlocks == 0) {
    Raise(EXC_BLOCK_RANGE, __LINE__, PANC_FILE, "Device with these parameters is not found in table");
    return;
  }
  m_dwBootAllowedBad = m_dwBootReserveBlocks;
  if (!BBPan::BootMapsAllocate(m_pdwBootMap, m_dwBootAreaBlocks)) {
    Raise(EXC_CONFIG, __LINE__, PANC_FILE, "No enough memory for boot area maps");
    return;
  }
}

BBMgrPAN_No_Map_Config::~BBMgrPAN_No_Map_Config() {
  dbgprintf("BBMgrPAN_No_Map_Config: dtor\n");
  BBPan::BootMapsFree(m_pdwBootMap);
}

void BBMgrPAN_No_Map_Config::Initialize() {
  BadBlockMgr::Initialize();
  u32 value = 0;
  if (m_api_p && m_api_p->SFValueGet("# of Allowable Bad Blocks in Boot Area", &value)) m_dwBootAllowedBad = value;
  if (m_dev_blocks < m_dwBootAreaBlocks) {
    Raise(EXC_CONFIG, __LINE__, PANC_FILE, "Device has fewer blocks than the boot area");
    return;
  }
  bbcommon::DeselectBlocks(*this, m_dwBootAreaBlocks - m_dwBootReserveBlocks, m_dev_blocks, false, false);
}

u32 BBMgrPAN_No_Map_Config::NumBlocksProgGet() {
  const u32 data = m_dwBootAreaBlocks - m_dwBootReserveBlocks;
  return m_img_blocks < data ? m_img_blocks : data;
}

void BBMgrPAN_No_Map_Config::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (block_num >= m_dwBootAreaBlocks || !m_pdwBootMap[0]) {
    Raise(EXC_BLOCK_RANGE, __LINE__, PANC_FILE, nullptr);
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = m_pdwBootMap[s][block_num];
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
