#include "BBMgr_Samsung_GBBM2_XSR.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "BBSchemeRegistry.h"
#include "GbbmPages.h"
#include "XsrPartitions.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_Samsung_GBBM2_XSR, "Samsung GBBM2 XSR", 0x106, "..\\BBMgr_Samsung_GBBM2_XSR");

namespace {
const u32 kSector = 512;
const u32 kPiece = 16;
const u32 kLargeData = 2048;
const u32 kTableWords = 4 * BBMgr_Samsung_GBBM2_XSR::kPartitionsMax;
}  // namespace

BBMgr_Samsung_GBBM2_XSR::BBMgr_Samsung_GBBM2_XSR(BB_SCHEME_CTOR_ARGS)
    : BBMgr_GBBM2(BB_SCHEME_CTOR_PASS), m_partition_num(0), m_pPartTable(nullptr), m_pCodeBuf(nullptr) {
  m_dtor_line = "BBMgr_Samsung_GBBM2_XSR: dtor\n";
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_pPartiBuf[s] = nullptr;
  for (u32 i = 0; i < kPartitionsMax; ++i) {
    m_dwDevicePartitionID[i] = m_dwDevicePartitionAttribute[i] = 0;
    m_dwDevicePartitionStart[i] = m_dwDevicePartitionLength[i] = 0;
  }
  dbgprintf("BBMgr_Samsung_GBBM2_XSR::ctor\n");
}

BBMgr_Samsung_GBBM2_XSR::~BBMgr_Samsung_GBBM2_XSR() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) FreePage(m_pPartiBuf[s]);
  delete[] m_pPartTable;
  m_pPartTable = nullptr;
  delete[] m_pCodeBuf;
  m_pCodeBuf = nullptr;
}

void BBMgr_Samsung_GBBM2_XSR::InitializePartInfo() {
  u32* const fields[4] = {m_dwDevicePartitionID, m_dwDevicePartitionAttribute, m_dwDevicePartitionStart,
                          m_dwDevicePartitionLength};
  const u32 count = xsrpart::ReadEntries(*this, fields, kPartitionsMax);
  m_partition_num = (u8)xsrpart::PartitionNum(m_dwDevicePartitionStart, m_dwDevicePartitionLength, count,
                                              kPartitionsMax);
  dbgprintf("m_partition_num = %d\n", (int)m_partition_num);
}

void BBMgr_Samsung_GBBM2_XSR::Initialize() {
  InitializePartInfo();
  BBMgr_GBBM2::Initialize();
}

void BBMgr_Samsung_GBBM2_XSR::AllocateExtra() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_pPartiBuf[s]) m_pPartiBuf[s] = NewPage(0xFF);
  if (!m_pPartTable) m_pPartTable = new (std::nothrow) u32[kTableWords];
  if (!m_pCodeBuf) m_pCodeBuf = new (std::nothrow) u8[kLargeData];
  if (!m_pPartTable || !m_pCodeBuf) Fail("Not Enough Available Memory.");
  std::memset(m_pPartTable, 0, kTableWords * sizeof(u32));
}

void BBMgr_Samsung_GBBM2_XSR::BeforeGenerate() {
  const u32 block_bytes = m_pages_per_block * m_page_size * m_dev_word_size;
  std::memset(m_pPartTable, 0, kTableWords * sizeof(u32));
  for (u32 q = 0; q < m_partition_num; ++q) {
    u32* e = m_pPartTable + 4 * q;
    e[0] = m_dwDevicePartitionID[q];
    e[1] = m_dwDevicePartitionAttribute[q];
    u32 in_bytes = 0;
    SFValueGetPrivate("Partition Table Format start size", &in_bytes, __LINE__, FileName());
    e[2] = in_bytes ? m_dwDevicePartitionStart[q] / block_bytes : m_dwDevicePartitionStart[q];
    e[3] = in_bytes ? m_dwDevicePartitionLength[q] / block_bytes : m_dwDevicePartitionLength[q];
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_pPartiBuf[s], 0x00, m_mainarea_sz_bytes);
    std::memset(m_pPartiBuf[s] + m_mainarea_sz_bytes, 0xFF, m_PageBufSize - m_mainarea_sz_bytes);
  }
}

void BBMgr_Samsung_GBBM2_XSR::BuildParti(u8* page) const {
  std::memset(page, 0x00, m_mainarea_sz_bytes);
  std::memset(page + m_mainarea_sz_bytes, 0xFF, m_PageBufSize - m_mainarea_sz_bytes);
  std::memcpy(page, "PARTI", 5);
  le32_put(page + 8, 0x11000);
  le32_put(page + 12, m_partition_num);
  for (u32 q = 0; q < m_partition_num && 16 + 16 * q + 16 <= m_mainarea_sz_bytes; ++q)
    for (u32 f = 0; f < 4; ++f) le32_put(page + 16 + 16 * q + 4 * f, m_pPartTable[4 * q + f]);
}

void BBMgr_Samsung_GBBM2_XSR::BuildSocketPages(int s) {
  BBMgr_GBBM2::BuildSocketPages(s);
  // Kind 1, blank in the base, is the "PARTI" page; each page is built on its own.
  BuildParti(m_pPartiBuf[s]);
  FinishPage(m_pPartiBuf[s], KIND_SECOND);
}

void BBMgr_Samsung_GBBM2_XSR::SmallSpare(u8* page, u8* spare, u8 kind) {
  if (m_dev_word_size == 1) {
    BBMgr_GBBM2::SmallSpare(page, spare, kind);
    return;
  }
  gbbm::SmallSpareWide(spare);
}

void BBMgr_Samsung_GBBM2_XSR::SectorCodes(u8* page) const {
  u8* w = m_pCodeBuf;
  std::memcpy(w, page, kLargeData);
  Exchange(w, kLargeData);
  SwapEndianBuff_4BYTE(w, kLargeData);
  for (u32 j = 0; j < 4; ++j) {
    u8 e[3];
    ECC_GenM(e, reinterpret_cast<const u32*>(w + kSector * j), 0);
    u8* piece = page + kLargeData + kPiece * j;
    piece[8] = e[0];
    piece[9] = e[1];
    piece[10] = e[2];
    std::swap(piece[8], piece[9]);
    std::swap(piece[10], piece[11]);
  }
}

void BBMgr_Samsung_GBBM2_XSR::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                          ImagePageInfo& req) {
  u32 special = 0;
  if (!SpecialBlockPage(block_num, page, mode, page_p, req, special)) return;
  if (m_page_size == 512 && m_dev_word_size == 1) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      page_p[s] = special == 2 && (page == 2 || page == 3) ? m_pPartiBuf[s] : SmallSpecialPage(s, special, page, nullptr);
    }
    return;
  }
  if (m_page_size == 512) {
    // Two copies of the first 512 bytes, then the page's 32 spare bytes.
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      const u8* src = m_pBlankBuf;
      if (special == 0 && page == 0) src = m_pULockPCHBuf[s];
      if (special == 0 && (page == 2 || page == 3)) src = m_pUnlockedMapBuf[s];
      if (special == 2 && page == 0) src = m_pLockPCHDBuf[s];
      if (special == 2 && page == 1) src = m_pPartiBuf[s];
      if (special == 2 && (page == 2 || page == 3)) src = m_pLockedMapBuf[s];
      u8* dst = m_pComposeBuf[s];
      std::memcpy(dst, src, kSector);
      std::memcpy(dst + kSector, src, kSector);
      std::memcpy(dst + 2 * kSector, src + m_mainarea_sz_bytes, m_PageBufSize - m_mainarea_sz_bytes);
      page_p[s] = dst;
    }
    return;
  }
  if (!SpecialPageSizeCheck()) return;
  if (!LargeLayout()) {
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Under development.");
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* dst = m_pComposeBuf[s];
    std::memset(dst, 0xFF, m_PageBufSize);
    if (special == 0 && page == 0) {
      ComposePcb(dst, m_pULockPCHBuf[s]);
      for (u32 k = 2; k < 4; ++k) {
        u8* sec = dst + kSector * k;
        sec[4] = 0x01, sec[5] = 0xF8, sec[6] = 0x00, sec[7] = 0x00;
        dst[kLargeData + kPiece * k + 4] = 0xFE;
      }
    } else if (special == 0 && page == 1) {
      ComposeMap(dst, m_pUnlockedMapBuf[s]);
    } else if (special == 2 && page == 0) {
      ComposePcb(dst, m_pLockPCHDBuf[s]);
      std::memcpy(dst + 2 * kSector, m_pPartiBuf[s], kSector);
      std::memcpy(dst + 3 * kSector, m_pPartiBuf[s], kSector);
      std::memcpy(dst + kLargeData + 2 * kPiece, m_pPartiBuf[s] + kLargeData, kPiece);
      std::memcpy(dst + kLargeData + 3 * kPiece, m_pPartiBuf[s] + kLargeData, kPiece);
    } else if (special == 2 && page == 1) {
      ComposeMap(dst, m_pLockedMapBuf[s]);
    }
    SectorCodes(dst);
    page_p[s] = dst;
  }
}
