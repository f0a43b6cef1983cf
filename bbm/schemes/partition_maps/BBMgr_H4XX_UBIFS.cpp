#include "BBMgr_H4XX_UBIFS.h"

#include "BBSchemeRegistry.h"

BB_SCHEME_UNIT(BBMgr_H4XX_UBIFS, "H4XX UBIFS Style", 0x104, "..\\BBMgr_H4XX_UBIFS");

void BBMgr_H4XX_UBIFS::PrepareHeaders() {
  for (u32 i = 0; i < m_layout.m_used; ++i) {
    if (!m_layout.Ubi(i)) continue;
    // A later Initialize refills the page it already has.
    if (!m_pHeaderPage[i]) m_pHeaderPage[i] = AllocPage();
    u8* p = m_pHeaderPage[i];
    m_api_p->ImageBufGet((u64)(i + 1) * m_page_sz_bytes, &p, m_page_sz_bytes);
  }
}
