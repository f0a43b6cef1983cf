#include "BBMgr_BBM_ZIMG.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "TableCommon.h"
#include "dbgport.h"

#define ZIMG_FILE "BBMgr_BBM_ZIMG"

BB_SCHEME_UNIT(BBMgr_BBM_ZIMG, "BBM ZIMG", 0x4b, "..\\BBMgr_BBM_ZIMG");

namespace {
u32 alg_debug = 0;  // shared by every object of the class

const u8 kClearMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
const u8 kSigPrimary[5] = {0x42, 0x62, 0x74, 0x30, 0x01};
const u8 kSigMirror[5] = {0x31, 0x74, 0x62, 0x42, 0x01};

void ReverseWords(u8* p, u32 bytes) {
  for (u32 i = 0; i + 3 < bytes; i += 4) {
    u8 a = p[i], b = p[i + 1];
    p[i] = p[i + 3];
    p[i + 1] = p[i + 2];
    p[i + 2] = b;
    p[i + 3] = a;
  }
}
}  // namespace

BBMgr_BBM_ZIMG::BBMgr_BBM_ZIMG(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_pBBTMap(),
      m_pBuildPage(),
      m_pKFS0Head(),
      m_pKFS1Head(),
      m_dwPad(),
      m_dwBlockMap(),
      m_SwVersion(0),
      m_TotalBlocks(0),
      m_BlockHeadStartPartition(2),
      m_pTablePage(),
      m_iBBTFoundPage(-1),
      m_BadBlockInfo_p(nullptr),
      m_dwBBTFoundBlock() {
  for (u32 j = 0; j < qmp::kSlots; ++j) m_dwPartStart[j] = m_dwPartEnd[j] = qmp::kEmpty;
}

BBMgr_BBM_ZIMG::~BBMgr_BBM_ZIMG() {
  dbgprintf("BBMgr_BBM_ZIMG: dtor\n");
  qmp::FreeMaps(*this, m_dwBlockMap);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8** bufs[5] = {&m_pBBTMap[s], &m_pBuildPage[s], &m_pKFS0Head[s], &m_pKFS1Head[s], &m_pTablePage[s]};
    for (u8** b : bufs) {
      if (*b && m_api_p) m_api_p->MemFree(*b);
      *b = nullptr;
    }
  }
  if (m_BadBlockInfo_p && m_api_p) m_api_p->MemFree(m_BadBlockInfo_p);
  m_BadBlockInfo_p = nullptr;
}

u8* BBMgr_BBM_ZIMG::Alloc(u32 bytes, int fill) {
  u8* p = m_api_p ? static_cast<u8*>(m_api_p->MemAlloc(bytes)) : nullptr;
  if (!p) {
    Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "No memory while Malloc");
    return nullptr;
  }
  std::memset(p, fill, bytes);
  return p;
}

void BBMgr_BBM_ZIMG::Initialize() {
  dbgprintf("Build ALGO data and time : %s  %s\n", __DATE__, __TIME__);
  BadBlockMgr::Initialize();
  const u32 D = m_dev_blocks;
  const qmp::Layout l = Slots();
  for (u32 j = 0; j < qmp::kSlots; ++j)
    qmp::ReadSlot(*this, l, j, qmp::kStartNames[j], qmp::kEndNames[j], qmp::kLengthNames[j], ZIMG_FILE);
  qmp::CheckLayout(*this, l, ZIMG_FILE);
  qmp::SelectByGaps(*this, l, true, true);
  qmp::AllocMaps(*this, m_dwBlockMap, ZIMG_FILE);
  if (m_api_p) {
    m_api_p->BlockEnableSet(1, D - 1, true);
    m_api_p->BlockEnableSet(1, D - 2, true);
  }
  m_SwVersion = 0;
  m_TotalBlocks = 0;
  m_BlockHeadStartPartition = 2;
  u32 v;
  if (m_api_p && m_api_p->SFValueGet("ZIMG: SwVersion", &v)) {
    m_SwVersion = v;
    dbgprintf("ZIMG: SwVersion = 0x%X\n", (unsigned)v);
  }
  if (m_api_p && m_api_p->SFValueGet("ZIMG: TotalBlocks", &v)) {
    m_TotalBlocks = v;
    dbgprintf("ZIMG: TotalBlocks = 0x%X\n", (unsigned)v);
  }
  if (m_api_p && m_api_p->SFValueGet("ZIMG: BlockHeadStartPartition", &v)) {
    m_BlockHeadStartPartition = v;
    dbgprintf("ZIMG: BlockHeadStartPartition = 0x%X\n", (unsigned)v);
  }
  // Both head partitions must exist and hold the heads and their entries.
  const u32 p = m_BlockHeadStartPartition;
  if (p < 1 || p > 15 || !IsPartitionUsed(p - 1) || !IsPartitionUsed(p) || m_TotalBlocks >= 32767 ||
      (u64)HeadStart(0) + BLOCKHEADTOTAL + m_TotalBlocks > D || (u64)HeadStart(1) + BLOCKHEADTOTAL + m_TotalBlocks > D) {
    Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "Invalid setting for \"ZIMG: BlockHeadStartPartition\" or \"ZIMG: TotalBlocks\"");
    return;
  }
  dbgprintf("m_dwDevicePartitionStartBlock[m_BlockHeadStartPartition] = 0x%X\n", (unsigned)HeadStart(0));
  dbgprintf("BLOCKHEADTOTAL = 0x%X\n", (unsigned)BLOCKHEADTOTAL);
  if (m_api_p) {
    for (u32 which = 0; which < 2; ++which)
      for (u32 k = 0; k < BLOCKHEADTOTAL; ++k) m_api_p->BlockEnableSet(1, HeadStart(which) + k, true);
    m_api_p->BlockEnableUpdate();
  }
  // Heads are 64 pages of 2048 main bytes; the table page has spare slices of 16.
  if (m_mainarea_sz_bytes != kMapBytes || m_pages_per_block * m_mainarea_sz_bytes != kHeadBytes ||
      m_spare_sz_bytes < 16 * (m_mainarea_sz_bytes / 512)) {
    Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "Page Size is not supported");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBBTMap[s]) m_pBBTMap[s] = Alloc(kMapBytes, 0xFF);
    if (!m_pBuildPage[s]) m_pBuildPage[s] = Alloc(m_page_bytes + 100, 0xFF);
    if (!m_pKFS0Head[s]) m_pKFS0Head[s] = Alloc(kHeadBytes, 0);
    if (!m_pKFS1Head[s]) m_pKFS1Head[s] = Alloc(kHeadBytes, 0);
    if (!m_pTablePage[s]) m_pTablePage[s] = Alloc(m_page_sz_bytes, 0xFF);
  }
  if (!m_BadBlockInfo_p) m_BadBlockInfo_p = Alloc(D, 0);
}

void BBMgr_BBM_ZIMG::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

u32 BBMgr_BBM_ZIMG::GETBBTBLOCK(int s, u32 block) {
  const u32 D = m_dev_blocks;
  u32 result[2] = {0, 0};
  u32 u = D;
  for (int k = 0; k < 2; ++k) {
    --u;
    for (u32 i = m_bb_listed[s]; i > 0; --i)
      if (m_bb_list[s][i - 1].dwBlock == u) --u;
    if (u < D - 4) {
      char line[96];
      std::snprintf(line, sizeof line, "Dut %d BB in the BBT area exceed 2, cause BBT to block %d\n", s, (int)u);
      PostLine(line);
      if (m_api_p) m_api_p->SocketFailReport((AlgorithmTypes::DEV_OP_E)3, 1u << s, D - 1, D - 5);
    }
    result[k] = u;
  }
  if (block == D - 1) return result[0];
  if (block == D - 2) return result[1];
  Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "Paremeter Out of range only could be 2 choices");
  return 0;
}

void BBMgr_BBM_ZIMG::MapBlocks() {
  const qmp::MapRules rules = {"Not enough blocks in partition %d on SKT %d \n", 0, false, 0};
  const u32 D = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    qmp::MapSocket(*this, Slots(), s, m_dwBlockMap[s], m_dwPartBadBlocks[s], rules, ZIMG_FILE);
    m_dwBlockMap[s][D - 1] = GETBBTBLOCK(s, D - 1);
    m_dwBlockMap[s][D - 2] = GETBBTBLOCK(s, D - 2);
  }
}

int BBMgr_BBM_ZIMG::mapBBT() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* m = m_pBBTMap[s];
    if (!m) continue;
    std::memset(m, 0xFF, kMapBytes);
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b < m_dev_blocks && b / 4 < kMapBytes) m[b / 4] &= kClearMask[b % 4];
    }
    ReverseWords(m, kMapBytes);
  }
  return 1;
}

void BBMgr_BBM_ZIMG::BuildHead(int s, u32 which) {
  u8* h = which ? m_pKFS1Head[s] : m_pKFS0Head[s];
  if (!h || !m_dwBlockMap[s]) return;
  std::memset(h, 0, kHeadBytes);
  le32_put(h, m_SwVersion);
  const u32 S = HeadStart(which);
  for (u32 u = 0; u < m_TotalBlocks; ++u)
    le32_put(h + 4 + 4 * u, m_dwBlockMap[s][S + BLOCKHEADTOTAL + u] - m_dwBlockMap[s][S]);
  u8* tmp = m_api_p ? static_cast<u8*>(m_api_p->MemAlloc(kHeadBytes)) : nullptr;
  if (!tmp) {
    Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "Error while malloc for tmp_buff: no memory\n");
    return;
  }
  // The CRC reads each word as the little-endian value the head holds.
  std::memcpy(tmp, h, kHeadBytes);
  ReverseWords(tmp, kHeadBytes);
  const u32 crc = crc32word(tmp, kHeadBytes - 4);
  dbgprintf(which ? "KFS1 tmp_CRC = 0x%X\n" : "KFS0 tmp_CRC = 0x%X\n", (unsigned)crc);
  m_api_p->MemFree(tmp);
  le32_put(h + kHeadBytes - 4, crc);
}

int BBMgr_BBM_ZIMG::GenerateBlockHead() {
  dbgprintf("m_TotalBlocks = %d\n", (int)m_TotalBlocks);
  for (u32 which = 0; which < 2; ++which)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildHead(s, which);
  return 1;
}

void BBMgr_BBM_ZIMG::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwBBTFoundBlock[s] = 0;
}

int BBMgr_BBM_ZIMG::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (!r) MapBlocks();
  if (!mapBBT()) dbgprintf("BBMgr_BBM_ZIMG::mapBBT() failed!\n");
  if (!GenerateBlockHead()) dbgprintf("BBMgr_BBM_ZIMG::GenerateBlockHead() failed!\n");
  return r;
}

u32 BBMgr_BBM_ZIMG::GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (index > 1) {
    Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "GetPreProgBlock =>Paremeter Out of range");
    return 0;
  }
  const u32 block = m_dev_blocks - 1 - index;
  BlockNumTranslate(block, translated_block_nums);
  char line[80];
  std::snprintf(line, sizeof line, "BBMgr_BBM_ZIMG- PreProgram (BB-table) Block # %d ", (int)block);
  PostLine(line);
  return block;
}

void BBMgr_BBM_ZIMG::SetSpareECC(u8* page) {
  u8* buf = m_api_p ? static_cast<u8*>(m_api_p->MemAlloc(512)) : nullptr;
  if (!buf) {
    Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "No memory while Malloc");
    return;
  }
  const u32 main = m_mainarea_sz_bytes, units = main / 512;
  const u32 slice = m_spare_sz_bytes / units;
  for (u32 k = 0; k < units; ++k) {
    std::memcpy(buf, page + 512 * k, 512);
    ReverseWords(buf, 512);
    u8* sp = page + main + slice * k;
    stm_ecc_gen(buf, sp, 512);
    sp[3] = 0x41;
    sp[4] = 0x46;
    sp[5] = 0x4D;
    sp[6] = (u8)stm_afm_lp1617(buf);
  }
  m_api_p->MemFree(buf);
}

void BBMgr_BBM_ZIMG::SetSpareBBTSignature(u8* page, u32 block) {
  u8* sp = page + m_mainarea_sz_bytes + 8;
  if (block == m_dev_blocks - 1)
    std::memcpy(sp, kSigPrimary, 5);
  else if (block == m_dev_blocks - 2)
    std::memcpy(sp, kSigMirror, 5);
  else
    Raise(EXC_CONFIG, __LINE__, ZIMG_FILE, "Paremeter Out of range int SetSpareBBTSignature :only could be 2 choices");
}

void BBMgr_BBM_ZIMG::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  const u32 D = m_dev_blocks;
  const bool table = block_num == D - 1 || block_num == D - 2;
  if (table && block_num >= m_img_blocks) {
    // A table block ahead of the others, beyond the image: the engine's window.
    mode = DATA_MODE_SINGLE;
    const u64 offset = ((u64)block_num * m_pages_per_block + page) * m_page_sz_bytes;
    const u64 window = req.WindowOffset();
    if (page >= m_pages_per_block || offset < window || !req.beg_data_p || !req.end_data_p ||
        offset - window + m_page_sz_bytes - 1 > (u64)(req.end_data_p - req.beg_data_p)) {
      Raise(EXC_BLOCK_RANGE, __LINE__, ZIMG_FILE, nullptr);
      return;
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = req.beg_data_p + (size_t)(offset - window);
  } else {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  }
  mode = DATA_MODE_SINGLE;
  if (table && page == 0) {
    mode = DATA_MODE_PER_SOCKET;
    const u16 active = ::ActiveDUTMaskGet();
    dbgprintf("%d ActiveDUTMaskGet = 0x%X\n", (int)block_num, (unsigned)active);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!(active & (1u << s))) {
        page_p[s] = nullptr;
        continue;
      }
      u8* b = m_pBuildPage[s];
      std::memset(b, 0xFF, m_page_bytes);
      std::memcpy(b, m_pBBTMap[s], m_mainarea_sz_bytes);
      SetSpareECC(b);
      SetSpareBBTSignature(b, block_num);
      ReverseWords(b, m_mainarea_sz_bytes);
      page_p[s] = b;
    }
    return;
  }
  for (u32 which = 0; which < 2; ++which) {
    const u32 S = HeadStart(which);
    if (block_num < S || block_num >= S + BLOCKHEADTOTAL) continue;
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* b = m_pBuildPage[s];
      const u8* h = which ? m_pKFS1Head[s] : m_pKFS0Head[s];
      std::memset(b, 0xFF, m_page_bytes);
      std::memcpy(b, h + (size_t)m_mainarea_sz_bytes * page, m_mainarea_sz_bytes);
      SetSpareECC(b);
      page_p[s] = b;
    }
    return;
  }
}

int BBMgr_BBM_ZIMG::BB_InitialHandleBBMark() {
  m_iBBTFoundPage = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_BBM_ZIMG::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index >= kTablePages) return 0;
  block = (int)(m_dev_blocks - 1 - (u32)index);
  page = 0;
  return 1;
}

void BBMgr_BBM_ZIMG::SwapEndianBuff(u8* buf, u32 bytes) { bbtable::SwapEndianBuff(buf, bytes); }

void BBMgr_BBM_ZIMG::Flexmemcpy(u8* dst, const u16* src, u32 words, u32 width) {
  bbtable::Flexmemcpy(*this, dst, src, words, width, ZIMG_FILE);
}

int BBMgr_BBM_ZIMG::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  u32 v;
  if (m_api_p && m_api_p->SFValueGet("Debug Messages in Eventlog", &v)) alg_debug = v;
  if (index < 0 || index >= kTablePages) return 0;
  const u32 D = m_dev_blocks;
  const u32 own = D - 1 - (u32)index;
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !page_bufs[s] || !m_pTablePage[s]) continue;
    u8* p = m_pTablePage[s];
    // The writer exchanges no byte pair: the words read back stand as written.
    Flexmemcpy(p, page_bufs[s], m_page_size + m_spare_sz_words, 0);
    const u8* sp = p + m_mainarea_sz_bytes + 8;
    const bool take = std::memcmp(sp, kSigPrimary, 5) == 0 ||
                      (m_dwBBTFoundBlock[s] == 0 && std::memcmp(sp, kSigMirror, 5) == 0);
    if (!take) continue;
    char line[120];
    if (alg_debug > 1) {
      std::snprintf(line, sizeof line, "BB-Signature found in device: %d  block: %d  index: %d", 4 - s, (int)own, index);
      PostLine(line);
    }
    for (u32 j = 0; j < m_mainarea_sz_bytes && j < D / 4; ++j) {
      const u8 e = p[j];
      if (e == 0xFF) continue;
      for (u32 k = 0; k < 4; ++k) {
        if ((e >> (2 * k)) & 3) continue;
        const u32 b = 4 * j + k;
        if (b != own) {
          m_BadBlockInfo_p[b] |= (u8)(1u << s);
          continue;
        }
        if (alg_debug == 0 || !m_api_p) continue;
        const bool enable = alg_debug >= 2;
        std::snprintf(line, sizeof line, "BBmark found: s:%d b:%d i:%d, %s Erase & Program for BBTABLE block.", 4 - s,
                      (int)own, index, enable ? "Enabling" : "Disabling");
        PostLine(line);
        m_api_p->BlockEnableSet(0, own, enable);
        m_api_p->BlockEnableSet(1, own, enable);
        m_api_p->BlockEnableUpdate();
      }
    }
    m_dwBBTFoundBlock[s] = own;
    m_iBBTFoundPage = index;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_dwBBTFoundBlock[s] == 0) return 1;
  return 0;
}

bool BBMgr_BBM_ZIMG::BB_GetBadBlockInfo(u8* scan) {
  return bbtable::GetBadBlockInfo(*this, scan, m_iBBTFoundPage, m_BadBlockInfo_p, m_dwBBTFoundBlock);
}
