#include "BBMgr_MODE5.h"

#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "SignedList.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_MODE5"

BB_SCHEME_UNIT(BBMgr_MODE5, "Techsonic Mode5 style", 0x48, "..\\BBMgr_MODE5");

const char* BBMgr_MODE5::m_spec_func_offset = "device blocks offset";

BBMgr_MODE5::BBMgr_MODE5(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS), m_pListPage(), m_dwDevBlocksOffset(0) {}

BBMgr_MODE5::~BBMgr_MODE5() {
  dbgprintf("BBMgr_MODE5: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pListPage[s];
    m_pListPage[s] = nullptr;
  }
}

void BBMgr_MODE5::Initialize() {
  BadBlockMgr::Initialize();
  signedlist::Allocate(*this, m_pListPage, ListPageBytes(), FILE_NAME);
  m_dwDevBlocksOffset = 0;
  m_api_p->SFValueGet(m_spec_func_offset, &m_dwDevBlocksOffset);
  // The last logical block is programmed and erased.
  const u32 count = NumBlocksProgGet();
  if (count > 0) {
    m_api_p->BlockEnableSet(1, count - 1, true);
    m_api_p->BlockEnableSet(0, count - 1, true);
  }
  m_api_p->BlockEnableUpdate();
}

u32 BBMgr_MODE5::NumBlocksReadGet() { return signedlist::ImageBlocks(*this, m_dwDevBlocksOffset); }

u32 BBMgr_MODE5::NumBlocksProgGet() { return NumBlocksReadGet() + (m_dwDevBlocksOffset == 0 ? 1 : 0); }

void BBMgr_MODE5::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  if (m_dwDevBlocksOffset == 0 && block_num + 1 == NumBlocksProgGet())
    BBMgr_Skip::BlockNumTranslate(0, translated_block_nums);
  else
    BBMgr_Skip::BlockNumTranslate(block_num + m_dwDevBlocksOffset + 1, translated_block_nums);
}

void BBMgr_MODE5::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                              ImagePageInfo& req) {
  const u32 count = NumBlocksProgGet();
  if (count < block_num || m_pages_per_block < page) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
    return;
  }
  if (m_dwDevBlocksOffset == 0 && block_num + 1 == count && page < m_pages_per_block) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pListPage[s];
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

int BBMgr_MODE5::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  static const u8 kSignature[13] = {'N', 'A', 'N', 'D', '0', '0', '2', 'G', 'M', 'O', 'D', 'E', '5'};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pListPage[s];
    const u32 bytes = ListPageBytes();
    signedlist::Head(p, bytes, kSignature);
    // The count takes two bytes here; two zero bytes follow it.
    const u32 count = m_bb_listed[s] + 1;
    p[16] = (u8)count;
    p[17] = (u8)(count >> 8);
    p[18] = 0;
    p[19] = 0;
    signedlist::List(*this, s, p, bytes, 20);
  }
  return 0;
}
