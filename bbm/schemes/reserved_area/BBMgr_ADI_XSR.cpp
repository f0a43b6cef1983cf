#include "BBMgr_ADI_XSR.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "GbbmPages.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_ADI_XSR, "XSR with ADI solution", 0xac, "..\\BBMgr_ADI_XSR");

namespace {
const u32 kSector = 512;
}  // namespace

BBMgr_ADI_XSR::BBMgr_ADI_XSR(BB_SCHEME_CTOR_ARGS)
    : BBMgr_GBBM2_PIA_RFS121(BB_SCHEME_CTOR_PASS), m_dwBootLoaderBlks(0), m_pMapHeaderBuf(nullptr) {
  m_dtor_line = "BBMgr_ADI_XSR: dtor\n";
}

BBMgr_ADI_XSR::~BBMgr_ADI_XSR() {
  delete[] m_pMapHeaderBuf;
  m_pMapHeaderBuf = nullptr;
}

void BBMgr_ADI_XSR::Initialize() {
  dbgprintf("BBMgr_ADI_XSR::Initialize\n");
  const char* file = FileName();
  InitializeBuffers();
  if (!m_pMapHeaderBuf) m_pMapHeaderBuf = NewPage();

  SFValueGetPrivate(m_spec_func_RBA_start, &m_usRBAStartNo, __LINE__, file);
  SFValueGetPrivate(m_spec_func_RBA_size, &m_usRBABlkAmount, __LINE__, file);
  SFValueGetPrivate("BootCode SizeBlock", &m_dwBootLoaderBlks, __LINE__, file);
  gbbm::Post(*this, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d m_dwBootLoaderBlks = %d", (int)m_usRBAStartNo,
             (int)m_usRBABlkAmount, (int)m_dwBootLoaderBlks);
  gbbm::Post(*this, "m_UnlockedAreaStartBlk=%d", (int)m_UnlockedAreaStartBlk);

  const u32 N = m_dev_blocks, R = m_usRBAStartNo, C = m_usRBABlkAmount, L = m_UnlockedAreaStartBlk;
  if (m_img_blocks > N) Fail("Image blks exceed device blks");
  if ((u64)R + C > N) Fail("RBA area exceeds device size.");
  if (L < kBootBlocks) Fail("Start of second partition is below UBA start");
  if (L >= R) Fail("Start of second partition overlaps with RBA area");
  if (m_dwBootLoaderBlks >= kBootBlocks) Fail("bootloader block size overlaps with XSR area");
  // Logical blocks below R are image blocks, R on the special blocks.
  if (m_img_blocks != R + C) Fail("Image blks must end at the end of the RBA area");
  m_usUBABlkAmount = m_img_blocks - C;

  NominalSpecialBlocks();
  for (u32 b = m_dwBootLoaderBlks; b < kBootBlocks; ++b) m_api_p->BlockEnableSet(1, b, false);
  for (u32 b = R; b < R + kSpecialBlocks; ++b) m_api_p->BlockEnableSet(1, b, true);
  for (u32 b = R + kSpecialBlocks; b < N; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
}

int BBMgr_ADI_XSR::BadBlocksReadNotify() {
  dbgprintf("BBMgr_ADI_XSR::Initialize\n");
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  bool stop = false;
  char line[160];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const u32 n = m_bb_listed[i];
    const int d = SocketNumChange(i + 1);
    if (n > m_blk_bad_max) {
      std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", (int)n, d,
                    (int)m_blk_bad_max);
      if (!bbcommon::FailSocket(*this, line, i, 0, 1)) stop = true;
      continue;
    }
    u32 boot_bad = 0;
    for (u32 k = 0; k < n; ++k)
      if (m_bb_list[i][k].dwBlock < kBootBlocks) ++boot_bad;
    if (boot_bad > kBootBlocks - m_dwBootLoaderBlks) {
      // The number shown is the count of bad blocks in the boot area.
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks in BootLoader Area on the device need:%d blocks of padding on DUT%d \n",
                    (int)boot_bad, d);
      if (!bbcommon::FailSocket(*this, line, i, 0, 1)) stop = true;
    }
  }
  if (stop) return 1;
  return PCBBufferGenerate();
}

void BBMgr_ADI_XSR::BlockNumTranslate(u32 b, u32 out[MAX_SOCKET_NUM]) {
  if (b > NumBlocksProgGet()) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  if (b < kBootBlocks) {
    // Skip inside the boot area; block 0 is never skipped.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u32 r = b, lo = 0, count;
      do {
        count = 0;
        for (u32 i = 0; i < m_bb_listed[s]; ++i) {
          const u32 x = m_bb_list[s][i].dwBlock;
          if (x >= lo && x <= r && x != 0) ++count;
        }
        lo = r + 1;
        r += count;
      } while (count);
      out[s] = r;
    }
    return;
  }
  BBMgr_GBBM2_PIA_RFS121::BlockNumTranslate(b, out);
}

void BBMgr_ADI_XSR::BuildSocketPages(int s) {
  BuildPcb(m_pULockPCHBuf[s], "ULOCKPCH", m_second_UPCB_blk[s]);
  BuildParti(m_pXSRPartiBuf[s]);
  BuildPcb(m_pLockPCHDBuf[s], "LOCKPCHD", m_second_LPCB_blk[s]);
  BuildMap(m_pUnlockedMapBuf[s], s, m_UnlockedAreaStartBlk, m_usRBAStartNo);
  BuildMap(m_pLockedMapBuf[s], s, kBootBlocks, m_UnlockedAreaStartBlk);
  for (u32 k = 0; k < kPiaKinds; ++k) FinishPage(KindBuf(k, s), (u8)k);
  std::memset(m_pMapHeaderBuf, 0xFF, m_PageBufSize);
  m_pMapHeaderBuf[0] = 0xFE, m_pMapHeaderBuf[1] = 0xFC, m_pMapHeaderBuf[2] = 0x01, m_pMapHeaderBuf[3] = 0x00;
  FinishPage(m_pMapHeaderBuf, KIND_MAP_HEADER);
}

void BBMgr_ADI_XSR::SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) {
  gbbm::LargeSpare(*this, page, spare, kind, {KIND_MAP_HEADER + 1u, GetECC, 3}, FileName());
}

void BBMgr_ADI_XSR::LargeSpecialPages(u32 d, u32 page, u8* page_p[MAX_SOCKET_NUM]) {
  const bool upcb1 = d == 2, lpcb = d == 4;
  if (page > 1 || !(upcb1 || lpcb)) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* dst = StartLargePage(s, d, page);
    const u8* second = page == 1 ? m_pMapHeaderBuf : lpcb ? m_pXSRPartiBuf[s] : nullptr;
    if (second)
      for (u32 j = 2; j < 4; ++j) PutSlot(dst, j, second, kSector);
    page_p[s] = dst;
  }
}
