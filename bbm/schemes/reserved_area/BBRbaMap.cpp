#include "BBRbaMap.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "dbgport.h"

namespace rbamap {

void Allocate(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM], u8 fill, const char* file) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!maps[s]) maps[s] = static_cast<u32*>(m.m_api_p->MemAlloc(4 * m.m_dev_blocks));
    if (!maps[s]) m.m_api_p->ExceptionThrow(EXC_CONFIG, __LINE__, file, "No Enough memory allocated\n");
    std::memset(maps[s], 0xFF, 4 * m.m_dev_blocks);
    if (!pages[s]) pages[s] = static_cast<u8*>(m.m_api_p->MemAlloc(m.m_page_sz_bytes));
    if (!pages[s]) m.m_api_p->ExceptionThrow(EXC_CONFIG, __LINE__, file, "No Enough memory allocated\n");
    std::memset(pages[s], fill, m.m_page_sz_bytes);
  }
}

void Release(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m.m_api_p) {
      if (pages[s]) m.m_api_p->MemFree(pages[s]);
      if (maps[s]) m.m_api_p->MemFree(maps[s]);
    }
    pages[s] = nullptr;
    maps[s] = nullptr;
  }
}

void CheckGeometry(const BadBlockMgr& m, u32 uba_start, u32 rba_start, u32 rba_amount, u32 line, const char* file) {
  FlashProgAPI* api = m.m_api_p;
  const u32 n = m.m_dev_blocks;
  if (m.m_img_blocks > n) api->ExceptionThrow(EXC_CONFIG, line, file, "Image blks exceed device blks");
  if (uba_start >= n) api->ExceptionThrow(EXC_CONFIG, line, file, "UBA area exceeds device size.");
  if (rba_start >= n || (u64)rba_start + rba_amount > n)
    api->ExceptionThrow(EXC_CONFIG, line, file, "RBA area exceeds device size.");
  if (rba_start <= uba_start && (u64)uba_start <= (u64)rba_start + rba_amount)
    api->ExceptionThrow(EXC_CONFIG, line, file, "UBA start block is in RBA area.");
}

void Translate(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32 block, u32 out[MAX_SOCKET_NUM],
               const char* file) {
  if (block >= m.m_dev_blocks) m.m_api_p->ExceptionThrow(EXC_BLOCK_RANGE, __LINE__, file, nullptr);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) out[s] = maps[s][block];
}

void TableBlockPageData(BadBlockMgr& m, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                        u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req, u32 bbt, u32 dup,
                        u8* const pages[MAX_SOCKET_NUM], u8* fill) {
  mode = BadBlockMgr::DATA_MODE_SINGLE;
  m.BadBlockMgr::PageDataGet(block, page, mode, page_p, req);
  mode = BadBlockMgr::DATA_MODE_SINGLE;
  if (block != bbt && block != dup) return;
  if (page == 0) {
    dbgprintf("Map Block = %d\n", (int)block);
    mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = pages[s];
  } else if (fill) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = fill;
  }
}

u32 HandOutDown(BadBlockMgr& m, int s, u32 first, u32 rba_start, u32 limit, u32& cnt, u32& missing,
                std::vector<bool>& given, const char* who) {
  (void)who;
  BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  const u32 n = m.m_bb_listed[s];
  given.assign(n, false);
  for (u32 i = 0; i < n; ++i) list[i].dwExtra = list[i].dwBlock;
  u32 j = first, k = 0;
  while (k < n && j > rba_start) {
    while (k < n && list[k].dwBlock > limit) ++k;
    if (k >= n) break;
    while (j > rba_start && Listed(m, s, j)) {
      --j;
      ++cnt;
    }
    if (j <= rba_start) break;
    list[k].dwExtra = j;
    given[k] = true;
    dbgprintf("Skt#%d: fill a Replace Block of Invalid Block:: InvalidBlock#%d, RelocatedBlock#%d\n",
              BadBlockMgr::SocketNumChange(s + 1), (int)list[k].dwBlock, (int)j);
    ++k;
    --j;
    ++cnt;
  }
  missing = 0;
  for (u32 i = 0; i < n; ++i)
    if (!given[i] && list[i].dwBlock <= limit) ++missing;
  return j;
}

bool Listed(const BadBlockMgr& m, int s, u32 block) {
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (m.m_bb_list[s][i].dwBlock == block) return true;
  return false;
}

void Post(const BadBlockMgr& m, const char* format, ...) {
  char line[160];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  m.m_api_p->Post2EvtLog(line);
}

void PutTablePage(const BadBlockMgr& m, int s, u8* page, u32 signature, u32 count, u32 redirect, u32 limit) {
  std::memset(page, 0x00, m.m_mainarea_sz_bytes);
  dbgprintf("BBMgrRBA4LGE::Make BadBlock Table Data\n");
  be32_put(page, signature);
  be32_put(page + 4, count);
  be32_put(page + 8, redirect);
  u32 at = 12;
  for (u32 i = 0; i < m.m_bb_listed[s] && at + 8 <= m.m_mainarea_sz_bytes; ++i) {
    const BadBlockMgr::BadBlkTable& e = m.m_bb_list[s][i];
    if (e.dwBlock >= limit) continue;
    be32_put(page + at, e.dwBlock);
    be32_put(page + at + 4, e.dwExtra);
    at += 8;
  }
  std::memset(page + m.m_mainarea_sz_bytes, 0xFF, m.m_spare_sz_bytes);
}

void CheckUbaRbaLayout(u32 dev_blocks, u32 img_blocks, u32 rba_start, u32 rba_amount, u32 uba_start, u32 unlocked,
                       const std::function<void(const char*)>& fail) {
  const u32 N = dev_blocks, R = rba_start, C = rba_amount, U = uba_start, L = unlocked;
  if (img_blocks > N) fail("Image blks exceed device blks");
  if (U >= N) fail("UBA area exceeds device size.");
  if ((u64)R + C > N) fail("RBA area exceeds device size.");
  if (R + C != N) fail("RBA area is not at the end of the device");
  if (R <= U && U <= R + C) fail("UBA start block is in RBA area.");
  if (L < U) fail("Start of second partition is below UBA start");
  if (L >= R) fail("Start of second partition overlaps with RBA area");
}

}  // namespace rbamap
