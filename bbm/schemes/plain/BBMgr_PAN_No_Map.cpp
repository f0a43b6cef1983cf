#include "BBMgr_PAN_No_Map.h"

#include <cstdio>
#include <new>

#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PAN_FILE "BBMgr_PAN_No_Map"

BB_SCHEME_UNIT(BBMgrPAN_No_Map, "PAN No Map style", 0x7f, "..\\BBMgr_PAN_No_Map");

namespace {
// Main-area words per page, pages per block, boot-area blocks, reserve blocks.
const u32 findNumBootBlocks[][4] = {
    {512, 32, 1024, 32},
    {2048, 64, 512, 32},
    {4096, 64, 256, 16},
};
}  // namespace

namespace BBPan {

bool BootMapBuild(const BadBlockMgr& m, int s, u32 boot, u32 reserve, u32* map) {
  for (u32 j = 0; j < boot; ++j) map[j] = j;
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  const u32 listed = list ? m.m_bb_listed[s] : 0;
  const u32 data_end = boot - reserve;
  bool ok = true;
  for (u32 i = 0; i < listed; ++i) {
    const u32 j = list[i].dwBlock;
    if (j >= data_end) continue;
    const u32 k = j ? bblist::CountIn(m, s, 0, j - 1) : 0;
    u32 candidate = boot - 1 - k;
    for (u32 n = listed; n-- > 0 && candidate >= data_end;) {
      const u32 b = list[n].dwBlock;
      if (b < boot && b >= candidate) --candidate;
    }
    if (candidate < data_end) {
      ok = false;  // the reserve is used up: the block keeps its own entry
      continue;
    }
    map[j] = candidate;
  }
  return ok;
}

bool BootMapsAllocate(u32* maps[MAX_SOCKET_NUM], u32 boot) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) maps[s] = nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    maps[s] = new (std::nothrow) u32[boot];
    if (!maps[s]) {
      BootMapsFree(maps);
      return false;
    }
    for (u32 j = 0; j < boot; ++j) maps[s][j] = j;
  }
  return true;
}

void BootMapsFree(u32* maps[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] maps[s];
    maps[s] = nullptr;
  }
}

}  // namespace BBPan

BBPanBootArea::BBPanBootArea(BB_SCHEME_CTOR_ARGS, const char* file)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwBootAreaBlocks(0),
      m_dwBootReserveBlocks(0),
      m_pdwBootMap(),
      m_file(file) {
  for (const auto& row : findNumBootBlocks) {
    if (row[0] == m_page_size && row[1] == m_pages_per_block) {
      m_dwBootAreaBlocks = row[2];
      m_dwBootReserveBlocks = row[3];
      break;
    }
  }
  if (m_dwBootAreaBlocks == 0) {
    Raise(EXC_BLOCK_RANGE, __LINE__, m_file, "Device with these parameters is not found in table");
    return;
  }
  if (!BBPan::BootMapsAllocate(m_pdwBootMap, m_dwBootAreaBlocks)) {
    Raise(EXC_CONFIG, __LINE__, m_file, "No enough memory for boot area maps");
    return;
  }
}

BBPanBootArea::~BBPanBootArea() { BBPan::BootMapsFree(m_pdwBootMap); }

void BBPanBootArea::BootAreaSelect() {
  if (m_dev_blocks < m_dwBootAreaBlocks) {
    Raise(EXC_CONFIG, __LINE__, m_file, "Device has fewer blocks than the boot area");
    return;
  }
  bbcommon::DeselectBlocks(*this, m_dwBootAreaBlocks - m_dwBootReserveBlocks, m_dev_blocks, false, false);
}

u32 BBPanBootArea::NumBlocksProgGet() {
  const u32 data = m_dwBootAreaBlocks - m_dwBootReserveBlocks;
  return m_img_blocks < data ? m_img_blocks : data;
}

void BBPanBootArea::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (block_num >= m_dwBootAreaBlocks || !m_pdwBootMap[0]) {
    Raise(EXC_BLOCK_RANGE, __LINE__, m_file, nullptr);
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = m_pdwBootMap[s][block_num];
}

BBMgrPAN_No_Map::BBMgrPAN_No_Map(BB_SCHEME_CTOR_ARGS) : BBPanBootArea(BB_SCHEME_CTOR_PASS, PAN_FILE) {}

BBMgrPAN_No_Map::~BBMgrPAN_No_Map() { dbgprintf("BBMgrPAN_No_Map: dtor\n"); }

void BBMgrPAN_No_Map::Initialize() {
  BadBlockMgr::Initialize();
  BootAreaSelect();
}

int BBMgrPAN_No_Map::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    bool failed = false;
    if (m_bb_listed[s] > m_dwBootReserveBlocks) {
      char line[80];
      std::snprintf(line, sizeof line, "Too many bad blocks in SKT%d (%d bad blks)", SocketNumChange(s + 1),
                    (int)m_bb_listed[s]);
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
      failed = true;
    }
    // A socket failed just now leaves the job: its map need not be complete.
    if (!BBPan::BootMapBuild(*this, s, m_dwBootAreaBlocks, m_dwBootReserveBlocks, m_pdwBootMap[s]) && !failed) {
      Raise(EXC_BLOCK_RANGE, __LINE__, PAN_FILE, "Too many bad blocks in Device");
      return result;
    }
  }
  return result;
}
