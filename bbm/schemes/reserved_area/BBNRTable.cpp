#include "BBNRTable.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Bch15.h"
#include "dbgport.h"

namespace nrtable {

namespace {

u32 CountIn(const BadBlockMgr& m, int s, u32 lo, u32 hi) {
  u32 k = 0;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
    const u32 b = m.m_bb_list[s][i].dwBlock;
    if (b >= lo && b <= hi) ++k;
  }
  return k;
}

u32 RankOf(const BadBlockMgr& m, int s, u32 b) {
  u32 c = 0;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (m.m_bb_list[s][i].dwBlock <= b) ++c;
  return c;
}

// A 16-bit value in bus order: low byte first on an 8-bit bus, high byte first on 16.
void Put16(const BadBlockMgr& m, u8* p, u32 v) {
  if (m.m_dev_word_size == 2) {
    p[0] = (u8)(v >> 8);
    p[1] = (u8)v;
  } else {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
  }
}

}  // namespace

void Allocate(const BadBlockMgr& m, u32 reserved, u32* repl[MAX_SOCKET_NUM], u8* page[MAX_SOCKET_NUM], u32 line,
              const char* file) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!repl[s]) repl[s] = static_cast<u32*>(m.m_api_p->MemAlloc(reserved != 0 ? reserved * 4 : 4));
    if (!repl[s]) m.m_api_p->ExceptionThrow(EXC_CONFIG, line, file, "No Enough memory allocated\n");
    if (!page[s]) page[s] = static_cast<u8*>(m.m_api_p->MemAlloc(m.m_page_sz_bytes));
    if (!page[s]) m.m_api_p->ExceptionThrow(EXC_CONFIG, line, file, "No Enough memory allocated\n");
    std::memset(page[s], 0xFF, m.m_page_sz_bytes);
    for (u32 i = 0; i < reserved; ++i) repl[s][i] = kNoReplacement;
  }
}

void Release(const BadBlockMgr& m, u32* repl[MAX_SOCKET_NUM], u8* page[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (repl[s] && m.m_api_p) m.m_api_p->MemFree(repl[s]);
    if (page[s] && m.m_api_p) m.m_api_p->MemFree(page[s]);
    repl[s] = nullptr;
    page[s] = nullptr;
  }
}

u32 SearchDown(const BadBlockMgr& m, int s, u32 b, u32 next) {
  const u32 c = RankOf(m, s, b);
  if (c > next) return kNoReplacement;
  u32 r = next - c;
  // The candidate only moves down; every step passes at least one listed block.
  for (u32 step = 0; step <= m.m_bb_listed[s]; ++step) {
    const u32 k = CountIn(m, s, r, next - 1);
    if (c + k > next) return kNoReplacement;
    const u32 r2 = next - c - k;
    if (r2 == r) return r;
    r = r2;
  }
  return kNoReplacement;
}

u32 SearchUp(const BadBlockMgr& m, int s, u32 b, u32 start) {
  const u32 c = RankOf(m, s, b);
  if (c == 0) return kNoReplacement;
  u32 r = start + c - 1;
  if (r < start || r >= m.m_dev_blocks) return kNoReplacement;
  for (u32 step = 0; step <= m.m_bb_listed[s]; ++step) {
    const u32 k = CountIn(m, s, start, r);
    const u32 r2 = start + c - 1 + k;
    // A pool that runs off the device has no block for this one.
    if (r2 < start || r2 >= m.m_dev_blocks) return kNoReplacement;
    if (r2 == r) return r;
    r = r2;
  }
  return kNoReplacement;
}

int BuildAll(BadBlockMgr& m, u32 reserved, u32 next, u32 start, bool down, u32* repl[MAX_SOCKET_NUM],
             u8* page[MAX_SOCKET_NUM], bool debug_found) {
  int result = 0;
  const u32 pool_low = next - reserved;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = m.m_bb_listed[s];
    if (debug_found) dbgprintf("m_usBadBlkFound[skt] %d", (int)m.m_bb_found[s]);
    bool fail = n > reserved;
    if (!fail) {
      for (u32 j = 0; j < n; ++j) {
        const u32 b = m.m_bb_list[s][j].dwBlock;
        const u32 r = down ? SearchDown(m, s, b, next) : SearchUp(m, s, b, start);
        repl[s][j] = r;
        m.m_bb_list[s][j].dwExtra = r;
        // A block below the pool must find a good pool block.
        if (r == kNoReplacement && b < pool_low) fail = true;
      }
    }
    std::memset(page[s], 0xFF, m.m_page_sz_bytes);
    if (fail) {
      // No table: the socket's blocks stay where they are.
      for (u32 j = 0; j < n && j < reserved; ++j) repl[s][j] = m.m_bb_list[s][j].dwBlock;
      for (u32 j = 0; j < n; ++j) m.m_bb_list[s][j].dwExtra = m.m_bb_list[s][j].dwBlock;
      char msg[120];
      std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", (int)n,
                    BadBlockMgr::SocketNumChange(s + 1), (int)reserved);
      m.m_api_p->Post2EvtLog(msg);
      if (!m.m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
      continue;
    }
    u8* p = page[s];
    Put16(m, p, 0x4E + 256 * 0x52);
    Put16(m, p + 2, n);
    for (u32 j = 0; j < n; ++j) {
      const u32 b = m.m_bb_list[s][j].dwBlock;
      Put16(m, p + 4 + 4 * j, b & 0xFFFF);
      Put16(m, p + 6 + 4 * j, b >= pool_low ? 0xFFFF : (repl[s][j] & 0xFFFF));
    }
  }
  return result;
}

void Translate(const BadBlockMgr& m, u32 block, u32 out[MAX_SOCKET_NUM], u32* const repl[MAX_SOCKET_NUM], u32 line,
               const char* file) {
  (void)repl;  // the list entries carry the same replacements
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    out[s] = block;
    for (u32 j = 0; j < m.m_bb_listed[s]; ++j) {
      if (m.m_bb_list[s][j].dwBlock == block) {
        out[s] = m.m_bb_list[s][j].dwExtra;
        break;
      }
    }
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (out[s] >= m.m_dev_blocks) m.m_api_p->ExceptionThrow(EXC_BLOCK_RANGE, line, file, nullptr);
}

void CopyImageTail(const BadBlockMgr& m, u32 reserved, const u8* image, u8* page) {
  const u32 h = TableBytes(reserved);
  if (h < m.m_page_sz_bytes) std::memcpy(page + h, image + h, m.m_page_sz_bytes - h);
}

void SpareSixByteGroups(const BadBlockMgr& m, u8* page, void (*code)(const u8*, u8*, u8), bool natural) {
  u8* spare = page + m.m_mainarea_sz_bytes;
  for (u32 c = 0; c < m.m_mainarea_sz_bytes / 512; ++c) {
    const u32 at = 40 + 6 * c;
    if (at + 6 > m.m_spare_sz_bytes) break;
    u8 e[6];
    code(page + 512 * c, e, (u8)m.m_dev_word_size);
    for (u32 i = 0; i < 6; i += 2) {
      if (m.m_dev_word_size == 2 && !natural) {
        spare[at + i] = e[i + 1];
        spare[at + i + 1] = e[i];
      } else {
        spare[at + i] = e[i];
        spare[at + i + 1] = e[i + 1];
      }
    }
  }
}

void SpareInternalEccHoles(const BadBlockMgr& m, u8* page) {
  u8* spare = page + m.m_mainarea_sz_bytes;
  for (u32 c = 0; c < m.m_mainarea_sz_bytes / 512; ++c)
    for (u32 i = 16 * c + 8; i < 16 * c + 16 && i < m.m_spare_sz_bytes; ++i) spare[i] = 0xFF;
}

void SpareBootRomBch(const BadBlockMgr& m, u8* page, bool code_exchanged) {
  const u32 coded = 2080;
  u8 p[30];
  if (m.m_dev_word_size == 2 && code_exchanged) {
    std::vector<u8> copy(page, page + coded);
    for (u32 i = 0; i + 1 < coded; i += 2) {
      copy[i] = page[i + 1];
      copy[i + 1] = page[i];
    }
    CalBootRomEcc(copy.data(), p);
  } else {
    CalBootRomEcc(page, p);
  }
  u8* spare = page + m.m_mainarea_sz_bytes;
  if (m.m_dev_word_size == 2) {
    for (u32 k = 0; k < 15; ++k) {
      spare[32 + 2 * k] = p[28 - 2 * k];
      spare[33 + 2 * k] = p[29 - 2 * k];
    }
  } else {
    for (u32 i = 0; i < 30; ++i) spare[32 + i] = p[29 - i];
  }
}

void MonInitialize(BadBlockMgr& m, u32& reserved, u32& next, u8& ecc_update, u8& force_ff, u32* repl[MAX_SOCKET_NUM],
                   u8* page[MAX_SOCKET_NUM], const char* file) {
  FlashProgAPI* api = m.m_api_p;
  if (m.m_spare_sz_words * m.m_dev_word_size != 64)
    api->ExceptionThrow(EXC_CONFIG, __LINE__, file, "Only Large page devices supportted by this BBM now");
  reserved = 16;
  if (!api->SFValueGet("MON: Number of Reserved blocks", &reserved))
    api->ExceptionThrow(EXC_CONFIG, __LINE__, file, "Missed Special Feature 'MON: Number of Reserved blocks'");
  if (reserved > m.m_dev_blocks)
    api->ExceptionThrow(EXC_CONFIG, __LINE__, file, "the value of 'MON: Number of Reserved blocks' is over range!");
  if ((u64)reserved * 4 + 4 >= (u64)m.m_page_size * m.m_dev_word_size)
    api->ExceptionThrow(EXC_CONFIG, __LINE__, file, "No Enough space for the BB table\n");
  dbgprintf("Number of Reserved blocks=#%d\n", (int)reserved);
  ecc_update = 0;
  u32 v = 0;
  if (api->SFValueGet("Spare area", &v) && v != 0) {
    ecc_update = 1;
    dbgprintf("Need to Update ECC field\n");
  }
  v = 0;
  if (api->SFValueGet("MON: Force filling FF to reserved bad block tables", &v) && v == 1) force_ff = 1;
  if (api->SFValueGet("MON: Next Block of Reserved Area", &v)) next = v;
  for (u32 b = m.m_dev_blocks - reserved; b < m.m_dev_blocks; ++b) api->BlockEnableSet(1, b, false);
  api->BlockEnableUpdate();
  Allocate(m, reserved, repl, page, __LINE__, file);
}

void TablePageData(BadBlockMgr& m, u32 block, u32 page, BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req, u32 reserved, bool force_ff, u8* const table[MAX_SOCKET_NUM],
                   const std::function<void(u8*)>& spare, const char* file) {
  if (block >= m.NumBlocksProgGet() || page >= m.m_pages_per_block)
    m.m_api_p->ExceptionThrow(EXC_BLOCK_RANGE, __LINE__, file, nullptr);
  m.BadBlockMgr::PageDataGet(block, page, mode, page_p, req);
  mode = BadBlockMgr::DATA_MODE_SINGLE;
  if (block != 0) return;
  const u32 last = m.m_pages_per_block - 1;
  if (page == last) {
    mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
    const u8* image = page_p[0];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      CopyImageTail(m, reserved, image, table[s]);
      if (spare) spare(table[s]);
      page_p[s] = table[s];
    }
    return;
  }
  // Blocks of fewer than 24 pages blank every page before the table page.
  const u32 first_blank = last >= 23 ? last - 23 : 0;
  if (force_ff && page >= first_blank) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
  }
}

MonahansMgr::MonahansMgr(BB_SCHEME_CTOR_ARGS, const char* file, std::function<void(u8*)> spare)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwReservedNum(16),
      m_dwReservedNext(dev_blocks),
      m_bEccUpdate(0),
      m_bForceFillFF(0),
      m_pdwReplBlk(),
      m_pBBTablePage(),
      m_table_file(file),
      m_spare(std::move(spare)) {}

void MonahansMgr::InitializeTable() {
  MonInitialize(*this, m_dwReservedNum, m_dwReservedNext, m_bEccUpdate, m_bForceFillFF, m_pdwReplBlk, m_pBBTablePage,
                m_table_file);
}

int MonahansMgr::BuildTables() {
  return BuildAll(*this, m_dwReservedNum, m_dwReservedNext, 0, true, m_pdwReplBlk, m_pBBTablePage, false) ? 1 : 0;
}

void MonahansMgr::ReleaseTables() { Release(*this, m_pdwReplBlk, m_pBBTablePage); }

void MonahansMgr::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void MonahansMgr::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32) {
  Translate(*this, block_num, translated_block_nums, m_pdwReplBlk, __LINE__, m_table_file);
}

u32 MonahansMgr::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_dwReservedNum;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void MonahansMgr::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                              ImagePageInfo& req) {
  std::function<void(u8*)> spare;
  if (m_bEccUpdate) spare = m_spare;
  TablePageData(*this, block_num, page, mode, page_p, req, m_dwReservedNum, m_bForceFillFF != 0, m_pBBTablePage, spare,
                m_table_file);
}

void MonahansMgr::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

int MonahansMgr::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  return BuildTables();
}

}  // namespace nrtable
