#include "BBMgr_ADI_HiFFS.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define ADI_FILE "BBMgr_HiFFS_ADI"

BB_SCHEME_UNIT(BBMgr_ADI_HiFFS, "ADI With HiFFS System", 0xa3, "..\\BBMgr_HiFFS_ADI");

namespace {
const u8 kSignature[4] = {0x0E, 0xC7, 0xB3, 0x5D};
const u32 kSectorBytes = 512;

template <class T>
bool Fill(T*& p, u32 count, u8 byte) {
  if (!p) p = new (std::nothrow) T[count ? count : 1];
  if (!p) return false;
  std::memset(p, byte, sizeof(T) * (count ? count : 1));
  return true;
}
}  // namespace

BBMgr_ADI_HiFFS::BBMgr_ADI_HiFFS(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwReserveStart(0),
      m_dwReserveBlocks(0),
      m_dwMapLogStart(0),
      m_dwPageBytes(0),
      m_dwMapEntries(0),
      m_pdwReserveMap(),
      m_pBlankPage(nullptr),
      m_pMapPage(),
      m_pdwBootMap(),
      m_pdwMapBlocks(),
      m_dwBootBlocks(0),
      m_dwBootCodeSize(0),
      m_dwHiFFSVersion(0) {
  dbgprintf("BBMgr_ADI_HiFFS::ctor\n");
}

BBMgr_ADI_HiFFS::~BBMgr_ADI_HiFFS() {
  dbgprintf("BBMgr_ADI_HiFFS: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pdwReserveMap[s];
    delete[] m_pMapPage[s];
    delete[] m_pdwBootMap[s];
    delete[] m_pdwMapBlocks[s];
    m_pdwReserveMap[s] = nullptr;
    m_pMapPage[s] = nullptr;
    m_pdwBootMap[s] = nullptr;
    m_pdwMapBlocks[s] = nullptr;
  }
  delete[] m_pBlankPage;
  m_pBlankPage = nullptr;
}

void BBMgr_ADI_HiFFS::Initialize() {
  dbgprintf("BBMgr_ADI_HiFFS::Initialize\n");
  BadBlockMgr::Initialize();
  u32 v = 0;
  SFValueGetPrivate("HiFFS Version", &v, __LINE__, ADI_FILE);
  m_dwHiFFSVersion = v ? v : 2;
  v = 0;
  SFValueGetPrivate("BootCode SizeBlock", &v, __LINE__, ADI_FILE);
  m_dwBootCodeSize = v;
  m_dwBootBlocks = 8;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_bb_listed[s] = 0;
  const u32 N = m_dev_blocks;
  if (m_dwBootCodeSize > m_dwBootBlocks) {
    Raise(EXC_CONFIG, __LINE__, ADI_FILE, "BootCode SizeBlock exceeds the boot area.");
    return;
  }
  // The map sector and its spare codes need a main area of 512 bytes and 15 spare bytes.
  if (m_mainarea_sz_bytes < kSectorBytes || m_spare_sz_bytes < 15) {
    Raise(EXC_CONFIG, __LINE__, ADI_FILE, "Page too small for the HiFFS map sector.");
    return;
  }
  if ((u64)m_blk_bad_max + m_dwHiFFSVersion + m_dwBootBlocks > N) {
    Raise(EXC_CONFIG, __LINE__, ADI_FILE, "Reserved area exceeds device size.");
    return;
  }

  m_dwPageBytes = m_dev_word_size * (m_page_size + m_spare_sz_words);
  m_dwMapEntries = m_blk_bad_max + m_dwHiFFSVersion;
  bool ok = Fill(m_pBlankPage, m_dwPageBytes, 0xFF);
  for (int s = 0; s < MAX_SOCKET_NUM && ok; ++s) {
    // A repeated Initialize may change the version: the per-version arrays are sized anew.
    delete[] m_pdwReserveMap[s];
    delete[] m_pdwMapBlocks[s];
    m_pdwReserveMap[s] = nullptr;
    m_pdwMapBlocks[s] = nullptr;
    ok = Fill(m_pdwReserveMap[s], m_dwMapEntries, 0xFF) && Fill(m_pdwBootMap[s], m_dwBootBlocks, 0xFF) &&
         Fill(m_pMapPage[s], m_dwPageBytes, 0xFF) && Fill(m_pdwMapBlocks[s], m_dwHiFFSVersion, 0xFF);
  }
  if (!ok) {
    Raise(EXC_CONFIG, __LINE__, ADI_FILE, "Not Enough Available Memory.");
    return;
  }

  m_dwReserveBlocks = m_blk_bad_max + m_dwHiFFSVersion;
  m_dwReserveStart = N - m_dwReserveBlocks;
  if (m_img_blocks > N) {
    Raise(EXC_CONFIG, __LINE__, ADI_FILE, "Image blks exceed device blks");
    return;
  }
  if (m_img_blocks < m_dwReserveBlocks + m_dwBootBlocks) {
    Raise(EXC_CONFIG, __LINE__, ADI_FILE, "Image blks too few for the reserved area.");
    return;
  }
  m_dwMapLogStart = m_img_blocks - m_dwReserveBlocks;

  for (u32 b = m_dwBootCodeSize; b < m_dwBootBlocks; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
  // The map table is carried by the logical blocks that follow the image data.
  for (u32 b = m_dwMapLogStart; b < m_dwMapLogStart + m_dwHiFFSVersion; ++b) {
    m_api_p->BlockEnableSet(1, b, true);
    m_api_p->BlockEnableSet(0, b, true);
    dbgprintf("%d block of Map Blocks sets enabled for program\n", (int)b);
  }
  m_api_p->BlockEnableUpdate();
}

u32 BBMgr_ADI_HiFFS::NumBlocksProgGet() { return m_dwMapLogStart + m_dwHiFFSVersion; }

u32 BBMgr_ADI_HiFFS::NumBlocksReadGet() { return m_dwMapLogStart + m_dwHiFFSVersion; }

u32 BBMgr_ADI_HiFFS::NumWordsProgPerPageGet(u32 block, u32) {
  return (m_prog_spare || block >= m_dwMapLogStart) ? m_page_size + m_spare_sz_words : m_page_size;
}

int BBMgr_ADI_HiFFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  const u32 spare_blocks = m_dwBootBlocks - m_dwBootCodeSize;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 count = 0;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b > 0 && b < m_dwBootBlocks) ++count;
    }
    if (count > spare_blocks) {
      char line[128];
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks in boot partition on the device need:%d blocks of padding on DUT%d \n",
                    (int)spare_blocks, SocketNumChange(s + 1));
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
    }
  }
  if (result) return result;

  dbgprintf("BBMgr_ADI_HiFFS::BootLoaderBlockMapGenerate()\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 p = 0;
    for (u32 i = 0; i < m_dwBootBlocks; ++i) {
      while (p < m_dev_blocks && bbcommon::IsListed(*this, s, p)) ++p;
      m_pdwBootMap[s][i] = p++;
    }
  }
  return BMPBufferGenerate() ? 1 : 0;
}

bool BBMgr_ADI_HiFFS::BMPBufferGenerate() {
  dbgprintf("BBMgr_ADI_HiFFS::BMPBufferGenerate()\n");
  const u32 N = m_dev_blocks;
  const u32 rs = m_dwReserveStart;
  const u32 top_floor = N - m_blk_bad_max;
  bool refused = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_pdwReserveMap[s];
    for (u32 k = 0; k < m_dwMapEntries; ++k) map[k] = kFreeEntry;

    u32 b = rs, found = 0, highest_map = rs;
    for (; b < N && found < m_dwHiFFSVersion; ++b) {
      if (bbcommon::IsListed(*this, s, b)) {
        map[b - rs] = kBadEntry;
        continue;
      }
      map[b - rs] = kMapEntry;
      m_pdwMapBlocks[s][found++] = b;
      highest_map = b;
    }

    BadBlkTable* list = m_bb_list[s];
    const u32 n_listed = m_bb_listed[s];
    u32 boot = 0, f = 0;
    s64 t = (s64)m_dwMapEntries - 1;
    bool short_of_blocks = found < m_dwHiFFSVersion;
    auto write = [&](u32 value) {
      if (t >= 0) map[t] = value;
      --t;
    };
    for (u32 l = 0; l < n_listed; ++l) {
      const u32 blk = list[l].dwBlock;
      if (blk > top_floor) break;
      if (blk < m_dwBootBlocks) {
        ++boot;
        continue;
      }
      s64 c = (s64)N - 1 - (l - boot) - f;
      for (u32 j = n_listed; j-- > 0;)
        if ((s64)list[j].dwBlock == c) {
          write(kBadEntry);
          ++f;
          --c;
        }
      // A replacement must stay above the map-table blocks.
      if (c <= (s64)highest_map) {
        short_of_blocks = true;
        list[l].dwExtra = blk;
        break;
      }
      list[l].dwExtra = (u32)c;
      if (blk < top_floor) write(blk);
    }
    if (short_of_blocks) {
      char line[96];
      std::snprintf(line, sizeof line, "Reserved area too small for the bad blocks on DUT%d \n",
                    SocketNumChange(s + 1));
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) refused = true;
    }
  }
  return refused;
}

void BBMgr_ADI_HiFFS::BuildMapPage(int s, u32 copy, u32 page) {
  u8* buf = m_pMapPage[s];
  const u32 P = PagesPerCopy();
  std::memset(buf, 0xFF, m_dwPageBytes);
  std::memcpy(buf, kSignature, 4);
  le32_put(buf + 4, page + copy * P);
  le32_put(buf + 8, page);
  for (u32 k = 0; k < kSectorEntries; ++k) {
    const u32 e = kSectorEntries * page + k;
    u8* at = buf + 12 + 4 * k;
    if (e < m_dwMapEntries)
      le32_put(at, m_pdwReserveMap[s][e]);
    else
      std::memset(at, 0xFF, 4);
  }
  std::memset(buf + 492, 0x00, 16);
  u32 sum = 0;
  for (u32 i = 0; i < 508; i += 4) sum += le32_get(buf + i);
  le32_put(buf + 508, sum);

  u8* spare = buf + m_page_size * m_dev_word_size;
  MakeECC(buf, spare + 8);
  u8 code[3];
  ECC_SpareGen(spare + 2, code);
  spare[11] = code[0];
  spare[12] = code[1];
  spare[13] = 0xFF;
  spare[14] = code[2];
  if (m_dev_word_size == 2 && !m_api_p->IsOptionSet(8)) SwapEndianBuff(buf, m_dwPageBytes, 2);
}

void BBMgr_ADI_HiFFS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  if (block_num < m_dwMapLogStart) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  const u32 copy = block_num - m_dwMapLogStart;
  if (copy >= m_dwHiFFSVersion) {
    Raise(EXC_ASSERT, __LINE__, ADI_FILE, "assert failed: bmp_copy < MAP_TABLE_NUM_BLOCKS && bmp_copy >= 0");
    return;
  }
  if (page < PagesPerCopy()) {
    dbgprintf("map blk = %d, dwSequence = %d\n", (int)block_num, (int)(page + copy * PagesPerCopy()));
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      BuildMapPage(s, copy, page);
      page_p[s] = m_pMapPage[s];
    }
    return;
  }
  mode = DATA_MODE_SINGLE;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pBlankPage;
}

void BBMgr_ADI_HiFFS::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (block_num < m_dwBootBlocks) {
      translated_block_nums[s] = m_pdwBootMap[s][block_num];
      continue;
    }
    if (block_num >= m_dwMapLogStart && block_num - m_dwMapLogStart < m_dwHiFFSVersion) {
      translated_block_nums[s] = m_pdwMapBlocks[s][block_num - m_dwMapLogStart];
      dbgprintf("map blk = %d, translated_block_nums = %d\n", (int)block_num, (int)translated_block_nums[s]);
      continue;
    }
    translated_block_nums[s] = block_num;
    for (u32 i = 0; i < m_bb_listed[s]; ++i)
      if (m_bb_list[s][i].dwBlock == block_num) {
        translated_block_nums[s] = m_bb_list[s][i].dwExtra;
        dbgprintf("skt : %d bad blk = %d, translated_block_nums = %d\n", s, (int)block_num,
                  (int)translated_block_nums[s]);
        break;
      }
  }
}
