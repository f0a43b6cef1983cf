#include "BBMgr_MODE4.h"

#include "BBSchemeRegistry.h"
#include "SignedList.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_MODE4"

BB_SCHEME_UNIT(BBMgr_MODE4, "Techsonic Mode4 style", 0x35, "..\\BBMgr_MODE4");

BBMgr_MODE4::BBMgr_MODE4(BB_SCHEME_CTOR_ARGS) : SignedListMgr(BB_SCHEME_CTOR_PASS, FILE_NAME) {}

BBMgr_MODE4::~BBMgr_MODE4() { dbgprintf("BBMgr_MODE4: dtor\n"); }

int BBMgr_MODE4::BadBlocksReadNotify() {
  // The count field and the page must hold the whole list.
  const u32 fit = (ListPageBytes() - 19) / 2;
  const int r = JudgeSockets(fit < 254 ? fit : 254);
  if (r) return r;
  static const u8 kSignature[13] = {'N', 'A', 'N', 'D', '1', '2', '8', 'M', 'M', 'O', 'D', 'E', '4'};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pListPage[s];
    const u32 bytes = ListPageBytes();
    signedlist::Head(p, bytes, kSignature);
    // The count takes one byte here; two zero bytes follow it.
    p[16] = (u8)(m_bb_listed[s] + 1);
    p[17] = 0;
    p[18] = 0;
    signedlist::List(*this, s, p, bytes, 19);
  }
  return 0;
}
