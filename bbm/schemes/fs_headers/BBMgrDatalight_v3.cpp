/*
 * Plans the reserve at the device end and builds two copies of a map page per socket, telling
 * which reserve block replaces which bad block. Initialize checks the reserve against the page's
 * map, which bounds the indices used later. BMPBufferGenerate then checks a socket's counts, fills
 * one shared map array through BlockMapGenerate and writes both copies before the next socket
 * overwrites it.
 */
#include "BBMgrDatalight_v3.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBFlashFX3Init.h"
#include "BBFlashFX3Page.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define DL3_FILE "BBMgr_Datalight_v3"

BB_SCHEME_UNIT(BBMgrDatalight_v3, "Datalight FlashFX Pro 3.0", 0x4c, "..\\BBMgr_Datalight_v3");

BBMgrDatalight_v3::BBMgrDatalight_v3(BB_SCHEME_CTOR_ARGS)
    : BBFlashFX3Mgr(BB_SCHEME_CTOR_PASS, DL3_FILE),
      m_pSpecialBBmark(nullptr) {}

BBMgrDatalight_v3::~BBMgrDatalight_v3() {
  bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
  dbgprintf("BBMgrDatalight_v3: dtor\n");
}

void BBMgrDatalight_v3::Initialize() {
  ffx3::InitBegin(*this);

  if (!ReserveSetUp(3)) return;
  const u32 R = m_blk_bad_max;
  // Every reserve block must have its entry in the page's map.
  if (R > MapEntries()) {
    Raise(EXC_CONFIG, __LINE__, DL3_FILE, "RBA area exceeds the map table of a page.");
    return;
  }

  UserBlocksSet();
  // Only a 16-bit bus asks for the mark table.
  ffx3::InitEnd(*this, m_pSpecialBBmark, [this] { return FlashFXMarkTableNew(__LINE__); });
}

// Entry k stands for block N-1-k. With N = 1024, bad blocks 100 and 1022 and fromTop set, entry 1
// is marked bad, entries 2 and 3 take the map pages, and block 100 goes to 1023, so entry 0 is
// 0x80000064. The result is the upper map block, here 1021.
u32 BBMgrDatalight_v3::BlockMapGenerate(int s, u32* map, bool fromTop) {
  const u32 N = m_dev_blocks;
  const u32 R = m_blk_bad_max;
  const u32 first = N - R;  // first reserve block
  const u32 E = MapEntries();
  for (u32 k = 0; k < E; ++k) map[k] = kFree;
  BadBlkTable* list = m_bb_list[s];
  const u32 n = m_bb_listed[s];

  for (u32 i = n; i-- > 0;) {
    const u32 b = list[i].dwBlock;
    // Relies on an ascending list: the first block below the reserve ends the walk.
    if (b < first) break;
    if (b >= N) continue;
    map[N - 1 - b] = kBadReserve;
    char line[64];
    std::snprintf(line, sizeof line, "RBA area bad blocks - Skt:%X Index:%X", (unsigned)s, (unsigned)(N - 1 - b));
    PostLine(line);
  }

  // Without a free pair this stays N-1 and entry 0 is not a map block, which is how
  // BMPBufferGenerate notices.
  u32 result = N - 1;
  // The bound keeps the pair off the lowest reserve block: with R = 40 the last pair tried is
  // entries 37 and 38.
  for (u32 k = 0; k + 3 <= R; ++k) {
    if (map[k] == kFree && map[k + 1] == kFree) {
      map[k] = kMapBlock;
      map[k + 1] = kMapBlock;
      result = N - 1 - k;
      break;
    }
  }

  s64 c = fromTop ? (s64)N - 1 : (s64)result - 2;
  for (u32 i = 0; i < n; ++i) {
    const u32 b = list[i].dwBlock;
    if (b >= first) continue;
    while (c >= (s64)first && map[N - 1 - (u32)c] != kFree) --c;
    if (c < (s64)first) {
      Raise(EXC_CONFIG, __LINE__, DL3_FILE, "BlockMapGenerate found too many blocks!\n");
      return result;
    }
    list[i].dwExtra = (u32)c;
    map[N - 1 - (u32)c] = b | kReplaces;
    --c;
  }
  return result;
}

void BBMgrDatalight_v3::WriteBMPPage(u8* page, const u32* map, u32 copy) {
  const ffx3::Fields f = {m_RBAStartBlock, BlockSizeCode(), false, m_RBABlocks};
  ffx3::WritePage(m_ecc, page, m_BMPBufSize, MainBytes(), f, map, MapEntries(), copy);
  // The swap comes last because WritePage places its fields in stream order.
  BBMgr_SwapEndian(page, m_BMPBufSize, nullptr, 0);
}

bool BBMgrDatalight_v3::BMPBufferGenerate() {
  const u32 E = MapEntries();
  u32* map = m_api_p ? static_cast<u32*>(m_api_p->MemAlloc(E * 4)) : nullptr;
  if (!map) {
    Raise(EXC_CONFIG, __LINE__, DL3_FILE, "Malloc is not successful.");
    return true;
  }
  // Given back also when a raise unwinds.
  struct HostBlock {
    FlashProgAPI* api;
    void* p;
    ~HostBlock() { api->MemFree(p); }
  } hold{m_api_p, map};
  bool result = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const bool failed = SocketCountsFail(s, false, false, result);
    const u32 upper = BlockMapGenerate(s, map, true);
    m_BMPPhyBlock[s] = upper - 1;
    // No free pair: the pages would go to bad or replacement blocks.
    if (!failed && map[m_dev_blocks - 1 - upper] != kMapBlock) SocketCountsFail(s, true, false, result);
    for (u32 c = 0; c < 2; ++c) WriteBMPPage(m_pBMPBuf[s][c], map, c);
  }
  return result;
}
