#include "BBMgr_NFC_GMPF_LinBBT.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBListCount.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "TableCommon.h"
#include "dbgport.h"

#define LINBBT_FILE "BBMgr_NFC_GMPF_LinBBT"

BB_SCHEME_UNIT(BBMgr_NFC_GMPF_LinBBT, "Multi-Partition w NFC an BBT", 0xa0, "..\\BBMgr_NFC_GMPF_LinBBT");

namespace {
const u8 kClearMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
const u32 kMaxBlocks = 2048;  // entries end where the signature begins
}  // namespace

BBMgr_NFC_GMPF_LinBBT::BBMgr_NFC_GMPF_LinBBT(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_PASS),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartBadBlocks(),
      m_dwBlockMap(),
      m_pSpecialBBmark(nullptr),
      m_dwBBTStartBlock(dev_blocks),
      m_pTablePage(),
      m_pTableWork() {
  for (u32 j = 0; j < kSlots; ++j) m_dwPartStart[j] = m_dwPartEnd[j] = 0xFFFFFFFFu;
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    Raise(EXC_CONFIG, __LINE__, LINBBT_FILE, "device data width specified niether 16 nor 8!?");
    return;
  }
  m_pSpecialBBmark = new (std::nothrow) u16[kMarkCodes];
  if (!m_pSpecialBBmark) return;
  for (u32 i = 0; i < kMarkCodes; ++i) m_pSpecialBBmark[i] = 0;
  if (m_dev_word_size == 1) {
    m_pSpecialBBmark[0] = bbcommon::OwnMarkCode(3);
    m_pSpecialBBmark[53] = bbcommon::OwnMarkCode(3);
    m_pSpecialBBmark[54] = 15;
  } else {
    m_pSpecialBBmark[0] = bbcommon::OwnMarkCode(1);
    m_pSpecialBBmark[5] = bbcommon::OwnMarkCode(1);
    m_pSpecialBBmark[6] = 15;
  }
}

BBMgr_NFC_GMPF_LinBBT::~BBMgr_NFC_GMPF_LinBBT() {
  dbgprintf("BBMgr_NFC_GMPF_LinBBT: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* bufs[3] = {reinterpret_cast<u8*>(m_dwBlockMap[s]), m_pTablePage[s], m_pTableWork[s]};
    for (u8* b : bufs)
      if (b && m_api_p) m_api_p->MemFree(b);
    m_dwBlockMap[s] = nullptr;
    m_pTablePage[s] = m_pTableWork[s] = nullptr;
  }
  delete[] m_pSpecialBBmark;
  m_pSpecialBBmark = nullptr;
}

void BBMgr_NFC_GMPF_LinBBT::Initialize() {
  BadBlockMgr::Initialize();
  const u32 D = m_dev_blocks;
  for (u32 j = 0; j < kSlots; ++j) {
    bbtable::ReadSlot(*this, j, m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, LINBBT_FILE);
    if (m_dwPartEnd[j] > D && m_dwPartEnd[j] != 0xFFFFFFFFu) {
      Raise(EXC_CONFIG, __LINE__, LINBBT_FILE, "Partition End Address exceeds device size.");
      return;
    }
  }
  // The table page needs a whole first sector.
  if (m_page_sz_bytes < 528) {
    Raise(EXC_CONFIG, __LINE__, LINBBT_FILE, "Page Size is not supported");
    return;
  }
  if (m_api_p)
    for (u32 b = 0; b < D; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_dwBBTStartBlock = D;
  for (u32 j = 0; j < kSlots; ++j) {
    if (!IsPartitionUsed(j)) continue;
    const u32 start = m_dwPartStart[j], end = start + m_dwPartLength[j];
    if ((s32)start < 0 || start > D) {
      Raise(EXC_CONFIG, __LINE__, LINBBT_FILE, "Partition Start Address is invalid value.");
      return;
    }
    if ((s32)end < 0 || end > D || end < start) {
      Raise(EXC_CONFIG, __LINE__, LINBBT_FILE, "Partition Length is invalid value.");
      return;
    }
    if (m_api_p)
      for (u32 b = start; b < end; ++b) m_api_p->BlockEnableSet(1, b, true);
    m_dwBBTStartBlock = start;
  }
  if (m_api_p) m_api_p->BlockEnableUpdate();
  if (m_dwBBTStartBlock == m_dwPartStart[0]) m_dwBBTStartBlock = D;

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 words = m_page_size + m_spare_sz_words;
    if (m_api_p) {
      if (!m_dwBlockMap[s]) m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * D));
      if (!m_pTablePage[s]) m_pTablePage[s] = static_cast<u8*>(m_api_p->MemAlloc(words * m_dev_word_size));
      if (!m_pTableWork[s]) m_pTableWork[s] = static_cast<u8*>(m_api_p->MemAlloc((words / 4) * m_dev_word_size * 4));
    }
    if (!m_dwBlockMap[s] || !m_pTablePage[s] || !m_pTableWork[s]) {
      Raise(EXC_CONFIG, __LINE__, LINBBT_FILE, "No Enough memory allocated\n");
      return;
    }
    for (u32 b = 0; b < D; ++b) m_dwBlockMap[s][b] = 0xFFFFFFFFu;
  }
}

void BBMgr_NFC_GMPF_LinBBT::BlockNumTranslate_Skip(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    translated_block_nums[s] = block_num < m_dev_blocks && m_dwBlockMap[s] ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
    if (translated_block_nums[s] >= m_dev_blocks) {
      Raise(EXC_BLOCK_RANGE, __LINE__, LINBBT_FILE, nullptr);
      return;
    }
  }
}

void BBMgr_NFC_GMPF_LinBBT::BuildTablePage(int s) {
  u8* p = m_pTablePage[s];
  std::memset(p, 0xFF, m_page_sz_bytes);
  if (m_dev_word_size == 1) {
    const u8 head[5] = {0x42, 0x62, 0x74, 0x30, 0x01};
    std::memcpy(p + 512, head, 5);
  } else if (m_dev_word_size == 2) {
    const u8 head[6] = {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01};
    std::memcpy(p + 512, head, 6);
  } else {
    dbgprintf("Not Supportted !!! \n");
  }
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const u32 b = m_bb_list[s][i].dwBlock;
    if (b >= m_dev_blocks) continue;
    if (b >= kMaxBlocks) {
      // Its entry would overwrite the signature: the table cannot record it.
      Raise(EXC_CONFIG, __LINE__, LINBBT_FILE, "Bad block beyond the BB-table range.");
      return;
    }
    p[b / 4] &= kClearMask[b % 4];
  }
  ecc::calc_ecc(p, p + 512);
  dbgprintf("\n ECC for Socket# %d: ", s);
  for (u32 k = 519; k < 528; ++k) dbgprintf("%02X ", p[k]);
  dbgprintf("\n");
}

void BBMgr_NFC_GMPF_LinBBT::MapBlocks() {
  dbgprintf("BBMgr_NFC_GMPF_LinBBT::MapBlocks()\n");
  const u32 D = m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    for (u32 b = 0; b < D; ++b) m_dwBlockMap[s][b] = 0xFFFFFFFFu;
    for (u32 j = 0; j < kSlots; ++j) m_dwPartBadBlocks[s][j] = 0;
    for (u32 j = 0; j < kSlots; ++j) {
      if (!IsPartitionUsed(j)) continue;
      const u32 n = bblist::CountIn(*this, s, m_dwPartStart[j], m_dwPartEnd[j]);
      m_dwPartBadBlocks[s][j] = n;
      if (n > m_dwPartSize[j] - m_dwPartLength[j])
        bbtable::FailShort(*this, s, "Not enough blocks in partition %d on DUT%d \n", j);
      if (!bbtable::SkipMap(*this, s, m_dwPartStart[j], m_dwPartEnd[j], m_dwBlockMap[s], false,
                            "assert failed: endPart<m_dev_blocks", LINBBT_FILE))
        return;
    }
  }
}

int BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify() {
  dbgprintf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify()\n");
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  dbgprintf("\nBBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify(); Build BBT\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_pTablePage[s]) BuildTablePage(s);
  MapBlocks();
  return 0;
}

void BBMgr_NFC_GMPF_LinBBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                        ImagePageInfo& req) {
  if (block_num >= NumBlocksReadGet() || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, LINBBT_FILE, nullptr);
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num < m_dwBBTStartBlock || page != 0) return;
  dbgprintf("\n Location of BBT is Block# %d; page %d\n", (int)block_num, (int)page);
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pTablePage[s];
}

void BBMgr_NFC_GMPF_LinBBT::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  DATA_MODE_E mode;
  u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  BadBlockMgr::PageDataGet(block_num, page, mode, pages, req);
  page_p = pages[0];
}
