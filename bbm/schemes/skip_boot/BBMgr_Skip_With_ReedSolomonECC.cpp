#include "BBMgr_Skip_With_ReedSolomonECC.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_With_ReedSolomonECC"

BB_SCHEME_UNIT(BBMgr_Skip_With_ReedSolomonECC, "Skip With ReedSolomonECC", 0xf2, "..\\BBMgr_Skip_With_ReedSolomonECC");

namespace {
const u32 kTranslateLine = 354;
}

BBMgr_Skip_With_ReedSolomonECC::BBMgr_Skip_With_ReedSolomonECC(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS), m_wExtraBlock(0), m_bSetBBTable(false), m_dwMarkPos(24), m_pListPage() {}

BBMgr_Skip_With_ReedSolomonECC::~BBMgr_Skip_With_ReedSolomonECC() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p && m_pListPage[s]) m_api_p->MemFree(m_pListPage[s]);
    m_pListPage[s] = nullptr;
  }
  dbgprintf("BBMgr_MTK6516: dtor\n");
}

void BBMgr_Skip_With_ReedSolomonECC::Initialize() {
  BadBlockMgr::Initialize();
  u32 v;
  if (m_api_p->SFValueGet("BB: mark position", &v)) m_dwMarkPos = v == 0x0FFFFFFF ? 24 : v;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pListPage[s]) m_pListPage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_pListPage[s]) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
      return;
    }
    std::memset(m_pListPage[s], 0, m_page_sz_bytes);
  }
  m_wExtraBlock = (u16)(NumBlocksProgGet() - 1);
  dbgprintf("BBMgr_Skip_With_Hamming_ECC::Initialize\n");
}

u32 BBMgr_Skip_With_ReedSolomonECC::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this) + 1; }

void BBMgr_Skip_With_ReedSolomonECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_With_ReedSolomonECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM],
                                                       u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          kTranslateLine, FILE_NAME, m_dwShortMask);
}

void BBMgr_Skip_With_ReedSolomonECC::SwapBuff(u8* buffer, u32 count) {
  for (u32 i = 0; i + 1 < count; i += 2) {
    const u8 t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}

void BBMgr_Skip_With_ReedSolomonECC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                                 u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
}

int BBMgr_Skip_With_ReedSolomonECC::BadBlocksReadNotify() {
  m_bSetBBTable = false;
  m_dwShortMask = 0;
  const int r = BadBlockMgr::BadBlocksReadNotify();
  // A socket whose last block would pass the device fails here, not in the job.
  if (!r) m_dwShortMask = bbcommon::FailShortSockets(*this, NumBlocksProgGet() - 1, m_dev_blocks);
  m_bSetBBTable = true;
  dbgprintf("m_bSetBBTable = %d\n", 1);
  return r;
}
