#include "BBMgr_Skip_iMX51_2Kpage.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SgTable.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_iMX51_2Kpage"

BB_SCHEME_UNIT(BBMgr_Skip_iMX51_2Kpage, "Skip_iMX51_2Kpage", 0xc5, "..\\BBMgr_Skip_iMX51_2Kpage");

namespace {
const u8 table1[8] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0xFF};
const u8 table0[8] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0xFF};
const u32 kMapBytes = 512;
const u32 kCovered = 520;
const u32 kAll = 0xFFFFFFFFu;
const u32 kPageBytes = 2112;
const u32 kMaxBlocks = 4 * kMapBytes;
}  // namespace

BBMgr_Skip_iMX51_2Kpage::BBMgr_Skip_iMX51_2Kpage(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_page_size * m_dev_word_size),
      m_dwSpareBytes(m_spare_sz_words * m_dev_word_size),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_dwBlockBytes(m_dwPageBytes * m_pages_per_block),
      m_dwBlockMap(),
      m_dwSktBlock(),
      m_pBBTPages(nullptr),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartNum(0),
      m_szPartNumName(nullptr),
      m_szPartLengthName(),
      m_szPartStartName(),
      m_szPartEndName() {
  u32 v;
  if (m_api_p && m_api_p->SFValueGet("Bad Block Marker Offset", &v)) m_bb_mark_offset = v;
}

BBMgr_Skip_iMX51_2Kpage::~BBMgr_Skip_iMX51_2Kpage() {
  dbgprintf("BBMgr_Skip_iMX51_2Kpage: dtor\n");
  if (m_api_p && m_pBBTPages) m_api_p->MemFree(m_pBBTPages);
  m_pBBTPages = nullptr;
  smp::FreeMaps(*this, m_dwBlockMap);
}

void BBMgr_Skip_iMX51_2Kpage::Initialize() {
  BadBlockMgr::Initialize();
  m_szPartNumName = smp::kNumberName;
  for (u32 j = 0; j < kMaxPartitions; ++j) {
    m_szPartStartName[j] = smp::SettingName(smp::NAME_START, j);
    m_szPartEndName[j] = smp::SettingName(smp::NAME_END, j);
    m_szPartLengthName[j] = smp::SettingName(smp::NAME_LENGTH, j);
  }
  const u32 n = m_dev_blocks;
  const u32 b = m_pages_per_block * m_dwMainBytes;
  SFValueGetPrivate(m_szPartNumName, &m_dwPartNum, __LINE__, FILE_NAME);
  if (m_dwPartNum > kMaxPartitions) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "SMP Partition Number exceeds 16.");
    return;
  }
  for (u32 j = 0; j < m_dwPartNum; ++j) {
    u32 start = 0, end = 0, length = 0;
    SFValueGetPrivate(m_szPartStartName[j], &start, __LINE__, FILE_NAME);
    SFValueGetPrivate(m_szPartEndName[j], &end, __LINE__, FILE_NAME);
    SFValueGetPrivate(m_szPartLengthName[j], &length, __LINE__, FILE_NAME);
    m_dwPartStart[j] = b ? start / b : 0;
    m_dwPartEnd[j] = b ? (u32)(end + 1) / b - 1 : kAll;  // an End of all ones wraps to all ones
    m_dwPartLength[j] = b ? length / b + (length % b ? 1 : 0) : 0;
    m_dwPartSize[j] = m_dwPartEnd[j] - m_dwPartStart[j] + 1;
    if (m_dwPartEnd[j] > n && m_dwPartEnd[j] != kAll) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Partition End Address exceeds device size.");
      return;
    }
  }
  if (m_dwMainBytes != 2048) {
    dbgprintf("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size.\n");
    Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
    return;
  }
  // Each socket's two pages sit at fixed 2112-byte steps; the map holds 2048 blocks.
  if (m_dwPageBytes != kPageBytes || n > kMaxBlocks || n < 2) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Page layout not supported: 2048 + 64 byte pages, 2048 blocks at most");
    return;
  }
  // Blocks N - max .. N - 3 have no place on the devices: no partition's data may lie there.
  const u32 spare_first = n > m_blk_bad_max ? n - m_blk_bad_max : 0;
  for (u32 j = 0; j < m_dwPartNum; ++j) {
    const u64 data_end = (u64)m_dwPartStart[j] + m_dwPartLength[j];
    if (m_dwPartLength[j] > 0 && data_end > spare_first && m_dwPartStart[j] + 2 < n) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Partition data reaches the blocks reserved for bad blocks.");
      return;
    }
  }
  smp::AllocMaps(*this, m_dwBlockMap, FILE_NAME);

  // Blocks at or past the device are never addressed.
  u64 c = 0;
  for (u32 j = 0; j < m_dwPartNum; ++j) {
    const u64 data_end = (u64)m_dwPartStart[j] + m_dwPartLength[j];
    for (u64 k = m_dwPartStart[j]; k < data_end && k < n; ++k) m_api_p->BlockEnableSet(1, (u32)k, true);
    if (m_dwPartEnd[j] != kAll) {
      for (u64 k = data_end; k <= m_dwPartEnd[j] && k < n; ++k) m_api_p->BlockEnableSet(1, (u32)k, false);
      c = data_end > (u64)m_dwPartEnd[j] + 1 ? data_end : (u64)m_dwPartEnd[j] + 1;
    } else {
      c = data_end;
    }
  }
  for (u64 k = c; k + 2 < n; ++k) m_api_p->BlockEnableSet(1, (u32)k, false);
  for (u32 k = spare_first; k + 2 < n; ++k) m_api_p->BlockEnableSet(1, k, false);
  m_api_p->BlockEnableSet(1, n - 2, true);
  m_api_p->BlockEnableSet(1, n - 1, true);
  m_api_p->BlockEnableUpdate();

  if (!m_pBBTPages) m_pBBTPages = static_cast<u8*>(m_api_p->MemAlloc(MAX_SOCKET_NUM * kSocketBytes));
  if (!m_pBBTPages) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
    return;
  }
  std::memset(m_pBBTPages, 0xFF, MAX_SOCKET_NUM * kSocketBytes);
  u8 block[kCovered], code0[8], code1[8];
  std::memset(block, 0xFF, kMapBytes);
  std::memcpy(block + kMapBytes, table0, 8);
  ECC_Skip_iMX51_8BYTE(block, code0);
  std::memcpy(block + kMapBytes, table1, 8);
  ECC_Skip_iMX51_8BYTE(block, code1);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memcpy(MirrorPage(s) + kMapBytes, table0, 8);
    std::memcpy(MirrorPage(s) + kCovered, code0, 8);
    std::memcpy(MainPage(s) + kMapBytes, table1, 8);
    std::memcpy(MainPage(s) + kCovered, code1, 8);
  }
}

void BBMgr_Skip_iMX51_2Kpage::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_Skip_iMX51_2Kpage::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                          ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (page != 0 || !m_pBBTPages || (block_num != m_dev_blocks - 1 && block_num != m_dev_blocks - 2)) return;
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = block_num == m_dev_blocks - 1 ? MainPage(s) : MirrorPage(s);
}

int BBMgr_Skip_iMX51_2Kpage::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  const u32 n = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) std::memset(m_dwBlockMap[s], 0xFF, 4 * n);
  const u32 data = n > m_blk_bad_max ? n - m_blk_bad_max : 0;
  for (u32 j = 0; j < data; ++j) {
    BBMgr_Skip::BlockNumTranslate(j, m_dwSktBlock);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwBlockMap[s][j] = m_dwSktBlock[s];
  }
  // Only the partitions' data is programmed below the tables.
  u64 programmed = 0;
  for (u32 j = 0; j < m_dwPartNum; ++j) {
    const u64 e = (u64)m_dwPartStart[j] + m_dwPartLength[j];
    if (e > programmed) programmed = e;
  }
  sgtable::MapTop(*this, m_dwBlockMap, programmed < data ? (u32)programmed : data);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* pages[2] = {MirrorPage(s), MainPage(s)};
    for (u8* p : pages) std::memset(p, 0xFF, kMapBytes);
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      u32 byte;
      u8 mask;
      if (m_bb_list[s][i].dwBlock >= n) continue;
      ParseBlockNum(m_bb_list[s][i].dwBlock, byte, mask);
      for (u8* p : pages) p[byte] &= mask;
    }
    for (u8* p : pages) ECC_Skip_iMX51_8BYTE(p, p + kCovered);
  }
  return 0;
}
