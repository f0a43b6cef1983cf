#include "BBMgr_PantechH9_Skip.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PANTECH_FILE "BBMgr_PantechH9_Skip"

BB_SCHEME_UNIT(BBMgr_PantechH9_Skip, "Pantech Bad Block Management", 0x76, "..\\BBMgr_PantechH9_Skip");

namespace {
const char kSysName[] = "OKNFS_SYS_FAT_100S";  // written with its terminating 0
const char kRecordName[8] = {'O', 'K', 'N', 'F', 'S', '1', 'S', '0'};
const u32 kRecordAt = 0x0A00;
const u32 kRecordBytes = 2048;
const u32 kRecordEntries = (0x7F8 - 12) / 4;

struct Fixed {
  u32 at, value;
};
const Fixed kFixed[] = {{0x0200, 3},      {0x0204, 13},     {0x0208, 11},     {0x0210, 0x10001}, {0x0214, 16},
                        {0x0218, 0x17F0}, {0x02B4, 0x10001}, {0x02B8, 0x1800}, {0x02BC, 0x2800},  {0x0358, 0x10001},
                        {0x035C, 0x4000}, {0x0360, 0x4000}};
}  // namespace

BBMgr_PantechH9_Skip::BBMgr_PantechH9_Skip(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwPartLimit(),
      m_dwBootSize(0),
      m_dwData1Size(0),
      m_dwData2Size(0),
      m_pdwBlockMap(),
      m_pSysParam(),
      m_pSysImage(),
      m_pCurSysParam(nullptr) {}

BBMgr_PantechH9_Skip::~BBMgr_PantechH9_Skip() {
  dbgprintf("BBMgr_PantechH9_Skip: dtor\n");
  if (!m_api_p) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pSysParam[s]) m_api_p->MemFree(m_pSysParam[s]);
    if (m_pSysImage[s]) m_api_p->MemFree(m_pSysImage[s]);
    if (m_pdwBlockMap[s]) m_api_p->MemFree(m_pdwBlockMap[s]);
  }
}

u32 BBMgr_PantechH9_Skip::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

u32 BBMgr_PantechH9_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

void BBMgr_PantechH9_Skip::Initialize() {
  u32 v = 0;
  if (m_api_p->SFValueGet("Pantech_Skip: Boot and DMSS Size (in blocks)", &v)) m_dwBootSize = v;
  if (m_api_p->SFValueGet("Pantech_Skip: Data 1 Size (in blocks)", &v)) m_dwData1Size = v;
  if (m_api_p->SFValueGet("Pantech_Skip: Data 2 Size (in blocks)", &v)) m_dwData2Size = v;
  if (m_dwBootSize > 384) {
    Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Too many bytes in Boot and DMSS Code");
    return;
  }
  if (m_dwData1Size > 640) {
    Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Data 1 Size too large");
    return;
  }
  if (m_dwData2Size > 1023) {
    Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Data 2 Size too large");
    return;
  }
  // The system block is made of 2112-byte pages and the partitions reach block 1023.
  if (m_page_sz_bytes != kImagePageBytes || m_pages_per_block < 8 || m_dev_blocks < 1024) {
    Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Device geometry not supported by the OKNFS layout.");
    return;
  }
  m_dwPartLimit[0] = 384;
  m_dwPartLimit[1] = 1024;
  m_dwPartLimit[2] = 2047;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pdwBlockMap[s]) m_pdwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_dev_blocks));
    if (!m_pdwBlockMap[s]) {
      Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Not Enough Available Memory.");
      return;
    }
  }
  // Tails beyond each partition's size; none past the device.
  auto deselect = [&](u32 from, u32 end) {
    for (u32 b = from; b < end && b < m_dev_blocks; ++b) m_api_p->BlockEnableSet(1, b, false);
  };
  deselect(m_dwBootSize, 384);
  deselect(384 + m_dwData1Size, 1024);
  deselect(1024 + m_dwData2Size, 2047);
  m_api_p->BlockEnableSet(1, 0, true);
  m_api_p->BlockEnableUpdate();
  BadBlockMgr::Initialize();
  dbgprintf("Initialize Function Out\n");
}

int BBMgr_PantechH9_Skip::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (!result) BMPBufferGenerate();
  return result;
}

void BBMgr_PantechH9_Skip::BMPBufferGenerate() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    init_system_block(s);
    fill_h9_system_parameters(s);
    MapBlocks(s);
    gen_nand_system_block_image(s);
  }
}

void BBMgr_PantechH9_Skip::init_system_block(int s) {
  if (!m_pSysParam[s] && !m_pSysImage[s]) {
    m_pSysParam[s] = static_cast<u8*>(m_api_p->MemAlloc(kParamBytes));
    m_pSysImage[s] = static_cast<u8*>(m_api_p->MemAlloc(kImageBytes));
  }
  if (!m_pSysParam[s] || !m_pSysImage[s]) {
    Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Not Enough Available Memory.");
    return;
  }
  std::memset(m_pSysParam[s], 0xFF, kParamBytes);
  std::memset(m_pSysImage[s], 0xFF, kImageBytes);
}

void BBMgr_PantechH9_Skip::fill_h9_system_parameters(int s) {
  u8* p = m_pCurSysParam = m_pSysParam[s];
  std::memcpy(p, kSysName, sizeof kSysName);
  std::memcpy(p + 0x3E00, kSysName, sizeof kSysName);
  for (const Fixed& f : kFixed) le32_put(p + f.at, f.value);
  for (u32 part = 0; part < 3; ++part) {
    u8* r = p + kRecordAt + kRecordBytes * part;
    std::memcpy(r, kRecordName, 8);
    le32_put(r + 8, 0);
    std::memcpy(r + 0x7F8, kRecordName, 8);
  }
}

void BBMgr_PantechH9_Skip::add_bad_block(u32 partition, u32 block) {
  dbgprintf("add_bad_block drive = %d, bad_block = %d\n", (int)partition, (int)block);
  u8* r = m_pCurSysParam + kRecordAt + kRecordBytes * partition;
  const u32 n = le32_get(r + 8);
  if (n >= kRecordEntries) return;  // the record is full
  le32_put(r + 12 + 4 * n, block * 16);
  le32_put(r + 8, n + 1);
}

void BBMgr_PantechH9_Skip::MapBlocks(int s) {
  dbgprintf("MapBlocks Function In Socket Count = %d\n", s);
  u32* map = m_pdwBlockMap[s];
  const u32 N = m_dev_blocks;
  for (u32 b = 0; b < N; ++b) map[b] = kNoBlock;
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 b = m_bb_list[s][i].dwBlock;
    if (b < m_dwPartLimit[2]) add_bad_block(getLogicalPartion(b), b);
  }
  auto fill = [&](u32 first, u32 count, u32 from) {
    u32 p = from;
    for (u32 l = first; l < first + count && l < N; ++l) {
      while (p < N && bbcommon::IsListed(*this, s, p)) ++p;
      map[l] = p < N ? p : kNoBlock;
      ++p;
    }
    return p;
  };
  if (fill(0, m_dwBootSize, 0) > m_dwPartLimit[0]) {
    Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Device Block in block map exceeds device FS start.");
    return;
  }
  if (fill(384, m_dwData1Size, 384) > m_dwPartLimit[1]) {
    Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "Device Block in block map exceeds device FS start.");
    return;
  }
  const u32 P = NumBlocksProgGet();
  if (P > 1024) fill(1024, P - 1024, 1024);
  // Block 0 always carries the system block (the base check keeps it good).
  map[0] = 0;
}

void BBMgr_PantechH9_Skip::gen_nand_system_block_image(int s) {
  const u8* param = m_pSysParam[s];
  u8 block[520];
  for (u32 i = 0; i < 8; ++i) {
    for (u32 u = 0; u < 4; ++u) {
      std::memcpy(block, param + 2048 * i + 512 * u, 512);
      std::memset(block + 512, 0xFF, 8);
      if (u == 0 && i < 2) std::memcpy(block + 512, param + 2048 * i + 2000, 4);
      shm_gen_ecc520(block, m_pSysImage[s] + kImagePageBytes * i + 528 * u);
    }
  }
}

void BBMgr_PantechH9_Skip::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 b = block_num < m_dev_blocks && m_pdwBlockMap[s] ? m_pdwBlockMap[s][block_num] : kNoBlock;
    if (b == kNoBlock) {
      Raise(EXC_CONFIG, __LINE__, PANTECH_FILE, "A bad block (unused) padding sector is being translated.");
      return;
    }
    translated_block_nums[s] = b;
  }
}

void BBMgr_PantechH9_Skip::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                       ImagePageInfo& req) {
  dbgprintf("PageDataGet Function Out BlockNum = %d, PageNum = %d\n", (int)block_num, (int)page);
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num != 0 || page >= 8) return;
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    page_p[s] = m_pSysImage[s] + kImagePageBytes * page;
    dbgprintf("\n\n\n SKT num = %d\n\n", s);
    for (u32 i = 0; i < kImagePageBytes; i += 16) {
      dbgprintf("%08X :", (unsigned)i);
      for (u32 j = 0; j < 16; ++j) dbgprintf("%02X ", page_p[s][i + j]);
      dbgprintf("\n");
    }
  }
}
