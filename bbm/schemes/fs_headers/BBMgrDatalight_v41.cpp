#include "BBMgrDatalight_v41.h"

#include <cstdio>
#include <initializer_list>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgrDatalight_v41, "Datalight FlashFX Pro 4.1", 0xd2, "..\\BBMgr_Datalight_v41");

namespace {
const u32 kChunk = 512;
}

BBMgrDatalight_v41::BBMgrDatalight_v41(BB_SCHEME_CTOR_ARGS)
    : BBMgrDatalight_v3(BB_SCHEME_CTOR_PASS),
      m_ECC1StoreFrom_Byte(12),
      m_ECC2StoreFrom_Byte(8),
      m_BlockStatus_Byte(7),
      m_bHWECC(0),
      m_bHeaderECC(1) {
  m_ecc.file = "BBMgr_Datalight_v41";
  dbgprintf("BBMgrDatalight_v41 construct\n");
}

BBMgrDatalight_v41::~BBMgrDatalight_v41() { dbgprintf("BBMgrDatalight_v41 Destruct()\n"); }

void BBMgrDatalight_v41::Initialize() {
  dbgprintf("BBMgrDatalight_v41 Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  m_ECC1StoreFrom_Byte = 12;
  m_ECC2StoreFrom_Byte = 8;
  m_bHWECC = 0;
  m_bHeaderECC = 1;
  const u64 spare = SpareBytes();
  u32 v = 0;
  if (m_api_p->SFValueGet("ECC1 store from", &v) && (u64)v + 3 <= spare) m_ECC1StoreFrom_Byte = (u16)v;
  if (m_api_p->SFValueGet("ECC2 store from", &v) && (u64)v + 3 <= spare) m_ECC2StoreFrom_Byte = (u16)v;
  m_BlockStatus_Byte = (u16)(m_ECC2StoreFrom_Byte - 1);
  if (m_api_p->SFValueGet("Hardware ECC", &v) && v == 1) {
    m_bHWECC = 1;
    m_BlockStatus_Byte = 3;
  }
  // A position beyond 16 bits names no spare byte.
  if (m_api_p->SFValueGet("Block Status Position", &v)) m_BlockStatus_Byte = v > 0xFFFF ? 0xFFFF : (u16)v;
  if (m_api_p->SFValueGet("FlashFX: Header ECC", &v) && v == 0) m_bHeaderECC = 0;

  char line[128];
  if (m_bHWECC)
    std::snprintf(line, sizeof line, "HW ECC will be used for the header.");
  else
    std::snprintf(line, sizeof line, "Two copies of ECC result stored from #%d and #%d of spare area, 0 based.",
                  m_ECC1StoreFrom_Byte, m_ECC2StoreFrom_Byte);
  PostLine(line);
  if (spare > m_BlockStatus_Byte) {
    std::snprintf(line, sizeof line,
                  "Block Status is stored at #%dth byte of spare area, 0 based. will be updated", m_BlockStatus_Byte);
    PostLine(line);
  }
}

void BBMgrDatalight_v41::PatchMapPage(u8* page) {
  const u32 main = MainBytes();
  const u32 spare = SpareBytes();
  if (spare > m_BlockStatus_Byte) page[main + m_BlockStatus_Byte] = 0x0F;
  if (m_bHWECC) return;
  BBMgr_SwapEndian(page, m_BMPBufSize, nullptr, 0);
  const u32 a = m_ECC1StoreFrom_Byte, b = m_ECC2StoreFrom_Byte;
  const u32 distance = a > b ? a - b : b - a;
  // Whole chunks of the main area only.
  for (u32 k = 0; kChunk * (k + 1) <= main; ++k) {
    if (3 * k + 3 > distance) break;  // the two copies would overlap
    const u32 d = DclEccGenerate(page + kChunk * k, kChunk);
    const u8 code[3] = {(u8)(d >> 14), (u8)(d >> 6), (u8)((d << 2) | 3)};
    for (u32 at : {a + 3 * k, b + 3 * k}) {
      if ((u64)at + 3 > spare) continue;
      for (int i = 0; i < 3; ++i) page[main + at + i] = code[i];
    }
  }
  BBMgr_SwapEndian(page, m_BMPBufSize, nullptr, 0);
}

void BBMgrDatalight_v41::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  BBMgrDatalight_v3::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num < m_UBABlocks || page != 0) return;
  if (!m_bHeaderECC) return;
  // The patch is the same on every call: the code covers only the main area.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) PatchMapPage(page_p[s]);
}

int BBMgrDatalight_v41::BadBlocksReadNotify() { return BBMgrDatalight_v3::BadBlocksReadNotify(); }
