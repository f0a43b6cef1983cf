#include "BBMgr_TD_HIFFS.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define HIFFS_FILE "BBMgr_TD_HIFFS"

BB_SCHEME_UNIT(BBMgr_TD_HIFFS, "MTK_MTD_MP", 0xd6, "..\\BBMgr_TD_HIFFS");

namespace {
const u8 kSignature[4] = {0x0E, 0xC7, 0xB3, 0x5D};
// Reserved blocks the sector can describe with the two map blocks.
const u32 kMaxAllowance = BBMgr_TD_HIFFS::kEntries - 2;
}  // namespace

BBMgr_TD_HIFFS::BBMgr_TD_HIFFS(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_Map_LogBlk_1(0),
      m_Map_LogBlk_2(0),
      m_Reserve_StartBlk(0),
      m_Map_PhyBlk_1(),
      m_Map_PhyBlk_2(),
      m_Map_Sector_1(),
      m_Map_Sector_2() {
  dbgprintf("BBMgr_TD_HIFFS: ctor\n");
}

BBMgr_TD_HIFFS::~BBMgr_TD_HIFFS() {
  dbgprintf("BBMgr_TD_HIFFS: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_Map_Sector_1[s];
    delete[] m_Map_Sector_2[s];
    m_Map_Sector_1[s] = m_Map_Sector_2[s] = nullptr;
  }
}

u32 BBMgr_TD_HIFFS::SectorChecksum(const u8* sector) {
  u32 sum = 0;
  for (u32 i = 0; i < 508; i += 4) sum += le32_get(sector + i);
  return sum;
}

void BBMgr_TD_HIFFS::Initialize() {
  BadBlockMgr::Initialize();
  dbgprintf("BBMgr_TD_HIFFS::Initialize()\n");
  const u32 bytes = m_page_bytes > kSectorBytes ? m_page_bytes : kSectorBytes;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_Map_Sector_1[s]) m_Map_Sector_1[s] = new (std::nothrow) u8[bytes];
    if (!m_Map_Sector_2[s]) m_Map_Sector_2[s] = new (std::nothrow) u8[bytes];
    if (!m_Map_Sector_1[s] || !m_Map_Sector_2[s]) {
      Raise(EXC_CONFIG, __LINE__, HIFFS_FILE, "Not Enough Available Memory.");
      return;
    }
    std::memset(m_Map_Sector_1[s], 0xFF, bytes);
    std::memset(m_Map_Sector_2[s], 0xFF, bytes);
  }
  // The whole reserved area (allowance + 2 blocks) needs its entries in the sector.
  if (m_blk_bad_max > kMaxAllowance) {
    char line[112];
    std::snprintf(line, sizeof line,
                  "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #%d\n",
                  (int)m_blk_bad_max);
    PostLine(line);
    Raise(EXC_CONFIG, __LINE__, HIFFS_FILE, "Too many bad block allowed");
    return;
  }
  if (NumBlocksProgGet() < m_blk_bad_max + 2 || m_dev_blocks < m_blk_bad_max + 2) {
    Raise(EXC_CONFIG, __LINE__, HIFFS_FILE, "Image blks too few for the BBM map blocks");
    return;
  }
  const u32 b = NumBlocksProgGet() - m_blk_bad_max;
  m_Map_LogBlk_1 = b - 1;
  m_Map_LogBlk_2 = b - 2;
  char line[160];
  std::snprintf(line, sizeof line,
                "The two sectors(#%d, #%d) of sector table are reserved as 'BBM map blocks' and there should be "
                "empty in your data file\n",
                (int)m_Map_LogBlk_1, (int)m_Map_LogBlk_2);
  PostLine(line);
  m_Reserve_StartBlk = m_dev_blocks - m_blk_bad_max - 2;
  m_api_p->BlockEnableSet(1, m_Map_LogBlk_1, true);
  m_api_p->BlockEnableSet(1, m_Map_LogBlk_2, true);
  // Image blocks inside the reserved area would go over its replacements and bad
  // blocks: only the map blocks are programmed there, and the image ends before.
  const u32 P = NumBlocksProgGet();
  u32 reach = P;
  for (u32 blk = m_Reserve_StartBlk; blk < P; ++blk) {
    if (blk == m_Map_LogBlk_1 || blk == m_Map_LogBlk_2) continue;
    if (reach == P) reach = blk;
    m_api_p->BlockEnableSet(1, blk, false);
  }
  m_api_p->BlockEnableUpdate();
  const u64 max = (u64)reach * m_pages_per_block * m_page_bytes;
  UserDataSizeCheck(max > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)max);
}

u32 BBMgr_TD_HIFFS::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

u32 BBMgr_TD_HIFFS::NumBlocksReadGet() { return NumBlocksProgGet(); }

int BBMgr_TD_HIFFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  const u32 rs = m_Reserve_StartBlk;
  BlockNumTranslate_Skip(rs + 1, m_Map_PhyBlk_1, rs);
  BlockNumTranslate_Skip(rs, m_Map_PhyBlk_2, rs);
  dbgprintf("m_Map_PhyBlk_1[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", (unsigned)m_Map_PhyBlk_1[0],
            (unsigned)m_Map_PhyBlk_1[1], (unsigned)m_Map_PhyBlk_1[2], (unsigned)m_Map_PhyBlk_1[3]);
  dbgprintf("m_Map_PhyBlk_2[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", (unsigned)m_Map_PhyBlk_2[0],
            (unsigned)m_Map_PhyBlk_2[1], (unsigned)m_Map_PhyBlk_2[2], (unsigned)m_Map_PhyBlk_2[3]);

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* sec = m_Map_Sector_2[s];
    std::memcpy(sec, kSignature, 4);
    le32_put(sec + 4, 1);
    le32_put(sec + 8, 0);
    std::memset(sec + kEntriesAt, 0xFF, kEntries * 4);
    // Entry of a block, or null outside the reserved area's entries.
    auto entry = [&](u32 block) -> u8* {
      if (block < rs || block - rs >= kEntries || block >= m_dev_blocks) return nullptr;
      return sec + kEntriesAt + 4 * (block - rs);
    };
    for (u32 k = 0; k < m_blk_bad_max + 2 && k < kEntries; ++k) sec[15 + 4 * k] = 0x00;
    if (u8* e = entry(m_Map_PhyBlk_1[s])) e[0] = 0xFC;
    if (u8* e = entry(m_Map_PhyBlk_2[s])) e[0] = 0xFC;

    BadBlkTable* list = m_bb_list[s];
    const u32 n = m_bb_listed[s];
    for (u32 i = 0; i < n; ++i) {
      const u32 b = list[i].dwBlock;
      if (b >= rs) {
        list[i].dwExtra = b;
        if (u8* e = entry(b)) e[0] = 0xF9;
        continue;
      }
      u32 c = i == 0 ? m_dev_blocks - 1 : list[i - 1].dwExtra - 1;
      for (u32 j = n; j-- > 0;)
        if (list[j].dwBlock == c) --c;
      list[i].dwExtra = c;
      if (u8* e = entry(c)) {
        e[0] = (u8)b;
        e[1] = (u8)(b >> 8);
        e[2] = (u8)(b >> 16);
      }
    }
    std::memset(sec + 492, 0x00, 16);
    const u32 sum = SectorChecksum(sec);
    le32_put(sec + 508, sum);
    std::memcpy(m_Map_Sector_1[s], sec, kSectorBytes);
    le32_put(m_Map_Sector_1[s] + 4, 0);
    le32_put(m_Map_Sector_1[s] + 508, sum - 1);
  }
  return 0;
}

void BBMgr_TD_HIFFS::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    translated_block_nums[s] = block_num;
    for (u32 i = 0; i < m_bb_listed[s]; ++i)
      if (m_bb_list[s][i].dwBlock == block_num) {
        translated_block_nums[s] = m_bb_list[s][i].dwExtra;
        break;
      }
    if (block_num == m_Map_LogBlk_1) translated_block_nums[s] = m_Map_PhyBlk_1[s];
    if (block_num == m_Map_LogBlk_2) translated_block_nums[s] = m_Map_PhyBlk_2[s];
  }
}

void BBMgr_TD_HIFFS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (page != 0) return;
  if (block_num == m_Map_LogBlk_1) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_Map_Sector_1[s];
  } else if (block_num == m_Map_LogBlk_2) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_Map_Sector_2[s];
  }
}
