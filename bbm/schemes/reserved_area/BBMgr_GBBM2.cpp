#include "BBMgr_GBBM2.h"

#include <cstring>
#include <new>

#include "BBRbaMap.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "GbbmPages.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_GBBM2, "Samsung GBBM2", 0x21, "..\\BBMgr_GBBM2");

namespace {
const u32 kSector = 512;
const u32 kPiece = 16;
const u32 kLargeData = 2048;
}  // namespace

BBMgr_GBBM2::BBMgr_GBBM2(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_ucBusWidth(bus_width),
      m_usRBAStartNo(0),
      m_usRBABlkAmount(0),
      m_usUBAStartNo(0),
      m_usUBABlkAmount(0),
      m_UnlockedAreaStartBlk(0),
      m_PageBufSize(0),
      m_pBlankBuf(nullptr),
      m_dtor_line("BBMgr_GBBM2: dtor\n") {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_first_LPCB_blk[s] = m_first_UPCB_blk[s] = m_second_UPCB_blk[s] = 0;
    m_pULockPCHBuf[s] = m_pLockPCHDBuf[s] = m_pUnlockedMapBuf[s] = m_pLockedMapBuf[s] = nullptr;
    m_pComposeBuf[s] = nullptr;
  }
}

BBMgr_GBBM2::~BBMgr_GBBM2() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    FreePage(m_pULockPCHBuf[s]);
    FreePage(m_pLockPCHDBuf[s]);
    FreePage(m_pUnlockedMapBuf[s]);
    FreePage(m_pLockedMapBuf[s]);
    FreePage(m_pComposeBuf[s]);
  }
  FreePage(m_pBlankBuf);
  dbgprintf("%s", m_dtor_line);
}

u8* BBMgr_GBBM2::NewPage(u8 fill) {
  u8* p = new (std::nothrow) u8[m_PageBufSize];
  if (!p) Fail("Not Enough Available Memory.");
  std::memset(p, fill, m_PageBufSize);
  return p;
}

void BBMgr_GBBM2::FreePage(u8*& p) {
  delete[] p;
  p = nullptr;
}

void BBMgr_GBBM2::Fail(const char* message) const { Raise(EXC_CONFIG, __LINE__, FileName(), message); }

void BBMgr_GBBM2::ReadOsSettings() {
  u32 v = 0;
  SFValueGetPrivate("OS: Start block", &v, __LINE__, FileName());
  SFValueGetPrivate("OS: Number of blocks", &v, __LINE__, FileName());
}

void BBMgr_GBBM2::Initialize() {
  const char* file = FileName();
  gbbm::ReadRbaSize(*this, m_UnlockedAreaStartBlk, kSpecialBlocks, file);

  m_PageBufSize = (m_page_size + m_spare_sz_words) * m_dev_word_size;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pULockPCHBuf[s]) m_pULockPCHBuf[s] = NewPage(0xFF);
    if (!m_pLockPCHDBuf[s]) m_pLockPCHDBuf[s] = NewPage(0xFF);
    if (!m_pUnlockedMapBuf[s]) m_pUnlockedMapBuf[s] = NewPage(0xFF);
    if (!m_pLockedMapBuf[s]) m_pLockedMapBuf[s] = NewPage(0xFF);
    if (!m_pComposeBuf[s]) m_pComposeBuf[s] = NewPage(0xFF);
  }
  if (!m_pBlankBuf) m_pBlankBuf = NewPage(0xFF);
  AllocateExtra();

  gbbm::ReadRbaArea(*this, m_usRBAStartNo, m_usRBABlkAmount, m_usUBAStartNo, file);
  ReadOsSettings();
  gbbm::Post(*this, "m_UnlockedAreaStartBlk=%d", (int)m_UnlockedAreaStartBlk);
  ReadLateSettings();

  const u32 N = m_dev_blocks, R = m_usRBAStartNo, C = m_usRBABlkAmount, U = m_usUBAStartNo;
  gbbm::CheckLayout(*this, R, C, U, m_UnlockedAreaStartBlk, file);
  // Without this the image block count would wrap.
  if (m_img_blocks < U + C) Fail("Image blks below UBA start plus RBA size");
  m_usUBABlkAmount = m_img_blocks - U - C;

  // Nominal special blocks until the first bad-block scan.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_first_UPCB_blk[s] = R;
    m_second_UPCB_blk[s] = R + 1;
    m_first_LPCB_blk[s] = N - 1;
  }

  gbbm::EnableAlways(*this, m_usUBABlkAmount, kSpecialBlocks);
}

u32 BBMgr_GBBM2::NumBlocksProgGet() { return m_usUBABlkAmount + kSpecialBlocks; }

u32 BBMgr_GBBM2::NumBlocksReadGet() { return m_usUBABlkAmount; }

u32 BBMgr_GBBM2::NumWordsProgPerPageGet(u32 block, u32 page) {
  (void)page;
  return gbbm::WordsProgPerPage(*this, block, m_usUBABlkAmount);
}

u32 BBMgr_GBBM2::NumWordsReadPerPageGet(u32 block, u32 page) {
  (void)block, (void)page;
  return gbbm::WordsReadPerPage(*this);
}

void BBMgr_GBBM2::BlockNumTranslate(u32 block_num, u32 out[MAX_SOCKET_NUM]) {
  const u32 n = m_usUBABlkAmount;
  if (block_num >= n + kSpecialBlocks) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  if (block_num >= n) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      out[s] = block_num == n ? m_first_UPCB_blk[s] : block_num == n + 1 ? m_second_UPCB_blk[s] : m_first_LPCB_blk[s];
    }
    return;
  }
  gbbm::TranslateListed(*this, m_usUBAStartNo + block_num, out, FileName());
}

int BBMgr_GBBM2::BadBlocksReadNotify() { return gbbm::ReadNotify(*this); }

int BBMgr_GBBM2::CalculateReplacementBlks() {
  int result = 0;
  const u32 N = m_dev_blocks, R = m_usRBAStartNo, L = m_UnlockedAreaStartBlk;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (gbbm::ReserveTooSmall(*this, s, result)) continue;
    u32 lpcb = N - 1;
    while (lpcb > R && bbcommon::IsListed(*this, s, lpcb)) --lpcb;
    m_first_LPCB_blk[s] = lpcb;
    u32 down = lpcb - 1;
    u32 up1 = R;
    while (up1 < N - 1 && bbcommon::IsListed(*this, s, up1)) ++up1;
    u32 up2 = up1 + 1;
    while (up2 < N - 1 && bbcommon::IsListed(*this, s, up2)) ++up2;
    m_first_UPCB_blk[s] = up1;
    m_second_UPCB_blk[s] = up2;
    u32 up = up2 + 1;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      BadBlkTable& e = m_bb_list[s][i];
      if (e.dwBlock < L) {
        while (down > R && bbcommon::IsListed(*this, s, down)) --down;
        e.dwExtra = down;
        --down;
      } else if (e.dwBlock < R) {
        while (up < N && bbcommon::IsListed(*this, s, up)) ++up;
        e.dwExtra = up;
        ++up;
      } else {
        e.dwExtra = e.dwBlock;
      }
    }
    if ((s64)up - 1 >= (s64)down + 1) Raise(EXC_INTERNAL, __LINE__, FileName(), "RBA table overflow");
  }
  return result;
}

int BBMgr_GBBM2::PCBBufferGenerate() {
  BeforeGenerate();
  int result = CalculateReplacementBlks();
  if (result) return result;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_pUnlockedMapBuf[s], 0xFF, m_PageBufSize);
    std::memset(m_pLockedMapBuf[s], 0xFF, m_PageBufSize);
    if (m_bb_listed[s] > kMapEntriesMax) {
      gbbm::MapTooSmall(*this, s, result);
      continue;
    }
    BuildSocketPages(s);
  }
  return result;
}

void BBMgr_GBBM2::BuildSocketPages(int s) {
  BuildPcb(m_pULockPCHBuf[s], "ULOCKPCH", m_second_UPCB_blk[s]);
  FinishPage(m_pULockPCHBuf[s], KIND_UPCB);
  BuildPcb(m_pLockPCHDBuf[s], "LOCKPCHD", m_first_LPCB_blk[s]);
  FinishPage(m_pLockPCHDBuf[s], KIND_LPCB);
  BuildMap(m_pUnlockedMapBuf[s], s, m_UnlockedAreaStartBlk, m_usRBAStartNo, 0x01);
  FinishPage(m_pUnlockedMapBuf[s], KIND_UNLOCKED_MAP);
  BuildMap(m_pLockedMapBuf[s], s, 0, m_UnlockedAreaStartBlk, LockedMapVersion());
  FinishPage(m_pLockedMapBuf[s], KIND_LOCKED_MAP);
}

void BBMgr_GBBM2::BuildPcb(u8* page, const char* signature, u32 block) const {
  std::memset(page, 0xFF, m_PageBufSize);
  gbbm::PutPcb(page, signature, block);
}

void BBMgr_GBBM2::BuildMap(u8* page, int s, u32 lo, u32 hi, u8 version) const {
  std::memset(page, 0xFF, m_PageBufSize);
  page[0] = 0xFE;
  page[1] = 0xFC;
  page[2] = version;
  page[3] = 0x00;
  u32 at = 4;
  for (u32 i = 0; i < m_bb_listed[s] && at + 4 <= m_mainarea_sz_bytes; ++i) {
    const BadBlkTable& e = m_bb_list[s][i];
    if (e.dwBlock < lo || e.dwBlock >= hi) continue;
    le16_put(page + at, (u16)e.dwBlock);
    le16_put(page + at + 2, (u16)(e.dwExtra - m_usRBAStartNo));
    at += 4;
  }
}

bool BBMgr_GBBM2::ExchangeApplies() const { return m_dev_word_size == 2 && !m_api_p->IsOptionSet(8); }

void BBMgr_GBBM2::Exchange(u8* p, u32 bytes) const {
  for (u32 i = 0; i + 1 < bytes; i += 2) {
    const u8 t = p[i];
    p[i] = p[i + 1];
    p[i + 1] = t;
  }
}

void BBMgr_GBBM2::FinishPage(u8* page, u8 kind) {
  SetSpareAreaValues(page, page + m_mainarea_sz_bytes, kind);
  if (ExchangeApplies()) Exchange(page, m_PageBufSize);
}

void BBMgr_GBBM2::SetSpareAreaValues(u8* page, u8* spare, u8 kind) {
  const gbbm::SpareSize size = gbbm::SpareSizeOf(*this, FileName());
  if (size == gbbm::SPARE_SMALL) SmallSpare(page, spare, kind);
  if (size == gbbm::SPARE_LARGE) SetSpareAreaValuesLargeDW(page, spare, kind);
}

void BBMgr_GBBM2::SmallSpare(u8* page, u8* spare, u8 kind) {
  if (m_dev_word_size != 1) return;  // 16-bit bus: the spare stays 0xFF
  SmallSpareBytes(page, spare, kind);
}

void BBMgr_GBBM2::SmallSpareBytes(u8* page, u8* spare, u8 kind) {
  static const gbbm::SmallSpareKind kKinds[] = {
      {true, true, false, 0},    // UPCB: page 0 of the RBA start
      {false, false, false, 0},  // second page: no spare
      {true, true, true, 0},     // LPCB: page 0 of the device's last block
      {true, true, false, 2},    // unlocked map: page 2 of the RBA start
      {true, false, false, 0},   // locked map
  };
  static const gbbm::SmallSpareLayout kLayout = {kKinds, 5, {false, false, false, 0}, true};
  gbbm::SmallSpare(*this, page, spare, kind, m_usRBAStartNo, kLayout);
}

void BBMgr_GBBM2::SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) {
  gbbm::LargeSpare(*this, page, spare, kind, {KIND_LOCKED_MAP + 1u, nullptr, 0}, FileName());
}

void BBMgr_GBBM2::PutSector(u8* dst, u32 sector, const u8* src) const {
  std::memcpy(dst + kSector * sector, src, kSector);
}

void BBMgr_GBBM2::PutPiece(u8* dst, u32 piece, const u8* src) const {
  std::memcpy(dst + kLargeData + kPiece * piece, src, kPiece);
}

void BBMgr_GBBM2::ComposePcb(u8* dst, const u8* pcb) const {
  PutSector(dst, 0, pcb);
  PutSector(dst, 1, pcb);
  PutPiece(dst, 0, pcb + kLargeData);
  PutPiece(dst, 1, pcb + kLargeData);
}

void BBMgr_GBBM2::ComposeMap(u8* dst, const u8* map) const {
  std::memset(dst, 0xFF, m_PageBufSize);
  PutSector(dst, 0, map);
  PutSector(dst, 1, map);
  std::memcpy(dst + 2 * kSector, map, 4);
  std::memcpy(dst + 3 * kSector, map, 4);
  for (u32 j = 0; j < 4; ++j) PutPiece(dst, j, map + kLargeData);
}

bool BBMgr_GBBM2::SpecialPageSizeCheck() const {
  if (m_page_size == 256 || m_page_size == 2048) {
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Under development.");
    return false;
  }
  if (m_page_size != 512 && m_page_size != 1024) {
    dbgprintf("m_page_size = %d\n", (int)m_page_size);
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Not defined spare area.");
    return false;
  }
  return true;
}

bool BBMgr_GBBM2::SpecialBlockPage(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                   ImagePageInfo& req, u32& special) {
  const u32 n = m_usUBABlkAmount;
  if (block_num >= n + kSpecialBlocks || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return false;
  }
  if (block_num < n) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    return false;
  }
  special = block_num - n;
  return true;
}

void BBMgr_GBBM2::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                              ImagePageInfo& req) {
  u32 special = 0;
  if (!SpecialBlockPage(block_num, page, mode, page_p, req, special)) return;
  if (m_page_size == 512) {
    u8* image = nullptr;
    if (special == 2 && (page == 2 || page == 3)) {
      u8* base[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
      DATA_MODE_E m;
      BadBlockMgr::PageDataGet(block_num, page, m, base, req);
      image = base[0];
    }
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = SmallSpecialPage(s, special, page, image);
    return;
  }
  LargeSpecialPages(block_num, special, page, page_p, req);
  mode = DATA_MODE_PER_SOCKET;
}

u8* BBMgr_GBBM2::SmallSpecialPage(int s, u32 special, u32 page, u8* image) {
  if (special == 0) {
    if (page < 2) return m_pULockPCHBuf[s];
    if (page < 4) return m_pBlankBuf;
    return m_pUnlockedMapBuf[s];
  }
  if (special == 1) return m_pBlankBuf;
  if (page < 2) return m_pLockPCHDBuf[s];
  if (page < 4) return image;
  return m_pLockedMapBuf[s];
}

void BBMgr_GBBM2::LargeSpecialPages(u32 block_num, u32 special, u32 page, u8* page_p[MAX_SOCKET_NUM],
                                    ImagePageInfo& req) {
  SpecialPageSizeCheck();
  // 1024 words on an 8-bit bus do not hold the four-sector assembly.
  if (!LargeLayout()) {
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Under development.");
    return;
  }
  u8* image = nullptr;
  if (special == 2 && page == 0) {
    u8* base[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
    DATA_MODE_E m;
    BadBlockMgr::PageDataGet(block_num, page, m, base, req);
    image = base[0];
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* dst = m_pComposeBuf[s];
    if (page >= 2 || special == 1) {
      page_p[s] = m_pBlankBuf;
      continue;
    }
    if (page == 0) {
      if (special == 0) {
        std::memset(dst, 0xFF, m_PageBufSize);
        ComposePcb(dst, m_pULockPCHBuf[s]);
      } else {
        std::memcpy(dst, image, m_PageBufSize);
        ComposePcb(dst, m_pLockPCHDBuf[s]);
      }
    } else {
      ComposeMap(dst, special == 0 ? m_pUnlockedMapBuf[s] : m_pLockedMapBuf[s]);
    }
    page_p[s] = dst;
  }
}
