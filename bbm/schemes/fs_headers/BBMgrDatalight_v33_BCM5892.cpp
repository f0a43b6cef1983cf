#include "BBMgrDatalight_v33_BCM5892.h"

#include <cstdio>
#include <cstring>

#include "BBDatalightHeader.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define BCM_FILE "BBMgr_Datalight_v33_BCM5892"

BB_SCHEME_UNIT(BBMgrDatalight_v33_BCM5892, "FlashFX Pro 3.3 with BCM5892", 0xd0, "..\\BBMgr_Datalight_v33_BCM5892");

using dlhdr::kChunk;
using dlhdr::kSpareSig;

BBMgrDatalight_v33_BCM5892::BBMgrDatalight_v33_BCM5892(BB_SCHEME_CTOR_ARGS)
    : BBMgrDatalight_v33(BB_SCHEME_CTOR_PASS), m_ECCStoreFrom_Byte(32) {
  dbgprintf("BBMgrDatalight_v33_BCM5892 construct\n");
}

BBMgrDatalight_v33_BCM5892::~BBMgrDatalight_v33_BCM5892() { dbgprintf("BBMgrDatalight_v33_BCM5892 Destruct()\n"); }

void BBMgrDatalight_v33_BCM5892::Initialize() {
  dbgprintf("BBMgrDatalight_v33_BCM5892 Initialize()\n");
  BBMgrDatalight_v33::Initialize();
  const u32 main = m_mainarea_sz_bytes;
  m_ECCStoreFrom_Byte = main == 512 ? 8 : 32;
  u32 v = 0;
  if (m_api_p->SFValueGet("ECC store from", &v)) {
    // The chunk codes and the two spare-code bytes all lie in the spare area.
    const s64 limit = (s64)m_spare_sz_bytes - 3 * (s64)(main / kChunk) - 1;
    if ((s64)v < limit) {
      m_ECCStoreFrom_Byte = (u16)v;
    } else {
      char warn[96];
      std::snprintf(warn, sizeof warn, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                    (int)v, (int)(limit - 1));
      PostLine(warn);
    }
  }
  char line[80];
  std::snprintf(line, sizeof line, "ECC result store from #%d byte of spare area, 0 based.\n", m_ECCStoreFrom_Byte);
  PostLine(line);
}

int BBMgrDatalight_v33_BCM5892::BadBlocksReadNotify() { return BBMgrDatalight_v33::BadBlocksReadNotify(); }

void BBMgrDatalight_v33_BCM5892::PatchHeaderPage(u8* page) {
  const u32 main = m_mainarea_sz_bytes;
  const u32 spare_bytes = m_spare_sz_bytes;
  u32 covered;  // spare bytes under the spare code
  if (main == 512) {
    covered = 8;
  } else if (main == 2048) {
    covered = 32;
  } else {
    Raise(EXC_CONFIG, __LINE__, BCM_FILE, "Page size note supported yet!\n");
    return;
  }
  const u32 chunks = main / kChunk;
  const u32 E = m_ECCStoreFrom_Byte;
  if ((u64)E + 3 * chunks + 2 > spare_bytes || covered > spare_bytes) {
    Raise(EXC_CONFIG, __LINE__, BCM_FILE, "ECC result does not fit the spare area.");
    return;
  }
  BBMgr_SwapEndian(page, m_page_bytes, nullptr, 0);
  u8* spare = page + main;
  if (main == 512) {
    std::memcpy(spare, kSpareSig, 4);
    spare[4] = 0x0F;
  } else {
    spare[1] = 0x0F;
    std::memcpy(spare + 2, kSpareSig, 4);
  }
  dlhdr::PutChunkCodes(page, main, spare + E);
  u8 block[kChunk];
  std::memset(block, 0xFF, sizeof block);
  std::memcpy(block, spare, covered);
  const u32 v = ::NANDCalcSwEcc(block, kChunk);
  const u8 x = (u8)~v, y = (u8)~(v >> 8), z = (u8)~(v >> 16);
  spare[E + 3 * chunks] = x;
  spare[E + 3 * chunks + 1] = (u8)((y >> 4) | ((z << 4) & 0xF0));
  BBMgr_SwapEndian(page, m_page_bytes, nullptr, 0);
}

void BBMgrDatalight_v33_BCM5892::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                             u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BBMgrDatalight_v33::PageDataGet(block_num, page, mode, page_p, req);
  if (!IsHeaderPage(block_num, page)) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) PatchHeaderPage(page_p[s]);
}
