#include "BBMgr_MPF_Uboot.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define UBOOT_FILE "BBMgr_MPF_Uboot"

BB_SCHEME_UNIT(BBMgr_MPF_Uboot, "Multiple Partition Uboot", 0xb8, "..\\BBMgr_MPF_Uboot");

namespace {
const u8 kClearMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
// Mark positions in page bytes: sector 0's first and sixth spare bytes, the
// device spare area's first byte.
const u32 kMarkBytes[3] = {512, 517, 2048};
const char* const kNoMemory = "Not Enough Available memory.";
}  // namespace

BBMgr_MPF_Uboot::BBMgr_MPF_Uboot(BB_SCHEME_CTOR_ARGS)
    : BBMgr_GenericMPF(BB_SCHEME_CTOR_PASS),
      m_pBlankPage(nullptr),
      m_pTablePage(nullptr),
      m_pMarkData(nullptr),
      m_pMarkMask(nullptr),
      m_BadBlockInfo_p(nullptr) {
  const u32 P = (m_page_size + m_spare_sz_words) * m_bus_width / 8;
  m_pBlankPage = new (std::nothrow) u8[P];
  if (m_pBlankPage) std::memset(m_pBlankPage, 0xFF, P);
  m_pTablePage = new (std::nothrow) u8*[MAX_SOCKET_NUM];
  if (m_pTablePage)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_pTablePage[s] = new (std::nothrow) u8[P];
  // One entry per page word, as the engine compares them.
  const u32 words = m_page_sz_words;
  m_pMarkData = new (std::nothrow) u16[words];
  m_pMarkMask = new (std::nothrow) u16[words];
  if (!m_pMarkData || !m_pMarkMask) {
    Raise(EXC_CONFIG, __LINE__, UBOOT_FILE, kNoMemory);
    return;
  }
  if (m_dev_word_size == 1) {
    // Words are bytes: the whole byte compared at the three positions.
    for (u32 i = 0; i < words; ++i) m_pMarkData[i] = m_pMarkMask[i] = 0x00FF;
    for (u32 b : kMarkBytes)
      if (b < words) m_pMarkMask[b] = 0;
  } else {
    // 16-bit bus: the three byte positions are those of a byte-wide page; the
    // mark of a 16-bit device is its first spare word, compared whole.
    for (u32 i = 0; i < words; ++i) {
      m_pMarkData[i] = 0xFFFF;
      m_pMarkMask[i] = 0xFFFF;
    }
    if (m_page_size < words) m_pMarkMask[m_page_size] = 0;
  }
  m_BadBlockInfo_p = new (std::nothrow) u8[m_dev_blocks];
  if (!m_BadBlockInfo_p) {
    Raise(EXC_CONFIG, __LINE__, UBOOT_FILE, kNoMemory);
    return;
  }
  std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
}

BBMgr_MPF_Uboot::~BBMgr_MPF_Uboot() {
  dbgprintf("BBMgr_MPF_Uboot: dtor\n");
  delete[] m_pBlankPage;
  if (m_pTablePage)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) delete[] m_pTablePage[s];
  delete[] m_pTablePage;
  delete[] m_pMarkData;
  delete[] m_pMarkMask;
  delete[] m_BadBlockInfo_p;
}

void BBMgr_MPF_Uboot::Initialize() {
  BBMgr_GenericMPF::Initialize();
  if (MainBytes() < m_dev_blocks / 4) {
    Raise(EXC_CONFIG, __LINE__, UBOOT_FILE, "Bad block manager does not support creating tables larger than 1 page.");
    return;
  }
  // Every 512 main bytes need their 16 spare bytes for the code.
  if (Sectors() == 0 || m_spare_sz_words * m_bus_width / 8 < 16 * Sectors() || !m_pBlankPage || !m_pTablePage) {
    Raise(EXC_CONFIG, __LINE__, UBOOT_FILE, "Page Size is not supported");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_pTablePage[s]) {
      Raise(EXC_CONFIG, __LINE__, UBOOT_FILE, kNoMemory);
      return;
    }
  // The last two blocks hold the tables: no partition may reach them.
  for (u32 j = 0; j < qmp::kSlots; ++j) {
    if (IsPartitionUsed(j) && m_dwPartEnd[j] + 2 >= m_dev_blocks) {
      Raise(EXC_CONFIG, __LINE__, UBOOT_FILE, "Partition reaches the BB-table blocks (the last two blocks).");
      return;
    }
  }
  if (m_api_p) {
    m_api_p->BlockEnableSet(1, m_dev_blocks - 2, true);
    m_api_p->BlockEnableUpdate();
    m_api_p->BlockEnableSet(1, m_dev_blocks - 1, true);
    m_api_p->BlockEnableUpdate();
  }
}

void BBMgr_MPF_Uboot::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (block_num + 2 < m_dev_blocks) {
    BBMgr_GenericMPF::BlockNumTranslate(block_num, translated_block_nums);
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
}

void BBMgr_MPF_Uboot::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  const u32 D = m_dev_blocks;
  if (block_num + 2 < D) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  if (block_num >= D || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, UBOOT_FILE, nullptr);
    return;
  }
  if (page != 0) {
    GetBlankPage(mode, page_p);
    return;
  }
  GetBBTable(D - block_num, mode, page_p);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) InsertECCInPage(page_p[s]);
}

int BBMgr_MPF_Uboot::BadBlocksReadNotify() {
  const int r = BBMgr_GenericMPF::BadBlocksReadNotify();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b < m_dev_blocks - 4) continue;
      char line[96];
      std::snprintf(line, sizeof line, "Device failed due to bad block in table area: skt:%d blkNum:%d", s, (int)b);
      PostLine(line);
      if (m_api_p) m_api_p->SocketFailReport(AlgorithmTypes::BADBLOCKINFO, 1u << s, 0, 0);
      break;
    }
  }
  return r;
}

int BBMgr_MPF_Uboot::BB_InitialHandleBBMark() {
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_MPF_Uboot::BB_MarkQueryPage(int index, int, int& page, u16* data, u16* mask) {
  page = index;
  if (data && m_pMarkData) std::memcpy(data, m_pMarkData, 2 * (size_t)m_page_sz_words);
  if (mask && m_pMarkMask) std::memcpy(mask, m_pMarkMask, 2 * (size_t)m_page_sz_words);
  return 1;
}

int BBMgr_MPF_Uboot::BB_MarkAnalyzePageResult(int, int block, u16* result) {
  // The device's own mark word decides alone: the first spare word, or spare
  // byte 5 of a byte-wide 512-byte page. The other compared bytes of a large
  // page lie in its main area and hold data (a table page's signature at 512).
  u32 at = m_page_size;
  if (m_dev_word_size == 1 && m_page_size == 512) at += 5;
  const u16 v = at < m_page_sz_words ? result[at] : 0;
  if (v && (u32)block < m_dev_blocks && m_BadBlockInfo_p) m_BadBlockInfo_p[block] = (u8)v;
  return 0;
}

bool BBMgr_MPF_Uboot::BB_GetBadBlockInfo(u8* scan) {
  if (scan && m_BadBlockInfo_p) std::memcpy(scan, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}

void BBMgr_MPF_Uboot::GetBlankPage(DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) {
  mode = DATA_MODE_SINGLE;
  page_p[0] = m_pBlankPage;
}

void BBMgr_MPF_Uboot::GetBBTable(u32 kind, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) {
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    GenerateBBTable(kind, m_pTablePage[s], m_bb_list[s], m_bb_listed[s]);
    page_p[s] = m_pTablePage[s];
  }
}

void BBMgr_MPF_Uboot::GenerateBBTable(u32 kind, u8* page, const BadBlkTable* list, u32 count) {
  std::memset(page, 0xFF, m_page_sz_bytes);
  const u32 spare = MainBytes();
  static const u8 kPrimary[8] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF, 0x00};
  static const u8 kMirror[8] = {0x31, 0x74, 0x62, 0x42, 0x01, 0xFF, 0xFF, 0x00};
  if (kind == 1) std::memcpy(page + spare, kPrimary, 8);
  if (kind == 2) std::memcpy(page + spare, kMirror, 8);
  for (u32 i = 0; list && i < count; ++i) {
    const u32 b = list[i].dwBlock;
    if (b < m_dev_blocks) page[b / 4] &= kClearMask[b % 4];
  }
}

void BBMgr_MPF_Uboot::PopulateSubPageBuffer(u32 k, const u8* page, u8* message) {
  std::memcpy(message, page + 512 * k, 512);
  std::memcpy(message + 512, page + MainBytes() + 16 * k, 7);
}

void BBMgr_MPF_Uboot::CopyECCToPageBuffer(u32 k, u8* page, const u8* code) {
  std::memcpy(page + MainBytes() + 16 * k + 7, code + 7, 9);
}

void BBMgr_MPF_Uboot::InsertECCInPage(u8* page) {
  u8 message[519];
  u8 code[16];
  for (u32 k = 0; k < Sectors(); ++k) {
    PopulateSubPageBuffer(k, page, message);
    std::memset(code, 0xFF, sizeof code);
    calc_ecc(message, code);
    CopyECCToPageBuffer(k, page, code);
  }
  RearrangePageBuffer(page);
}

void BBMgr_MPF_Uboot::RearrangePageBuffer(u8* page) {
  const u32 main = MainBytes();
  const u32 n = 16 * Sectors();
  u8 spare[16 * 16];
  if (n > sizeof spare) return;
  std::memcpy(spare, page + main, n);
  // From the last sector down, so no main byte is overwritten before it moves.
  for (u32 k = Sectors(); k-- > 0;) {
    std::memmove(page + 528 * k, page + 512 * k, 512);
    std::memcpy(page + 528 * k + 512, spare + 16 * k, 16);
  }
}
