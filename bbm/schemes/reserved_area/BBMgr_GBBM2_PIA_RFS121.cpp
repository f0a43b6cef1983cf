#include "BBMgr_GBBM2_PIA_RFS121.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "GbbmPages.h"
#include "XsrPartitions.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_GBBM2_PIA_RFS121, "Samsung GBBM2.2 For PIA File", 0x4d, "..\\BBMgr_GBBM2_PIA_RFS121");

namespace {
const u32 kSector = 512;
const u32 kPiece = 16;
const u32 kLargeData = 2048;
}  // namespace

BBMgr_GBBM2_PIA_RFS121::BBMgr_GBBM2_PIA_RFS121(BB_SCHEME_CTOR_ARGS)
    : BBMgr_GBBM22_SMDImageFormat(BB_SCHEME_CTOR_PASS), m_partition_num(0), m_entries_read(0) {
  m_dtor_line = "BBMgr_GBBM2_PIA_RFS121: dtor\n";
  dbgprintf("BBMgr_GBBM2_PIA_RFS121::ctor\n");
}

BBMgr_GBBM2_PIA_RFS121::~BBMgr_GBBM2_PIA_RFS121() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 k = 0; k < kPiaKinds; ++k) {
      u8*& p = k == 0 ? m_pULockPCHBuf[s]
               : k == 1 ? m_pXSRPartiBuf[s]
               : k == 2 ? m_pLockPCHDBuf[s]
               : k == 3 ? m_pUnlockedMapBuf[s]
                        : m_pLockedMapBuf[s];
      delete[] p;
      p = nullptr;
    }
}

void BBMgr_GBBM2_PIA_RFS121::ReadPartitions() {
  if (!m_PartValues) m_PartValues = new (std::nothrow) u32[4 * kPartitionsMax];
  if (!m_PartValues) Fail("Not Enough Available Memory.");
  u32* const fields[4] = {m_PartValues, m_PartValues + kPartitionsMax, m_PartValues + 2 * kPartitionsMax,
                          m_PartValues + 3 * kPartitionsMax};
  m_entries_read = xsrpart::ReadEntries(*this, fields, kPartitionsMax);
  m_partition_num = (u8)PartitionNum(m_entries_read);
  dbgprintf("m_partition_num = %d\n", (int)m_partition_num);
}

u32 BBMgr_GBBM2_PIA_RFS121::PartitionNum(u32 count) const {
  return xsrpart::PartitionNum(m_PartValues + 2 * kPartitionsMax, m_PartValues + 3 * kPartitionsMax, count,
                               kPartitionsMax);
}

void BBMgr_GBBM2_PIA_RFS121::AllocatePages() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8** const bufs[kPiaKinds] = {&m_pULockPCHBuf[s], &m_pXSRPartiBuf[s], &m_pLockPCHDBuf[s],
                                  &m_pUnlockedMapBuf[s], &m_pLockedMapBuf[s]};
    for (u32 k = 0; k < kPiaKinds; ++k)
      if (!*bufs[k]) *bufs[k] = NewPage();
  }
}

void BBMgr_GBBM2_PIA_RFS121::BuildPartTable() {
  const u32 block_bytes = m_pages_per_block * m_page_size * m_dev_word_size;
  std::memset(m_pPartTable, 0, 4 * kPartitionsMax * sizeof(u32));
  for (u32 q = 0; q < m_partition_num; ++q) {
    u32* e = m_pPartTable + 4 * q;
    e[0] = m_PartValues[q];
    e[1] = m_PartValues[kPartitionsMax + q];
    u32 in_bytes = 0;
    SFValueGetPrivate("Partition Table Format start size", &in_bytes, __LINE__, FileName());
    const u32 start = m_PartValues[2 * kPartitionsMax + q], length = m_PartValues[3 * kPartitionsMax + q];
    e[2] = in_bytes ? start / block_bytes : start;
    e[3] = in_bytes ? length / block_bytes : length;
  }
}

void BBMgr_GBBM2_PIA_RFS121::BuildSocketPages(int s) {
  BuildPcb(m_pULockPCHBuf[s], "ULOCKPCH", m_second_UPCB_blk[s]);
  BuildParti(m_pXSRPartiBuf[s]);
  BuildPcb(m_pLockPCHDBuf[s], "LOCKPCHD", m_first_LPCB_blk[s]);
  BuildMap(m_pUnlockedMapBuf[s], s, m_UnlockedAreaStartBlk, m_usRBAStartNo);
  BuildMap(m_pLockedMapBuf[s], s, 0, m_UnlockedAreaStartBlk);
  for (u32 k = 0; k < kPiaKinds; ++k) FinishPage(KindBuf(k, s), (u8)k);
}

void BBMgr_GBBM2_PIA_RFS121::SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) {
  gbbm::LargeSpare(*this, page, spare, kind, {kPiaKinds, GetECC, 4}, FileName());
}

u8* BBMgr_GBBM2_PIA_RFS121::StartLargePage(int s, u32 d, u32 page) {
  const bool upcb1 = d == 2;
  u8* dst = m_pComposeBuf[s];
  std::memset(dst, 0xFF, m_PageBufSize);
  const u8* first =
      page == 0 ? (upcb1 ? m_pULockPCHBuf[s] : m_pLockPCHDBuf[s]) : (upcb1 ? m_pUnlockedMapBuf[s] : m_pLockedMapBuf[s]);
  for (u32 j = 0; j < 2; ++j) PutSlot(dst, j, first, kSector);
  return dst;
}

void BBMgr_GBBM2_PIA_RFS121::PutSlot(u8* dst, u32 j, const u8* src, u32 bytes) const {
  std::memcpy(dst + kSector * j, src, bytes);
  std::memcpy(dst + kLargeData + kPiece * j, src + m_mainarea_sz_bytes, kPiece);
}

void BBMgr_GBBM2_PIA_RFS121::LargeSpecialPages(u32 d, u32 page, u8* page_p[MAX_SOCKET_NUM]) {
  const bool upcb1 = d == 2, lpcb = d == 4;
  if (page > 1 || !(upcb1 || lpcb)) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* dst = StartLargePage(s, d, page);
    if (page == 0 && lpcb) {
      for (u32 j = 2; j < 4; ++j) PutSlot(dst, j, m_pXSRPartiBuf[s], kSector);
    } else if (page == 1) {
      // Sectors 2 and 3 hold the map header only.
      const u8* map = upcb1 ? m_pUnlockedMapBuf[s] : m_pLockedMapBuf[s];
      for (u32 j = 2; j < 4; ++j) PutSlot(dst, j, map, 4);
    }
    page_p[s] = dst;
  }
}
