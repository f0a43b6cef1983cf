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

void Release(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM], u8*& fill) {
  Release(m, maps, pages);
  if (fill && m.m_api_p) m.m_api_p->MemFree(fill);
  fill = nullptr;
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

void Prepare(BadBlockMgr& m, u32 rba_amount, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM], u8 fill,
             const char* file) {
  if (m.m_blk_bad_max > rba_amount) m.m_blk_bad_max = rba_amount;
  m.BadBlockMgr::Initialize();
  Allocate(m, maps, pages, fill, file);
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

void HandOut(BadBlockMgr& m, int s, u32 first, u32 floor, u32 limit, bool count_given, Replacements& r) {
  BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  const u32 n = m.m_bb_listed[s];
  r.given.assign(n, false);
  for (u32 i = 0; i < n; ++i) list[i].dwExtra = list[i].dwBlock;
  u32 j = first, k = 0;
  while (k < n && j > floor) {
    while (k < n && list[k].dwBlock > limit) ++k;
    if (k >= n) break;
    while (j > floor && Listed(m, s, j)) {
      --j;
      ++r.count;
    }
    if (j <= floor) break;
    list[k].dwExtra = j;
    r.given[k] = true;
    dbgprintf("Skt#%d: fill a Replace Block of Invalid Block:: InvalidBlock#%d, RelocatedBlock#%d\n",
              BadBlockMgr::SocketNumChange(s + 1), (int)list[k].dwBlock, (int)j);
    ++k;
    --j;
    if (count_given) ++r.count;
  }
  r.next = j;
  r.entry = k;
}

bool ReportUnserved(BadBlockMgr& m, int s, u32 limit, const Replacements& r, u32 rba_amount) {
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  u32 missing = 0;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (!r.given[i] && list[i].dwBlock <= limit) ++missing;
  if (!missing) return false;
  Post(m, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", (int)m.m_bb_listed[s],
       BadBlockMgr::SocketNumChange(s + 1), (int)(rba_amount - 1));
  return !m.m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1);
}

void FillMap(const BadBlockMgr& m, int s, u32* map, u32 uba_start, const Replacements& r, const char* line) {
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  for (u32 b = 0; b < m.m_dev_blocks; ++b) map[b] = uba_start + b;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
    if (!r.given[i]) continue;
    map[list[i].dwBlock] = list[i].dwExtra;
    if (line) dbgprintf(line, BadBlockMgr::SocketNumChange(s + 1), (int)list[i].dwBlock, (int)list[i].dwExtra);
  }
}

void ReportTableArea(BadBlockMgr& m, int s, u32 block) {
  Post(m, "Not enough blocks for bad block table area %d on DUT%d \n", (int)block, BadBlockMgr::SocketNumChange(s + 1));
  m.m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1);
}

void ReportBlockZero(BadBlockMgr& m, int s) {
  if (!Listed(m, s, 0)) return;
  Post(m, "0 block is bad block on DUT%d \n", BadBlockMgr::SocketNumChange(s + 1));
  m.m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1);
}

void MapBlocksBegin(const BadBlockMgr& m, u32 rba_start) {
  dbgprintf("MapBlocks()\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) dbgprintf("BadBlockNum[%d] = %d\n", s, (int)m.m_bb_listed[s]);
  dbgprintf("m_usRBAStart#%d\n", (int)rba_start);
}

void DumpMaps(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM]) {
  dbgprintf("============Bad Block ReAlocate Debug Log============\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    dbgprintf("SOCKET = %d\n", BadBlockMgr::SocketNumChange(s + 1));
    for (u32 b = 0; b < m.m_dev_blocks; ++b)
      if (maps[s][b] != b) dbgprintf("Log Block#%d\t Phy Block#%d\n", (int)b, (int)maps[s][b]);
    dbgprintf("-------------------------\n");
  }
  dbgprintf("============Bad Block ReAlocate Debug Log============\n");
}

void DumpLines(const u8* p, u32 lines, u32 bytes) {
  for (u32 line = 0; line < lines && 16 * line + 16 <= bytes; ++line) {
    dbgprintf("0x%8Xh : ", (unsigned)(16 * line));
    for (u32 b = 0; b < 16; ++b) dbgprintf("%3X", p[16 * line + b]);
    dbgprintf("\n");
  }
}

bool Listed(const BadBlockMgr& m, int s, u32 block) {
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (m.m_bb_list[s][i].dwBlock == block) return true;
  return false;
}

void Post(const BadBlockMgr& m, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  VPost(m, format, ap);
  va_end(ap);
}

void VPost(const BadBlockMgr& m, const char* format, va_list ap) {
  char line[160];
  std::vsnprintf(line, sizeof line, format, ap);
  m.m_api_p->Post2EvtLog(line);
}

void PutTable(const BadBlockMgr& m, int s, u8* table, u32 bytes, u32 signature, u32 count, u32 redirect, u32 limit,
              void (*put)(u8*, u32)) {
  std::memset(table, 0x00, bytes);
  be32_put(table, signature);
  be32_put(table + 4, count);
  be32_put(table + 8, redirect);
  u32 at = 12;
  for (u32 i = 0; i < m.m_bb_listed[s] && at + 8 <= bytes; ++i) {
    const BadBlockMgr::BadBlkTable& e = m.m_bb_list[s][i];
    if (e.dwBlock >= limit) continue;
    put(table + at, e.dwBlock);
    put(table + at + 4, e.dwExtra);
    at += 8;
  }
}

void PutTablePage(const BadBlockMgr& m, int s, u8* page, u32 signature, u32 count, u32 redirect, u32 limit) {
  dbgprintf("BBMgrRBA4LGE::Make BadBlock Table Data\n");
  PutTable(m, s, page, m.m_mainarea_sz_bytes, signature, count, redirect, limit, be32_put);
  std::memset(page + m.m_mainarea_sz_bytes, 0xFF, m.m_spare_sz_bytes);
}

void CodeSectors(const BadBlockMgr& m, const u8* main, u8* spare, bool with_spare,
                 const std::function<void(const u8* msg, u8* slot)>& code) {
  const u32 bytes = m.m_mainarea_sz_bytes;
  const u32 sectors = (bytes + 511) / 512;
  for (u32 i = 0; i < sectors; ++i) {
    if (16 * i + 16 > m.m_spare_sz_bytes) break;
    u8 msg[521];
    std::memset(msg, 0xFF, sizeof msg);
    const u32 have = bytes - 512 * i < 512 ? bytes - 512 * i : 512;
    std::memcpy(msg, main + 512 * i, have);
    if (with_spare) std::memcpy(msg + 512, spare + 16 * i, 9);
    code(msg, spare + 16 * i);
  }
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
