#include "BBMgr_ICERA.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_ICERA, "BBM ICERA", 0x98, "..\\BBMgr_ICERA");

BBMgr_ICERA::BBMgr_ICERA(BB_SCHEME_CTOR_ARGS) : BBIceraBase(BB_SCHEME_CTOR_PASS, "BBMgr_ICERA") {}

BBMgr_ICERA::~BBMgr_ICERA() { dbgprintf("BBMgr_ICERA: dtor\n"); }

u8* BBMgr_ICERA::AddCodes(int s, const u8* page) {
  u8* e = m_pEccPage[s];
  std::memset(e, 0xFF, m_page_sz_bytes);
  std::memcpy(e, page, m_page_sz_bytes);
  BBMgr_SwapEndian(e, m_page_sz_bytes, nullptr, 0);
  for (u32 c = 0; c < m_page_sz_bytes / kUnit; ++c) {
    const u32 at = m_mainarea_sz_bytes + 8 + 16 * c;
    if (at + 2 > m_page_sz_bytes) break;
    e[at] = e[at + 1] = 0;
    le16_put(e + at, (u16)mphalnand_ECCCalculate(e + kUnit * c, kUnit));
  }
  BBMgr_SwapEndian(e, m_page_sz_bytes, nullptr, 0);
  return e;
}

void BBMgr_ICERA::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                              ImagePageInfo& req) {
  HeaderCopyPages(
      block_num, page, mode, page_p, req, false, [](const u8* d, int n) { return CalculateChecksumI4(d, n); },
      [this](int s, const u8* pg) { return AddCodes(s, pg); });
}

int BBMgr_ICERA::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  if (index < 0 || (u32)index >= m_dwNumHeaderCpy) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !page_bufs[s]) continue;
    u8* e = m_pEccPage[s];
    WordsToPage(e, page_bufs[s]);
    BBMgr_SwapEndian(e, m_page_sz_bytes, nullptr, 0);
    bool ok = true;
    for (u32 c = 0; c < m_page_sz_bytes / kUnit && ok; ++c) {
      const u32 at = m_mainarea_sz_bytes + 8 + 16 * c;
      if (at + 2 > m_page_sz_bytes) break;
      const u16 stored = le16_get(e + at);
      e[at] = e[at + 1] = 0;
      const u16 real = (u16)mphalnand_ECCCalculate(e + kUnit * c, kUnit);
      if (real != stored) {
        dbgprintf("BBMgr_ICERA::BB_TableAnalyzeResult pageindex = #%d\n", index);
        dbgprintf("dut#%d ecc mismatch while  fragment = 0x%X, ecclocation = #%d offset = #%d\n", s, (unsigned)c,
                  (int)at, (int)(kUnit * c));
        dbgprintf("ecc = 0x%X, realecc = 0x%X\n", (unsigned)real, (unsigned)stored);
        CopyUnreadable(s);
        ok = false;
        break;
      }
      le16_put(e + at, stored);
    }
    if (ok) BitmapMerge(s, page_bufs[s]);
  }
  m_dwTableIndex = index;
  return 1;
}
