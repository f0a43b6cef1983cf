#include "BBMgr_GBBM22_SMDImageFormat.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBListCount.h"
#include "BBRbaMap.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "GbbmPages.h"
#include "HostBlock.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_GBBM22_SMDImageFormat, "GBBM v2.2 for SMD Image Format", 0x5f, "..\\BBMgr_GBBM22_SMDImageFormat");

namespace {
const u32 kSector = 512;
const u32 kPiece = 16;
const u32 kLargeData = 2048;
// Kinds of the page buffers in work-space order.
const u32 kSpaceOrder[7] = {0, 1, 3, 4, 2, 6, 5};
}  // namespace

BBMgr_GBBM22_SMDImageFormat::BBMgr_GBBM22_SMDImageFormat(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_ucBusWidth(bus_width),
      m_usRBAStartNo(0),
      m_usRBABlkAmount(0),
      m_usUBAStartNo(0),
      m_usUBABlkAmount(0),
      m_UnlockedAreaStartBlk(0),
      m_dwEPIAID(0),
      m_dwEPIASize(0),
      m_EPIAInf(nullptr),
      m_PageBufSize(0),
      m_pBlankBuf(nullptr),
      m_PartValues(nullptr),
      m_NumOfPartEntry(0),
      m_pPartTable(nullptr),
      m_dtor_line("BBMgr_GBBM22_SMDImageFormat: dtor\n") {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_first_RSV_blk[s] = m_second_RSV_blk[s] = m_first_LPCB_blk[s] = 0;
    m_second_LPCB_blk[s] = m_first_UPCB_blk[s] = m_second_UPCB_blk[s] = 0;
    m_pULockPCHBuf[s] = m_pXSRPartiBuf[s] = m_pLockPCHDBuf[s] = nullptr;
    m_pUnlockedMapBuf[s] = m_pLockedMapBuf[s] = m_pComposeBuf[s] = nullptr;
    m_pULockPCH2Buf[s] = m_pEPIABuf[s] = nullptr;
  }
}

BBMgr_GBBM22_SMDImageFormat::~BBMgr_GBBM22_SMDImageFormat() {
  dbgprintf("%s", m_dtor_line);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pComposeBuf[s];
    m_pComposeBuf[s] = nullptr;
  }
  delete[] m_pBlankBuf;
  delete[] m_pPartTable;
  delete[] m_PartValues;
  delete[] m_EPIAInf;
  m_pBlankBuf = m_EPIAInf = nullptr;
  m_pPartTable = m_PartValues = nullptr;
}

void BBMgr_GBBM22_SMDImageFormat::Fail(const char* message) const {
  Raise(EXC_CONFIG, __LINE__, FileName(), message);
}

u8* BBMgr_GBBM22_SMDImageFormat::NewPage() {
  u8* p = new (std::nothrow) u8[m_PageBufSize];
  if (!p) Fail("Not Enough Available Memory.");
  std::memset(p, 0xFF, m_PageBufSize);
  return p;
}

u8* BBMgr_GBBM22_SMDImageFormat::KindBuf(u32 kind, int s) const {
  switch (kind) {
    case 0: return m_pULockPCHBuf[s];
    case 1: return m_pXSRPartiBuf[s];
    case 2: return m_pLockPCHDBuf[s];
    case 3: return m_pUnlockedMapBuf[s];
    case 4: return m_pLockedMapBuf[s];
    case 5: return m_pULockPCH2Buf[s];
    default: return m_pEPIABuf[s];
  }
}

void BBMgr_GBBM22_SMDImageFormat::InitializePartInfo() {
  const char* file = FileName();
  SFValueGetPrivate("NumOfPartEntry", &m_NumOfPartEntry, __LINE__, file);
  // The arrays, the table and the page hold 31 entries.
  if (m_NumOfPartEntry > kPartitionsMax) Fail("NumOfPartEntry exceeds 31");
  if (!m_PartValues) m_PartValues = new (std::nothrow) u32[4 * kPartitionsMax];
  if (!m_PartValues) Fail("Not Enough Available Memory.");
  std::memset(m_PartValues, 0, 4 * kPartitionsMax * sizeof(u32));
  static const char* const kField[4] = {"ID", "Attribute", "Start", "Length"};
  char name[48];
  for (u32 N = 1; N <= m_NumOfPartEntry; ++N)
    for (u32 f = 0; f < 4; ++f) {
      std::snprintf(name, sizeof name, "Partition %u %s", (unsigned)N, kField[f]);
      SFValueGetPrivate(name, &m_PartValues[f * kPartitionsMax + N - 1], __LINE__, file);
    }
}

void BBMgr_GBBM22_SMDImageFormat::Initialize() {
  const char* file = FileName();
  InitializeBuffers();
  gbbm::ReadRbaArea(*this, m_usRBAStartNo, m_usRBABlkAmount, m_usUBAStartNo, file);
  gbbm::Post(*this, "m_UnlockedAreaStartBlk=%d", (int)m_UnlockedAreaStartBlk);

  ReadEpia();

  const u32 R = m_usRBAStartNo, C = m_usRBABlkAmount, U = m_usUBAStartNo;
  gbbm::CheckLayout(*this, R, C, U, m_UnlockedAreaStartBlk, file);
  const u32 outside = U < R ? U + C : U;
  // Without this the image block count would wrap.
  if (m_img_blocks < outside) Fail("Image blks below UBA start plus RBA size");
  m_usUBABlkAmount = m_img_blocks - outside;

  NominalSpecialBlocks();
  // The special blocks (logical blocks after the image) are always erased and programmed.
  gbbm::EnableAlways(*this, m_usUBABlkAmount, kSpecialBlocks);
}

void BBMgr_GBBM22_SMDImageFormat::InitializeBuffers() {
  ReadPartitions();
  gbbm::ReadRbaSize(*this, m_UnlockedAreaStartBlk, kSpecialBlocks, FileName());
  m_PageBufSize = m_dev_word_size * (m_page_size + m_spare_sz_words);
  AllocatePages();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_pComposeBuf[s]) m_pComposeBuf[s] = NewPage();
  if (!m_pBlankBuf) m_pBlankBuf = NewPage();
  if (!m_pPartTable) m_pPartTable = new (std::nothrow) u32[4 * kPartitionsMax];
  if (!m_pPartTable) Fail("Not Enough Available Memory.");
  std::memset(m_pPartTable, 0, 4 * kPartitionsMax * sizeof(u32));
}

void BBMgr_GBBM22_SMDImageFormat::NominalSpecialBlocks() {
  const u32 N = m_dev_blocks, R = m_usRBAStartNo;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_first_RSV_blk[s] = R;
    m_second_RSV_blk[s] = R + 1;
    m_first_UPCB_blk[s] = R + 2;
    m_second_UPCB_blk[s] = R + 3;
    m_first_LPCB_blk[s] = N - 1;
    m_second_LPCB_blk[s] = N - 2;
  }
}

void BBMgr_GBBM22_SMDImageFormat::AllocatePages() {
  u8* space = nullptr;
  const u32 space_bytes = m_api_p->WorkSpaceGet(&space);
  if (!space || (u64)space_bytes < (u64)kKinds * MAX_SOCKET_NUM * m_PageBufSize)
    Fail("Work space too small for the page buffers");
  for (u32 g = 0; g < kKinds; ++g)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* p = space + (size_t)(g * MAX_SOCKET_NUM + s) * m_PageBufSize;
      std::memset(p, 0xFF, m_PageBufSize);
      switch (kSpaceOrder[g]) {
        case 0: m_pULockPCHBuf[s] = p; break;
        case 1: m_pXSRPartiBuf[s] = p; break;
        case 2: m_pLockPCHDBuf[s] = p; break;
        case 3: m_pUnlockedMapBuf[s] = p; break;
        case 4: m_pLockedMapBuf[s] = p; break;
        case 5: m_pULockPCH2Buf[s] = p; break;
        default: m_pEPIABuf[s] = p; break;
      }
    }
}

void BBMgr_GBBM22_SMDImageFormat::ReadEpia() {
  const char* file = FileName();
  if (!m_EPIAInf) m_EPIAInf = new (std::nothrow) u8[kEpiaBytes];
  if (!m_EPIAInf) Fail("Not Enough Available Memory.");
  SFValueGetPrivate("EPIAID", &m_dwEPIAID, __LINE__, file);
  SFValueGetPrivate("EPIASize", &m_dwEPIASize, __LINE__, file);
  std::memset(m_EPIAInf, 0xFF, kEpiaBytes);
  for (u32 k = 0; k < 2; ++k) {
    char* text = nullptr;
    const bool set = m_api_p->SFStringGet(k == 0 ? "EPIAInf1" : "EPIAInf2", &text);
    const HostBlock hold{m_api_p, text};
    if (set && text) {
      // A shorter text leaves the rest of its field 0xFF.
      const size_t n = strnlen(text, 252);
      std::memcpy(m_EPIAInf + 252 * k, text, n);
    }
  }

}

u32 BBMgr_GBBM22_SMDImageFormat::NumWordsProgPerPageGet(u32 block, u32 page) {
  (void)page;
  return gbbm::WordsProgPerPage(*this, block, m_usUBABlkAmount);
}

u32 BBMgr_GBBM22_SMDImageFormat::NumWordsReadPerPageGet(u32 block, u32 page) {
  (void)block, (void)page;
  return gbbm::WordsReadPerPage(*this);
}

void BBMgr_GBBM22_SMDImageFormat::BlockNumTranslate(u32 b, u32 out[MAX_SOCKET_NUM]) {
  if (b > NumBlocksProgGet()) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  if (b < m_usUBABlkAmount) {
    u32 p = b + m_usUBAStartNo;
    if (m_usUBAStartNo <= m_usRBAStartNo && m_usRBAStartNo <= p) p += m_usRBABlkAmount;
    gbbm::TranslateListed(*this, p, out, FileName());
    return;
  }
  const u32 d = b - m_usUBABlkAmount;
  if (d >= kSpecialBlocks) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  const u32* const which[kSpecialBlocks] = {m_first_RSV_blk,  m_second_RSV_blk, m_first_UPCB_blk,
                                            m_second_UPCB_blk, m_first_LPCB_blk, m_second_LPCB_blk};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) out[s] = which[d][s];
}

int BBMgr_GBBM22_SMDImageFormat::BadBlocksReadNotify() { return gbbm::ReadNotify(*this); }

int BBMgr_GBBM22_SMDImageFormat::CalculateReplacementBlks() {
  int result = 0;
  const u32 N = m_dev_blocks, R = m_usRBAStartNo;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (gbbm::ReserveTooSmall(*this, s, result)) continue;
    auto down_past = [&](u32 c) {
      while (c > R && bbcommon::IsListed(*this, s, c)) --c;
      return c;
    };
    auto up_past = [&](u32 c) {
      while (c < N - 1 && bbcommon::IsListed(*this, s, c)) ++c;
      return c;
    };
    m_first_LPCB_blk[s] = down_past(N - 1);
    m_second_LPCB_blk[s] = down_past(m_first_LPCB_blk[s] - 1);
    u32 top = m_second_LPCB_blk[s] - 1;
    m_first_RSV_blk[s] = up_past(R);
    m_second_RSV_blk[s] = up_past(m_first_RSV_blk[s] + 1);
    m_first_UPCB_blk[s] = up_past(m_second_RSV_blk[s] + 1);
    m_second_UPCB_blk[s] = up_past(m_first_UPCB_blk[s] + 1);
    u32 bottom = m_second_UPCB_blk[s] + 1;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      BadBlkTable& e = m_bb_list[s][i];
      const u32 rule = ReplacementRule(e.dwBlock);
      if (rule == 0) {
        top = down_past(top);
        e.dwExtra = top--;
      } else if (rule == 1) {
        bottom = up_past(bottom);
        e.dwExtra = bottom++;
      } else if (rule == 2) {
        e.dwExtra = e.dwBlock;
      }
    }
    if (bottom - 1 >= top + 1) Raise(EXC_INTERNAL, __LINE__, FileName(), "RBA table overflow");
    dbgprintf(" m_first_UPCB_blk[%d] = %d m_first_LPCB_blk[%d] = %d\n", s, (int)m_first_UPCB_blk[s], s,
              (int)m_first_LPCB_blk[s]);
  }
  return result;
}

void BBMgr_GBBM22_SMDImageFormat::BuildPartTable() {
  std::memset(m_pPartTable, 0, 4 * kPartitionsMax * sizeof(u32));
  for (u32 q = 0; q < m_NumOfPartEntry; ++q)
    for (u32 f = 0; f < 4; ++f) m_pPartTable[4 * q + f] = m_PartValues[f * kPartitionsMax + q];
}

int BBMgr_GBBM22_SMDImageFormat::PCBBufferGenerate() {
  BuildPartTable();
  int result = CalculateReplacementBlks();
  if (result) return result;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 k = 0; k < KindCount(); ++k) std::memset(KindBuf(k, s), 0xFF, m_PageBufSize);
    // Each map holds 127 entries a sector of the page.
    const u32 room = 127 * MapSectors();
    if (m_bb_listed[s] > MapLimit() || MapEntries(s, m_UnlockedAreaStartBlk, m_usRBAStartNo) > room ||
        MapEntries(s, 0, m_UnlockedAreaStartBlk) > room) {
      gbbm::MapTooSmall(*this, s, result);
      continue;
    }
    BuildSocketPages(s);
  }
  return result;
}

void BBMgr_GBBM22_SMDImageFormat::BuildSocketPages(int s) {
  BuildPcb(m_pULockPCHBuf[s], "ULOCKPCH", m_second_UPCB_blk[s]);
  BuildParti(m_pXSRPartiBuf[s]);
  BuildPcb(m_pLockPCHDBuf[s], "LOCKPCHD", m_second_LPCB_blk[s]);
  BuildMap(m_pUnlockedMapBuf[s], s, m_UnlockedAreaStartBlk, m_usRBAStartNo);
  BuildMap(m_pLockedMapBuf[s], s, 0, m_UnlockedAreaStartBlk);
  BuildPcb(m_pULockPCH2Buf[s], "ULOCKPCH", m_first_UPCB_blk[s]);
  BuildEpia(m_pEPIABuf[s]);
  for (u32 k = 0; k < kKinds; ++k) FinishPage(KindBuf(k, s), (u8)k);
}

void BBMgr_GBBM22_SMDImageFormat::BuildPcb(u8* page, const char* signature, u32 block) const {
  gbbm::PutPcb(page, signature, block);
}

u32 BBMgr_GBBM22_SMDImageFormat::MapEntries(int s, u32 lo, u32 hi) const {
  return hi > lo ? bblist::CountIn(*this, s, lo, hi - 1) : 0;
}

void BBMgr_GBBM22_SMDImageFormat::BuildMap(u8* page, int s, u32 lo, u32 hi) const {
  const u32 sectors = MapSectors();
  for (u32 k = 0; k < sectors; ++k) {
    u8* sec = page + kSector * k;
    sec[0] = 0xFE, sec[1] = 0xFC, sec[2] = 0x01, sec[3] = 0x00;
  }
  u32 n = 0;
  for (u32 i = 0; i < m_bb_listed[s]; ++i) {
    const BadBlkTable& e = m_bb_list[s][i];
    if (e.dwBlock < lo || e.dwBlock >= hi) continue;
    if (n / 127 >= sectors) break;  // only on a socket already failed
    u8* at = page + kSector * (n / 127) + 4 + 4 * (n % 127);
    le16_put(at, (u16)e.dwBlock);
    le16_put(at + 2, (u16)(e.dwExtra - m_usRBAStartNo));
    ++n;
  }
}

void BBMgr_GBBM22_SMDImageFormat::BuildParti(u8* page) const {
  std::memcpy(page, "XSRPARTI", 8);
  le32_put(page + 8, 0x00011000);
  const u32 count = PartiCount();
  le32_put(page + 12, count);
  for (u32 q = 0; q < count && q < kPartitionsMax; ++q)
    for (u32 f = 0; f < 4; ++f) le32_put(page + 16 + 16 * q + 4 * f, m_pPartTable[4 * q + f]);
}

void BBMgr_GBBM22_SMDImageFormat::BuildEpia(u8* page) const {
  le32_put(page, m_dwEPIAID);
  le32_put(page + 4, m_dwEPIASize);
  std::memcpy(page + 8, m_EPIAInf, kEpiaBytes);
}

void BBMgr_GBBM22_SMDImageFormat::FinishPage(u8* page, u8 kind) {
  SetSpareAreaValues(page, page + m_mainarea_sz_bytes, kind);
  if (m_dev_word_size == 2 && !m_api_p->IsOptionSet(8)) BBMgr_SwapEndian(page, m_PageBufSize, nullptr, 16);
}

void BBMgr_GBBM22_SMDImageFormat::SetSpareAreaValues(u8* page, u8* spare, u8 kind) {
  const gbbm::SpareSize size = gbbm::SpareSizeOf(*this, FileName());
  if (size == gbbm::SPARE_LARGE) SetSpareAreaValuesLargeDW(page, spare, kind);
  if (size != gbbm::SPARE_SMALL) return;
  if (m_dev_word_size == 2) {
    spare[5] = 0xFE;
    spare[21] = 0xFE;
    return;
  }
  static const gbbm::SmallSpareKind kKinds[] = {
      {true, true, false, 0},    // ULOCKPCH: page 0 of the RBA start
      {false, false, false, 0},  // XSRPARTI: no spare
      {true, true, true, 0},     // LOCKPCHD: page 0 of the device's last block
      {true, true, false, 2},    // unlocked map: page 2 of the RBA start
  };
  static const gbbm::SmallSpareLayout kLayout = {kKinds, 4, {true, false, false, 0}, false};
  gbbm::SmallSpare(*this, page, spare, kind, m_usRBAStartNo, kLayout);
}

void BBMgr_GBBM22_SMDImageFormat::SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) {
  gbbm::LargeSpare(*this, page, spare, kind, {KindCount(), nullptr, 0}, FileName());
}

void BBMgr_GBBM22_SMDImageFormat::PutPair(u8* dst, u32 pair, const u8* src, u32 sector) const {
  for (u32 k = 0; k < 2; ++k) {
    const u32 j = 2 * pair + k;
    u8* sec = dst + kSector * j;
    std::memcpy(sec, src + kSector * sector, kSector);
    u8* piece = dst + kLargeData + kPiece * j;
    std::memcpy(piece, src + m_mainarea_sz_bytes, kPiece);
    EccGen3(sec, true);
    piece[8] = ecc_gen[0];
    piece[9] = ecc_gen[1];
    piece[10] = ecc_gen[2];
  }
}

void BBMgr_GBBM22_SMDImageFormat::PageDataGet(u32 b, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                              ImagePageInfo& req) {
  if (b > NumBlocksProgGet() || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  if (b < m_usUBABlkAmount) {
    BadBlockMgr::PageDataGet(b, page, mode, page_p, req);
    return;
  }
  const u32 d = b - m_usUBABlkAmount;
  if (d >= kSpecialBlocks) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  if (b == 511) dbgprintf("block_num = 511, blk_num = %d\n", (int)d);
  if (gbbm::SpareSizeOf(*this, FileName()) == gbbm::SPARE_NONE) return;
  // RSV#1 and RSV#2: the blank page on every socket.
  if (d < 2) {
    mode = DATA_MODE_SINGLE;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pBlankBuf;
    return;
  }
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pBlankBuf;
  const bool upcb1 = d == 2, lpcb = d == 4;
  if (m_page_size == 512 && m_dev_word_size == 1) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (upcb1) page_p[s] = page < 2 ? m_pULockPCHBuf[s] : page < 4 ? m_pBlankBuf : m_pUnlockedMapBuf[s];
      if (lpcb) page_p[s] = page < 2 ? m_pLockPCHDBuf[s] : page < 4 ? m_pXSRPartiBuf[s] : m_pLockedMapBuf[s];
    }
    return;
  }
  if (m_page_size == 512) {
    if ((upcb1 || lpcb) && page >= 4) {
      mode = DATA_MODE_SINGLE;
      return;
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      const u8* src = nullptr;
      if (upcb1) src = page == 0 ? m_pULockPCHBuf[s] : page == 1 ? nullptr : m_pUnlockedMapBuf[s];
      if (lpcb) src = page == 0 ? m_pLockPCHDBuf[s] : page == 1 ? m_pXSRPartiBuf[s] : m_pLockedMapBuf[s];
      if (!src) continue;
      u8* dst = m_pComposeBuf[s];
      std::memcpy(dst, src, kSector);
      std::memcpy(dst + kSector, src, kSector);
      std::memcpy(dst + 2 * kSector, src + m_mainarea_sz_bytes, m_PageBufSize - m_mainarea_sz_bytes);
      page_p[s] = dst;
    }
    return;
  }
  // Large pages: 2048 data and 64 spare bytes.
  if (m_mainarea_sz_bytes != kLargeData || m_spare_sz_bytes < 4 * kPiece) {
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Under development.");
    return;
  }
  LargeSpecialPages(d, page, page_p);
}

void BBMgr_GBBM22_SMDImageFormat::LargeSpecialPages(u32 d, u32 page, u8* page_p[MAX_SOCKET_NUM]) {
  const bool upcb1 = d == 2, upcb2 = d == 3, lpcb = d == 4;
  const bool wide_page = m_page_size == 2048;
  if (page > 1 || (upcb2 && !wide_page) || d == 5) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* dst = m_pComposeBuf[s];
    std::memset(dst, 0xFF, m_PageBufSize);
    if (upcb1 && page == 0) {
      PutPair(dst, 0, m_pULockPCHBuf[s], 0);
      if (wide_page) PutPair(dst, 1, m_pEPIABuf[s], 0);
    } else if (upcb2 && page == 0) {
      PutPair(dst, 0, m_pULockPCH2Buf[s], 0);
      PutPair(dst, 1, m_pEPIABuf[s], 0);
    } else if ((upcb1 || upcb2) && page == 1) {
      PutPair(dst, 0, m_pUnlockedMapBuf[s], 0);
      PutPair(dst, 1, m_pUnlockedMapBuf[s], 1);
    } else if (lpcb && page == 0) {
      PutPair(dst, 0, m_pLockPCHDBuf[s], 0);
      PutPair(dst, 1, m_pXSRPartiBuf[s], 0);
    } else if (lpcb && page == 1) {
      PutPair(dst, 0, m_pLockedMapBuf[s], 0);
      PutPair(dst, 1, m_pLockedMapBuf[s], 1);
    }
    page_p[s] = dst;
  }
}
