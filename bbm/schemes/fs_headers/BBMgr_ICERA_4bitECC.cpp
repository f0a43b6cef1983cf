#include "BBMgr_ICERA_4bitECC.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define ICERA4_FILE "BBMgr_ICERA_4bitECC"

BB_SCHEME_UNIT(BBMgr_ICERA_4bitECC, "BBM ICERA 4bit ECC", 0xf0, "..\\BBMgr_ICERA_4bitECC");

BBMgr_ICERA_4bitECC::BBMgr_ICERA_4bitECC(BB_SCHEME_CTOR_ARGS) : BBIceraBase(BB_SCHEME_CTOR_PASS, ICERA4_FILE) {}

BBMgr_ICERA_4bitECC::~BBMgr_ICERA_4bitECC() { dbgprintf("BBMgr_ICERA_4bitECC: dtor\n"); }

int BBMgr_ICERA_4bitECC::Calculate4bitECC(u8* page) {
  ecc::BBMgr_ICERA_4bitECC::PageGeometry geo;
  geo.host.api = m_api_p;
  geo.host.file = ICERA4_FILE;
  geo.page_sz_bytes = m_page_sz_bytes;
  geo.mainarea_sz_bytes = m_mainarea_sz_bytes;
  geo.dev_word_size = m_dev_word_size;
  return ecc::BBMgr_ICERA_4bitECC::Calculate4bitECC(geo, page);
}

u8* BBMgr_ICERA_4bitECC::AddCodes(int s, const u8* page) {
  u8* e = m_pEccPage[s];
  std::memset(e, 0xFF, m_page_sz_bytes);
  std::memcpy(e, page, m_page_sz_bytes);
  Calculate4bitECC(e);
  return e;
}

void BBMgr_ICERA_4bitECC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                      ImagePageInfo& req) {
  HeaderCopyPages(
      block_num, page, mode, page_p, req, true, [](const u8* d, int n) { return CalculateChecksumI4(d, n); },
      [this](int s, const u8* pg) { return AddCodes(s, pg); });
}

int BBMgr_ICERA_4bitECC::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  if (index < 0 || (u32)index >= m_dwNumHeaderCpy) return 0;
  u8* saved = static_cast<u8*>(m_api_p->MemAlloc(m_spare_sz_bytes ? m_spare_sz_bytes : 1));
  if (!saved) {
    Raise(EXC_CONFIG, __LINE__, m_name, "Not Enough Available Memory.");
    return 0;
  }
  struct HostBlock {
    FlashProgAPI* api;
    void* p;
    ~HostBlock() { api->MemFree(p); }
  } hold{m_api_p, saved};
  const u16 active = ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !page_bufs[s]) continue;
    u8* e = m_pEccPage[s];
    std::memset(e, 0xFF, m_page_sz_bytes);
    WordsToPage(e, page_bufs[s]);
    std::memcpy(saved, e + m_mainarea_sz_bytes, m_spare_sz_bytes);
    Calculate4bitECC(e);
    if (std::memcmp(saved, e + m_mainarea_sz_bytes, m_spare_sz_bytes) != 0) {
      CopyUnreadable(s);
      continue;
    }
    BitmapMerge(s, page_bufs[s]);
  }
  m_dwTableIndex = index;
  return 1;
}
