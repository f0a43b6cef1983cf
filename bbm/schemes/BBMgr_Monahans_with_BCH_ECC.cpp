#include "BBMgr_Monahans_with_BCH_ECC.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "Bch15.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_with_BCH_ECC"

BB_SCHEME_UNIT(BBMgr_Monahans_with_BCH_ECC, "Monahans with BCH ECC", 0xf8, "..\\BBMgr_Monahans_with_BCH_ECC");

BBMgr_Monahans_with_BCH_ECC::BBMgr_Monahans_with_BCH_ECC(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwReservedNum(16),
      m_dwReservedNext(dev_blocks),
      m_bEccUpdate(0),
      m_bForceFillFF(0),
      m_pdwReplBlk(),
      m_pBBTablePage() {}

BBMgr_Monahans_with_BCH_ECC::~BBMgr_Monahans_with_BCH_ECC() {
  nrtable::Release(*this, m_pdwReplBlk, m_pBBTablePage);
  dbgprintf("BBMgr_Monahans: dtor\n");
}

void BBMgr_Monahans_with_BCH_ECC::Initialize() {
  dbgprintf("BBMgr_Monahans::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  // The code covers 2080 bytes and its parity ends at spare byte 61.
  if (m_mainarea_sz_bytes < 2048)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Only Large page devices supportted by this BBM now");
  nrtable::MonInitialize(*this, m_dwReservedNum, m_dwReservedNext, m_bEccUpdate, m_bForceFillFF, m_pdwReplBlk,
                         m_pBBTablePage, THIS_FILE);
}

void BBMgr_Monahans_with_BCH_ECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Monahans_with_BCH_ECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32) {
  nrtable::Translate(*this, block_num, translated_block_nums, m_pdwReplBlk, __LINE__, THIS_FILE);
}

u32 BBMgr_Monahans_with_BCH_ECC::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_dwReservedNum;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgr_Monahans_with_BCH_ECC::SpareCode(u8* page) const {
  nrtable::SpareBootRomBch(*this, page, true);
}

void BBMgr_Monahans_with_BCH_ECC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                        ImagePageInfo& req) {
  std::function<void(u8*)> spare;
  if (m_bEccUpdate) spare = [this](u8* p) { SpareCode(p); };
  nrtable::TablePageData(*this, block_num, page, mode, page_p, req, m_dwReservedNum, m_bForceFillFF != 0,
                         m_pBBTablePage, spare, THIS_FILE);
}

void BBMgr_Monahans_with_BCH_ECC::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

int BBMgr_Monahans_with_BCH_ECC::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  if (nrtable::BuildAll(*this, m_dwReservedNum, m_dwReservedNext, 0, true, m_pdwReplBlk, m_pBBTablePage, false))
    result = 1;
  return result;
}
