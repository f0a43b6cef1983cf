#include "BBMgr_Skip_Partition_Table.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define SPWT_FILE "BBMgr_Skip_Partition_Table"

BB_SCHEME_UNIT(BBMgr_Skip_Partition_Table, "Skip in Partitions with Table", 0xb7, "..\\BBMgr_Skip_Partition_Table");

namespace {
const char* const kSfTableStart = "SPWT:Table Partition Start Block";
const char* const kSfTableBlocks = "SPWT:Table Partition Block Number";
const char* const kSfDataStart = "SPWT:Data Partition Start Block";
const char* const kSfFreeBlocks = "SPWT:Free Block Numer";

const u32 kSectorData = 512;
const u32 kSectorSpare = 16;
const u32 kMessageBytes = kSectorData + 3;  // a sector and spare bytes 0 to 2
const u32 kFixedMapFirst = 64;              // logical blocks 64 to 110
const u32 kFixedMapEntries = 24;
const u32 kDataMapEntries = 8;
const u32 kBlocksPerTablePage = 16;
// Field offsets in a table page.
const u32 kEvenFixedMapAt = 12;
const u32 kEvenDataMapAt = 1208;
const u32 kEvenOwnPairAt = 1804;
const u32 kEvenExtraCountAt = 2256;
const u32 kEvenExtraMapAt = 2260;
const u32 kEvenGoodAt = 3284;
const u32 kEvenBadAt = 3288;
const u32 kOddDataMapAt = 16;
const u32 kEvenCodedSectors[] = {0, 2, 3, 6};
}  // namespace

BBMgr_Skip_Partition_Table::BBMgr_Skip_Partition_Table(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwBlockMap(),
      m_pbTablePage(),
      m_dwDevPartitionSt(),
      m_dwDevPartitionLen(),
      m_dwDataPartitionStart(0),
      m_dwFreeBlockNum(0),
      m_dwGoodBlocksFromTable(),
      m_dwBadBlocksFromTable(),
      m_dwExtraPairs() {}

BBMgr_Skip_Partition_Table::~BBMgr_Skip_Partition_Table() {
  dbgprintf("BBMgr_Skip_Partition_Table: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s] && m_api_p) m_api_p->MemFree(m_dwBlockMap[s]);
    m_dwBlockMap[s] = nullptr;
  }
  m_pbTablePage.Release(m_api_p);
}

void BBMgr_Skip_Partition_Table::Initialize() {
  // The fields reach byte 3291 of the main area, and every sector has 16 spare bytes.
  if (m_mainarea_sz_bytes < kMinMainBytes || m_spare_sz_bytes < kSectorSpare * (m_mainarea_sz_bytes / kSectorData)) {
    Raise(EXC_CONFIG, __LINE__, SPWT_FILE, "Page layout not supported: 4096 main bytes and 16 spare bytes per sector needed");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] && m_api_p) m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_dev_blocks));
    if (!m_dwBlockMap[s]) {
      Raise(EXC_CONFIG, __LINE__, SPWT_FILE, "Allocation of partition table buffers failed.");
      return;
    }
    // Unmapped until the first power-up maps the socket.
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
  }
  if (!m_pbTablePage.Allocate(m_api_p, m_page_bytes)) {
    Raise(EXC_CONFIG, __LINE__, SPWT_FILE, "Allocation of partition table buffers failed.");
    return;
  }

  m_dwDevPartitionSt[0] = 0;
  m_dwDevPartitionLen[0] = 0;
  m_dwDevPartitionSt[1] = 64;
  m_dwDevPartitionLen[1] = 3776;
  m_dwDataPartitionStart = 112;
  m_dwFreeBlockNum = 208;
  u32 value;
  if (m_api_p) {
    if (m_api_p->SFValueGet(kSfTableStart, &value)) m_dwDevPartitionSt[1] = value;
    if (m_api_p->SFValueGet(kSfTableBlocks, &value)) m_dwDevPartitionLen[1] = value;
    if (m_api_p->SFValueGet(kSfDataStart, &value)) m_dwDataPartitionStart = value;
    if (m_api_p->SFValueGet(kSfFreeBlocks, &value)) m_dwFreeBlockNum = value;
  }
  for (int i = 0; i < 2; ++i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Partition %d nStart Block = 0x%x, Length = 0x%x, Free Block Num = 0x%X, Data Start block = 0x%X\n",
                  i, m_dwDevPartitionSt[i], m_dwDevPartitionLen[i], m_dwFreeBlockNum, m_dwDataPartitionStart);
    PostLine(line);
  }
  const u32 t = m_dwDevPartitionSt[1];
  if (t > m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, SPWT_FILE, "the value of 'SPWT:Table Partition Start Block' is over range!");
    return;
  }
  if (m_dwFreeBlockNum > m_dev_blocks || m_dwFreeBlockNum > kFreeBlocksMax) {
    Raise(EXC_CONFIG, __LINE__, SPWT_FILE, "the value of 'SPWT:Free Block Numer' is over range!");
    return;
  }

  bbcommon::DeselectBlocks(*this, 0, t, false, true);
  BadBlockMgr::Initialize();
}

u32 BBMgr_Skip_Partition_Table::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - m_dwFreeBlockNum;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

u32 BBMgr_Skip_Partition_Table::MapEntry(int s, u64 logical) const {
  if (logical >= m_dev_blocks || !m_dwBlockMap[s]) return kUnmapped;
  return m_dwBlockMap[s][logical];
}

void BBMgr_Skip_Partition_Table::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  u16 active = 0;
  bool active_read = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    translated_block_nums[s] = MapEntry(s, block_num);
    if (translated_block_nums[s] < m_dev_blocks) continue;
    // A socket short of pairs was failed at power-up and may keep such entries.
    if (!active_read) {
      active = ActiveDUTMaskGet();
      active_read = true;
    }
    if (active & (1u << s)) {
      Raise(EXC_BLOCK_RANGE, __LINE__, SPWT_FILE, nullptr);
      return;
    }
  }
}

void BBMgr_Skip_Partition_Table::SkipBadPairs(int s, u32& j, u32& pos) const {
  while (pos < m_bb_listed[s] && m_bb_list[s][pos].dwBlock <= j + 1) {
    const u32 b = m_bb_list[s][pos].dwBlock;
    if (b == j || b == j + 1) j += 2;
    ++pos;
  }
}

void BBMgr_Skip_Partition_Table::SetPair(int s, u32 logical, u32 physical) {
  if (logical < m_dev_blocks) m_dwBlockMap[s][logical] = physical;
  if ((u64)logical + 1 < m_dev_blocks) m_dwBlockMap[s][logical + 1] = physical + 1;
}

void BBMgr_Skip_Partition_Table::MapBlocks() {
  const u32 t = m_dwDevPartitionSt[1];
  const u32 len = m_dwDevPartitionLen[1];
  const u32 range_end = m_dev_blocks - m_dwFreeBlockNum;
  const u64 end_block = (u64)t + len - 1;  // last block of the table partition
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = kUnmapped;

    // Range 0: the blocks below the table partition.
    u32 j = 0, pos = 0, k;
    for (k = 0; k < t; k += 2) {
      SkipBadPairs(s, j, pos);
      SetPair(s, k, j);
      j += 2;
    }
    // Range 1: the table partition up to the free tail.
    j = t;
    pos = 0;
    for (k = t; k < range_end; k += 2) {
      SkipBadPairs(s, j, pos);
      SetPair(s, k, j);
      j += 2;
    }
    const u32 end_entry = (u64)t + len == 0 ? kUnmapped : MapEntry(s, end_block);
    if (len != 0 && end_entry >= m_dev_blocks) {
      dbgprintf("endBlock = %d, m_dev_blocks = %d, map = %d\n", (int)end_block, (int)m_dev_blocks, (int)end_entry);
      dbgprintf("m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] = %d\n", (int)(t + len));
      char line[80];
      std::snprintf(line, sizeof line, "Not enough blocks in partition %d on DUT%d \n", 1, SocketNumChange(s + 1));
      bbcommon::FailSocket(*this, line, s, 0, 1);
    }
    // The free tail: the pair skip goes on to the device end.
    m_dwExtraPairs[s] = 0;
    if (end_entry < m_dev_blocks) {
      pos = 0;
      for (; k < m_dev_blocks; k += 2) {
        SkipBadPairs(s, j, pos);
        SetPair(s, k, j);
        if ((u64)j + 1 >= m_dev_blocks) break;
        ++m_dwExtraPairs[s];
        j += 2;
      }
    }
  }
}

int BBMgr_Skip_Partition_Table::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  MapBlocks();
  const u32 t = m_dwDevPartitionSt[1];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_dwBadBlocksFromTable[s] = 0;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b < t) continue;
      m_dwBadBlocksFromTable[s] += 2;
      // An even block followed by its odd partner: one pair.
      if (!(b & 1) && i + 1 < m_bb_listed[s] && m_bb_list[s][i + 1].dwBlock == b + 1) ++i;
    }
    m_dwGoodBlocksFromTable[s] = m_dev_blocks - t - m_dwBadBlocksFromTable[s];
  }
  return 0;
}

void BBMgr_Skip_Partition_Table::UpdateInfo(u8* field, u32 value) {
  field[0] = (u8)value;
  field[1] = (u8)(value >> 8);
  field[2] = 0;
  field[3] = 0;
}

u32 BBMgr_Skip_Partition_Table::TablePageNum(u32 block, u32 page) const {
  const u32 q = (block - m_dwDevPartitionSt[1]) / 2;
  return q * (m_pages_per_block / 2) + page / 2;
}

void BBMgr_Skip_Partition_Table::SectorCode(u8* page, u32 sector) const {
  u8 message[kMessageBytes];
  u8* spare = page + m_mainarea_sz_bytes + kSectorSpare * sector;
  std::memcpy(message, page + kSectorData * sector, kSectorData);
  std::memcpy(message + kSectorData, spare, 3);
  Ecc_13B_BCH(message, spare + 3, (int)kMessageBytes);
}

void BBMgr_Skip_Partition_Table::PatchPage(int s, u8* page, u32 block, u32 page_num) const {
  const u32 p = TablePageNum(block, page_num);
  const u64 data_first = (u64)m_dwDataPartitionStart + (u64)kBlocksPerTablePage * p;
  const u32 sectors = m_mainarea_sz_bytes / kSectorData;
  if (page_num & 1) {
    for (u32 m = 0; m < kDataMapEntries; ++m) UpdateInfo(page + kOddDataMapAt + 4 * m, MapEntry(s, data_first + 2 * m));
    SectorCode(page, 0);
    return;
  }
  for (u32 m = 0; m < kFixedMapEntries; ++m)
    UpdateInfo(page + kEvenFixedMapAt + 4 * m, MapEntry(s, kFixedMapFirst + 2 * m));
  for (u32 m = 0; m < kDataMapEntries; ++m) UpdateInfo(page + kEvenDataMapAt + 4 * m, MapEntry(s, data_first + 2 * m));
  UpdateInfo(page + kEvenOwnPairAt, MapEntry(s, block & ~1u));
  UpdateInfo(page + kEvenGoodAt, m_dwGoodBlocksFromTable[s]);
  UpdateInfo(page + kEvenBadAt, m_dwBadBlocksFromTable[s]);
  const bool last = block >= m_dwDevPartitionSt[1] + 6 && p == kLastTablePage;
  if (last) {
    const u32 extra = m_dwExtraPairs[s];
    UpdateInfo(page + kEvenExtraCountAt, extra);
    for (u32 m = 0; m < extra; ++m)
      UpdateInfo(page + kEvenExtraMapAt + 4 * m, MapEntry(s, (u64)m_dev_blocks - m_dwFreeBlockNum + 2 * m));
    for (u32 i = 0; i < sectors; ++i) SectorCode(page, i);
    return;
  }
  for (u32 i : kEvenCodedSectors)
    if (i < sectors) SectorCode(page, i);
}

void BBMgr_Skip_Partition_Table::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                             u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  const u32 t = m_dwDevPartitionSt[1];
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num < t || block_num - t >= kTableBlocks) return;
  if (block_num - t >= 6 && TablePageNum(block_num, page) >= kTablePages) return;
  m_pbTablePage.Serve(page_p[0], m_page_sz_bytes, mode, page_p,
                      [&](int s, u8* p) { PatchPage(s, p, block_num, page); });
}

void BBMgr_Skip_Partition_Table::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}
