#include "BBMgr_Skip_MLC3.h"

#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MLC3_FILE "BBMgr_Skip_MLC3"

BB_SCHEME_UNIT(BBMgr_Skip_MLC3, "Skip bad blocks MLC3", 0x8b, "..\\BBMgr_Skip_MLC3");

namespace {
const u32 kOpProgram = 3;  // the host's current-operation code while programming
}

BBMgr_Skip_MLC3::BBMgr_Skip_MLC3(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_pBlankPage(new (std::nothrow) u8[m_page_sz_bytes ? m_page_sz_bytes : 1]) {
  if (m_pBlankPage) std::memset(m_pBlankPage, 0xFF, m_page_sz_bytes);
}

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3() {
  dbgprintf("BBMgr_Skip_MLC3: dtor\n");
  delete[] m_pBlankPage;
  m_pBlankPage = nullptr;
}

void BBMgr_Skip_MLC3::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_pBlankPage) bbcommon::Raise(*this, EXC_CONFIG, __LINE__, MLC3_FILE, "Not Enough Available Memory.");
}

u32 BBMgr_Skip_MLC3::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

void BBMgr_Skip_MLC3::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_MLC3::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          __LINE__, MLC3_FILE);
}

void BBMgr_Skip_MLC3::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  const u32* op = m_api_p ? m_api_p->CurrentOpGet() : nullptr;
  if (!op || op[0] != kOpProgram || !page_p[0] || !m_pBlankPage) return;
  if (std::memcmp(page_p[0], m_pBlankPage, m_page_sz_bytes) != 0) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
  dbgprintf("Page Skip on Blk = %d, Page = %d\n", (int)block_num, (int)page);
}

void BBMgr_Skip_MLC3::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}
