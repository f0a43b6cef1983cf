#include "BBMgr_Datalight_FlashFX_Tera.h"

#include <cstdio>
#include <cstring>

#include "BBDatalightHeader.h"
#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define TERA_FILE "BBMgr_Datalight_FlashFX_Tera"

BB_SCHEME_UNIT(BBMgr_Datalight_FlashFX_Tera, "Datalight FlashFX Tera", 0x107, "..\\BBMgr_Datalight_FlashFX_Tera");

using dlhdr::kChunk;
using dlhdr::kSpareSig;

// The header block is the image's last block, in the upper reserve block.
BBMgr_Datalight_FlashFX_Tera::BBMgr_Datalight_FlashFX_Tera(BB_SCHEME_CTOR_ARGS)
    : BBDatalightHeaderMgr(BB_SCHEME_CTOR_PASS, TERA_FILE, 1, true), m_ECCStoreFrom_Byte(0) {}

BBMgr_Datalight_FlashFX_Tera::~BBMgr_Datalight_FlashFX_Tera() { dbgprintf("BBMgr_Datalight_FlashFX_Tera: dtor\n"); }

void BBMgr_Datalight_FlashFX_Tera::Initialize() {
  const u32 R = ReserveSetUp(20);
  u32 v = 0;
  if (!m_api_p->SFValueGet("ECC store from", &v)) {
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, "<<ECC store from>> missed, check Database !!!");
    return;
  }
  m_ECCStoreFrom_Byte = v;
  dbgprintf("m_ECCStoreFrom_Byte = %x\n", (unsigned)m_ECCStoreFrom_Byte);
  // Every chunk code lies in the spare area.
  const u64 end = (u64)m_ECCStoreFrom_Byte + 3 * (u64)(m_mainarea_sz_bytes / kChunk);
  if (end > m_spare_sz_bytes) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                  (int)v, (int)m_spare_sz_bytes - 3 * (int)(m_mainarea_sz_bytes / kChunk));
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, msg);
    return;
  }

  BadBlockMgr::Initialize();
  HeaderBuffersSetUp(R);
}

int BBMgr_Datalight_FlashFX_Tera::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  return HeaderBlocksFind();
}

void BBMgr_Datalight_FlashFX_Tera::PatchHeaderPage(u8* page) {
  const u32 main = m_mainarea_sz_bytes;
  if (main != 512 && main != 2048) {
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, nullptr);
    return;
  }
  const u32 marks_end = main == 512 ? 13 : 46;  // the C2 C2 bytes end there
  if (m_spare_sz_bytes < marks_end) {
    Raise(EXC_DATABASE, __LINE__, TERA_FILE, nullptr);
    return;
  }
  BBMgr_SwapEndian(page, m_page_bytes, nullptr, 0);
  u8* spare = page + main;
  if (main == 512) {
    std::memcpy(spare, kSpareSig, 4);
    spare[4] = 0x0F;
    spare[5] = 0xFF;
    spare[11] = spare[12] = 0xC2;
  } else {
    spare[0] = 0xFF;
    spare[1] = 0x0F;
    std::memcpy(spare + 2, kSpareSig, 4);
    spare[44] = spare[45] = 0xC2;
  }
  dlhdr::PutChunkCodes(page, main, spare + m_ECCStoreFrom_Byte);
  BBMgr_SwapEndian(page, m_page_bytes, nullptr, 0);
}

void BBMgr_Datalight_FlashFX_Tera::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                               u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (!IsHeaderPage(block_num, page)) return;
  u8* image = page_p[0];
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    dlhdr::HeaderPage(*this, m_pPageBuf[s], image, m_pHeaderBuf[s], page);
    PatchHeaderPage(m_pPageBuf[s]);
    page_p[s] = m_pPageBuf[s];
  }
}
