#include "BBMgr_MPF_MECC.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define MECC_FILE "BBMgr_MPF_MECC"

BB_SCHEME_UNIT(BBMgr_MPF_MECC, "MPF MECC", 0xea, "..\\BBMgr_MPF_MECC");

BBMgr_MPF_MECC::~BBMgr_MPF_MECC() { dbgprintf("BBMgr_MPF_MECC: dtor\n"); }

void BBMgr_MPF_MECC::Initialize() {
  u32 v = 0;
  ReadBBTEnabled();
  m_dwDebugLevel = 1;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) m_dwDebugLevel = v;
  char line[160];
  std::snprintf(line, sizeof line, "BBMgr_MPF_MECC was built on %s %s    Bbt-P?:%d dbg:%d", __DATE__, __TIME__,
                (int)m_dwBBTEnabled, (int)m_dwDebugLevel);
  PostLine(line);
  InitializeBody();
}

void BBMgr_MPF_MECC::ReadBBTEnabled() {
  u32 v = 0;
  m_dwBBTEnabled = 0;
  if (!m_api_p || !m_api_p->SFValueGet("BBT Enabled", &v)) return;
  if (v > 1) {
    Raise(EXC_CONFIG, __LINE__, MECC_FILE, "BBT Enabled must be 0 or 1.");
    return;
  }
  m_dwBBTEnabled = v;
}

void BBMgr_MPF_MECC::InitializeBody() {
  BadBlockMgr::Initialize();
  AllocBuffers();
  ReadPartitions("Partition length exceeds partition size.");
  // Slots mapped like data: all used ones with "BBT Enabled", all but the table partition without.
  const u32 data_slots = m_dwBBTEnabled ? m_dwUsedParts : (m_dwUsedParts ? m_dwUsedParts - 1 : 0);
  SelectFirstBlocks(data_slots);
  if (!m_dwBBTEnabled && m_dwUsedParts) {
    const u32 t = m_dwUsedParts - 1;
    for (u32 k = 0; k < m_dwPartLength[t]; ++k) SelectBlock(m_dwPartEnd[t] - k);
  }
  if (m_api_p) m_api_p->BlockEnableUpdate();
  AllocMaps();
  BuildMarkTable();
}

void BBMgr_MPF_MECC::PlaceTableBlock(int s, u32 j, const char* mapped_format) {
  const u32 D = m_dev_blocks;
  char line[96];
  const u32 start = m_dwPartStart[j], end = m_dwPartEnd[j];
  bool fail = (s32)end <= (s32)start;
  u32 c = end;
  u32 cursor = m_bb_listed[s];  // the listed blocks not above c are below cursor
  // Next good block at or below c, not below Start; false when none is left.
  auto good_down = [&]() {
    while (cursor > 0 && m_bb_list[s][cursor - 1].dwBlock > c) --cursor;
    while (cursor > 0 && m_bb_list[s][cursor - 1].dwBlock == c) {
      if (c == start) return false;
      --c;
      --cursor;
    }
    return true;
  };
  if (!fail) {
    if (end >= D) {
      Raise(EXC_ASSERT, __LINE__, MECC_FILE, "assert failed: endPart<m_dev_blocks");
      return;
    }
    fail = !good_down();
  }
  const u32 table = c;
  // The partition's programmed blocks from End down, each on the next good block
  // below the table block: none shares a block or lands on a bad one.
  if (!fail && PlaceTableData()) {
    for (u32 k = 0; k < m_dwPartLength[j] && !fail; ++k) {
      const u32 L = end - k;
      if (L == D - 1) continue;
      if (c == start) {
        fail = true;
        break;
      }
      --c;
      fail = !good_down();
      if (!fail) m_dwBlockMap[s][L] = c;
    }
  }
  // Selected from Start: the data blocks go forward from Start past bad blocks,
  // all below the table block.
  if (!fail && !PlaceTableData()) {
    u32 next = 0;
    while (next < m_bb_listed[s] && m_bb_list[s][next].dwBlock < start) ++next;
    u32 p = start;
    for (u32 k = 0; k < m_dwPartLength[j] && !fail; ++k) {
      const u32 L = start + k;
      if (L == D - 1) continue;
      while (next < m_bb_listed[s] && m_bb_list[s][next].dwBlock == p) ++p, ++next;
      fail = p >= table;
      if (!fail) m_dwBlockMap[s][L] = p++;
    }
  }
  if (fail) {
    std::snprintf(line, sizeof line, "Too many bad (%d) blocks in partition %d on DUT%d",
                  (int)m_dwPartBadBlocks[s][j], (int)j, (int)Shown(s));
    PostLine(line);
    if (m_api_p) m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, m_dwPartBadBlocks[s][j], 0x4444);
    return;
  }
  m_dwBlockMap[s][D - 1] = table;
  if (table != D - 1) {
    std::snprintf(line, sizeof line, mapped_format, (int)Shown(s), (int)table);
    PostLine(line);
  }
}

void BBMgr_MPF_MECC::MapBlocks() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    StartMaps(s);
    for (u32 j = 0; j < m_dwUsedParts; ++j) {
      if (!IsPartitionUsed(j)) continue;
      CountPartition(s, j, "Not enough blocks in partition %d on DUT%d \n", true);
      if (j + 1 < m_dwUsedParts + m_dwBBTEnabled)
        SkipMap(s, j, "assert failed: endPart<m_dev_blocks");
      else
        PlaceTableBlock(s, j, "Mapped socket: %d  BB/PP-table blocks to: %d ");
    }
  }
}

int BBMgr_MPF_MECC::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  MapBlocks();
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = MAX_SOCKET_NUM - 1; s >= 0; --s) {
    if (!(active & (1u << s))) continue;
    for (u32 j = 0; j < m_dwUsedParts; ++j) PrintPartitionTable(s, j);
  }
  for (int s = MAX_SOCKET_NUM - 1; s >= 0; --s) PrintMappedBlocks(s);
  return 0;
}

void BBMgr_MPF_MECC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  const u32 D = m_dev_blocks;
  const bool table = TableOrImagePage(block_num, page, mode, page_p, req);
  if (m_dwBBTEnabled || page != 0 || !table) return;
  if (Form() == FORM_MECC) {
    char line[96];
    std::snprintf(line, sizeof line, "PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", (int)block_num, (int)page,
                  (int)m_page_sz_bytes, (unsigned)m_dwBBTEnabled);
    PostLine(line);
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_pTablePage[s]) std::memset(m_pTablePage[s], 0xFF, m_page_sz_bytes);
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    BuildTablePage(s, block_num == D - 1, Form());
    page_p[s] = m_pTablePage[s];
  }
  Log(1, "Added BB-TABLE in image.bin %d %d %x %x", (int)block_num, (int)page, (unsigned)page_p[0][512],
      (unsigned)page_p[0][513]);
}

int BBMgr_MPF_MECC::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  const u32 D = m_dev_blocks;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0 ? !(m_dwDebugLevel >= 1 && index == 0) : !(m_dwDebugLevel >= 3 && index < 10)) continue;
    Log(0, "%s- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X", ClassTag(), index, (unsigned)(D - 4 + index),
        (unsigned)m_page_size);
  }
  if (index >= 4) return 0;
  ReadTablePage(index, page_bufs, Form());
  return 1;
}
