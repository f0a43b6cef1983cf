#include "BBMgr_Monahans_InternalECC.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "BitCodes.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_InternalECC"

BB_SCHEME_UNIT(BBMgr_Monahans_InternalECC, "Monahans with InternalECC", 0xe6, "..\\BBMgr_Monahans_InternalECC");

BBMgr_Monahans_InternalECC::BBMgr_Monahans_InternalECC(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwReservedNum(16),
      m_dwReservedNext(dev_blocks),
      m_bEccUpdate(0),
      m_bForceFillFF(0),
      m_pdwReplBlk(),
      m_pBBTablePage() {}

BBMgr_Monahans_InternalECC::~BBMgr_Monahans_InternalECC() {
  nrtable::Release(*this, m_pdwReplBlk, m_pBBTablePage);
  dbgprintf("BBMgr_Monahans_InternalECC: dtor\n");
}

void BBMgr_Monahans_InternalECC::Initialize() {
  dbgprintf("BBMgr_Monahans_InternalECC::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  nrtable::MonInitialize(*this, m_dwReservedNum, m_dwReservedNext, m_bEccUpdate, m_bForceFillFF, m_pdwReplBlk,
                         m_pBBTablePage, THIS_FILE);
}

void BBMgr_Monahans_InternalECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Monahans_InternalECC::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32) {
  nrtable::Translate(*this, block_num, translated_block_nums, m_pdwReplBlk, __LINE__, THIS_FILE);
}

u32 BBMgr_Monahans_InternalECC::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_dwReservedNum;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgr_Monahans_InternalECC::SpareCode(u8* page) const {
  nrtable::SpareInternalEccHoles(*this, page);
}

void BBMgr_Monahans_InternalECC::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                        ImagePageInfo& req) {
  std::function<void(u8*)> spare;
  if (m_bEccUpdate) spare = [this](u8* p) { SpareCode(p); };
  nrtable::TablePageData(*this, block_num, page, mode, page_p, req, m_dwReservedNum, m_bForceFillFF != 0,
                         m_pBBTablePage, spare, THIS_FILE);
}

void BBMgr_Monahans_InternalECC::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

int BBMgr_Monahans_InternalECC::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  if (nrtable::BuildAll(*this, m_dwReservedNum, m_dwReservedNext, 0, true, m_pdwReplBlk, m_pBBTablePage, false))
    result = 1;
  return result;
}

int BBMgr_Monahans_InternalECC::QueryExpOnChipECCState(int block) {
  (void)block;
  return 15;
}
