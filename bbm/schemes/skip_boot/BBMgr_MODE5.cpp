#include "BBMgr_MODE5.h"

#include "BBSchemeRegistry.h"
#include "SignedList.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_MODE5"

BB_SCHEME_UNIT(BBMgr_MODE5, "Techsonic Mode5 style", 0x48, "..\\BBMgr_MODE5");

BBMgr_MODE5::BBMgr_MODE5(BB_SCHEME_CTOR_ARGS) : SignedListMgr(BB_SCHEME_CTOR_PASS, FILE_NAME) {}

BBMgr_MODE5::~BBMgr_MODE5() { dbgprintf("BBMgr_MODE5: dtor\n"); }

void BBMgr_MODE5::Initialize() {
  SignedListMgr::Initialize();
  // The last logical block is programmed and erased.
  const u32 count = NumBlocksProgGet();
  if (count > 0) {
    m_api_p->BlockEnableSet(1, count - 1, true);
    m_api_p->BlockEnableSet(0, count - 1, true);
  }
  m_api_p->BlockEnableUpdate();
}

int BBMgr_MODE5::BadBlocksReadNotify() {
  // The count field and the page must hold the whole list.
  const u32 fit = (ListPageBytes() - 20) / 2;
  const int r = JudgeSockets(fit < 0xFFFE ? fit : 0xFFFE);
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
