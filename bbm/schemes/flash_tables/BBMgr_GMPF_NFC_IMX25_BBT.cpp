/*
 * Places and builds a bad-block table in the last used partition, which has to end at the last
 * block of the device. Initialize checks that layout, selects the table blocks and fills the mark
 * codes. Once the base class has read the bad blocks, BadBlocksReadNotify runs MapBlocks, which
 * steers the four logical table blocks to good ones. PageDataGet then supplies a page per socket
 * for logical blocks D - 1 and D - 2, and BB_TableAnalyzeResult passes pages read back to the base
 * class.
 */
#include "BBMgr_GMPF_NFC_IMX25_BBT.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define IMX25_FILE "BBMgr_GMPF_NFC_IMX25_BBT"

BB_SCHEME_UNIT(BBMgr_GMPF_NFC_IMX25_BBT, "Generic MPF NFC IMX25 BBT", 0xfc, "..\\BBMgr_GMPF_NFC_IMX25_BBT");

BBMgr_GMPF_NFC_IMX25_BBT::BBMgr_GMPF_NFC_IMX25_BBT(BB_SCHEME_CTOR_ARGS) : BBMgr_MPF_Table(BB_SCHEME_CTOR_PASS) {
  m_bDebugPortOnly = true;
}

BBMgr_GMPF_NFC_IMX25_BBT::~BBMgr_GMPF_NFC_IMX25_BBT() { dbgprintf("BBMgr_GMPF_NFC_IMX25_BBT: dtor\n"); }

void BBMgr_GMPF_NFC_IMX25_BBT::Initialize() {
  BadBlockMgr::Initialize();
  AllocBuffers();
  ReadPartitions("Partition length exceeds part size.");
  const u32 D = m_dev_blocks;
  if (m_dwUsedParts && m_dwPartEnd[m_dwUsedParts - 1] != D - 1) {
    // The table blocks are placed from D - 1 down: the table partition must end there.
    Raise(EXC_CONFIG, __LINE__, IMX25_FILE, "BB-table partition must end at the last block.");
    return;
  }
  SelectFirstBlocks(m_dwUsedParts ? m_dwUsedParts - 1 : 0);
  if (m_dwUsedParts) {
    const u32 t = m_dwUsedParts - 1;
    // The second condition stops at the partition's start: a partition of blocks 1022 to 1023 gets
    // two blocks selected, not four.
    for (u32 k = 0; k < kTableBlocks && k <= m_dwPartEnd[t] - m_dwPartStart[t]; ++k) SelectBlock(m_dwPartEnd[t] - k);
  }
  if (m_api_p) m_api_p->BlockEnableUpdate();
  AllocMaps();

  // A repeated Initialize keeps the mark table of the first run.
  if (m_pSpecialBBmark) return;
  if (m_api_p) m_pSpecialBBmark = static_cast<u16*>(m_api_p->MemAlloc(2 * kMarkCodes));
  if (!m_pSpecialBBmark) {
    Raise(EXC_CONFIG, __LINE__, IMX25_FILE, "Malloc is not successful.");
    return;
  }
  for (u32 i = 0; i < kMarkCodes; ++i) m_pSpecialBBmark[i] = 0;
  m_pSpecialBBmark[kMarkCodes - 1] = 15;
  const u32 p = m_page_size == 512 && m_dev_word_size == 1 ? 5 : 0;
  u32 v = p;
  if (m_api_p) m_api_p->SFValueGet("Bad Block Marker Offset", &v);
  // Offsets past the table's spare words are not marks. Each word reads a
  // mark on its own.
  if (m_dev_word_size == 1) {
    m_pSpecialBBmark[p] = bbcommon::OwnMarkCode(3);
    // The bound keeps the closing entry, set to 15 above, from being overwritten by a large
    // offset.
    if (v < kMarkCodes - 1) m_pSpecialBBmark[v] = bbcommon::OwnMarkCode(3);
  } else if (m_dev_word_size == 2) {
    m_pSpecialBBmark[p] = bbcommon::OwnMarkCode(1);
    // The offset is in bytes and the table is indexed in words here, so offset 10 lands on entry
    // 5.
    if (v / 2 < kMarkCodes - 1) m_pSpecialBBmark[v / 2] = bbcommon::OwnMarkCode(1);
  } else {
    Raise(EXC_CONFIG, __LINE__, IMX25_FILE, "device data width specified niether 16 nor 8!?");
  }
}

void BBMgr_GMPF_NFC_IMX25_BBT::FailTable(int s, u32 j) {
  char line[96];
  std::snprintf(line, sizeof line, "Too many bad (%d) blocks in part %d on DUT%d", (int)m_dwPartBadBlocks[s][j], (int)j,
                (int)Shown(s));
  PostLine(line);
  if (m_api_p) m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, m_dwPartBadBlocks[s][j], 0x4444);
}

// L is the logical table block and c the physical candidate; both step down together, and c takes
// an extra step past each listed bad block. With D = 1024 and block 1022 bad, 1023 stays, 1022
// goes to 1021, 1021 to 1020 and 1020 to 1019. The cursor walks the bad list from its end, so the
// list must be in ascending order.
void BBMgr_GMPF_NFC_IMX25_BBT::MapBlocks() {
  const u32 D = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    StartMaps(s);
    for (u32 j = 0; j < m_dwUsedParts; ++j) {
      if (!IsPartitionUsed(j)) continue;
      CountPartition(s, j, "Not enough blocks in part %d on DUT%d \n", true);
      if (j + 1 < m_dwUsedParts) {
        SkipMap(s, j, "assert failed: endPart < m_dev_blocks");
        continue;
      }
      // Table blocks: D - 1 down to D - 4, each on the next good block below.
      const u32 start = m_dwPartStart[j];
      // Signed 64-bit values let c and L step below zero without wrapping, which the comparisons
      // with start rely on.
      s64 c = (s64)D - 1;
      u32 cursor = m_bb_listed[s];
      u32 placed = 0;
      for (s64 L = (s64)D - 1; L > (s64)D - 1 - (s64)kTableBlocks && L >= (s64)start; --L, --c) {
        while (cursor > 0 && (s64)m_bb_list[s][cursor - 1].dwBlock == c) {
          --c;
          --cursor;
        }
        // A table block never lands below its partition.
        if (c < (s64)start) break;
        m_dwBlockMap[s][L] = (u32)c;
        ++placed;
        if (L != c) dbgprintf("Mapped socket: %d  BB/PP-table %d blocks to: %d \n", (int)Shown(s), (int)L, (int)c);
        // L - c is the number of bad blocks passed so far; the socket fails from the fifth on.
        if (L - c > (s64)kTableBlocks) FailTable(s, j);
      }
      if (placed < kTableBlocks) FailTable(s, j);
    }
  }
}

int BBMgr_GMPF_NFC_IMX25_BBT::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  // The maps are built from the bad-block list, so they wait for the base class to report success
  // with 0.
  if (!r) MapBlocks();
  return r;
}

void BBMgr_GMPF_NFC_IMX25_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                           ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  const u32 D = m_dev_blocks;
  if (block_num != D - 1 && block_num != D - 2) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pTablePage[s]) continue;
    std::memset(m_pTablePage[s], 0xFF, m_page_sz_bytes);
    page_p[s] = m_pTablePage[s];
  }
  if (page != 0) return;  // the table blocks' other pages stay erased
  dbgprintf("PageDataGet Blk:%d P:%d S:%d\n", (int)block_num, (int)page, (int)m_page_sz_bytes);
  // Each socket has its own bad blocks and so its own page 0.
  mode = DATA_MODE_PER_SOCKET;
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (active & (1u << s)) BuildTablePage(s, block_num == D - 1, FORM_CANONICAL);
  dbgprintf("Added BB-TABLE in image.bin %d %d %x %x\n", (int)block_num, (int)page, (unsigned)page_p[0][512],
            (unsigned)page_p[0][513]);
}

void BBMgr_GMPF_NFC_IMX25_BBT::OwnTableEntry(int s, u32 block, int index, u32) {
  dbgprintf("BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.\n", (int)Shown(s), (int)block,
            index);
  if (!m_api_p) return;
  // Both operations are enabled before the single update that follows.
  m_api_p->BlockEnableSet(0, block, true);
  m_api_p->BlockEnableSet(1, block, true);
  m_api_p->BlockEnableUpdate();
}

int BBMgr_GMPF_NFC_IMX25_BBT::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  if (index >= 4) return 0;
  ReadTablePage(index, page_bufs, FORM_CANONICAL);
  return 1;
}
