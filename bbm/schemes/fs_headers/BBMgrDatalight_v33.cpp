#include "BBMgrDatalight_v33.h"

#include "BBDatalightHeader.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define DL33_FILE "BBMgr_Datalight_v33"

BB_SCHEME_UNIT(BBMgrDatalight_v33, "Datalight FlashFX Pro 3.3", 0xce, "..\\BBMgr_Datalight_v33");

// The header block is the image's last block but one, in the lower reserve block.
BBMgrDatalight_v33::BBMgrDatalight_v33(BB_SCHEME_CTOR_ARGS)
    : BBDatalightHeaderMgr(BB_SCHEME_CTOR_PASS, DL33_FILE, 2, false) {}

BBMgrDatalight_v33::~BBMgrDatalight_v33() { dbgprintf("BBMgrDatalight_v33: dtor\n"); }

u32 BBMgrDatalight_v33::HeaderCrc(const u8* data, u32 length) { return dlhdr::Crc(data, length); }

void BBMgrDatalight_v33::Initialize() {
  const u32 R = ReserveSetUp(24);
  BadBlockMgr::Initialize();
  HeaderBuffersSetUp(R);
}

int BBMgrDatalight_v33::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  return HeaderBlocksFind();
}

void BBMgrDatalight_v33::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (!IsHeaderPage(block_num, page)) return;
  u8* image = page_p[0];
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    dlhdr::HeaderPage(*this, m_pPageBuf[s], image, m_pHeaderBuf[s], page);
    page_p[s] = m_pPageBuf[s];
  }
}
