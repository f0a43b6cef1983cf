#include "BBMgr_Reserve_BBT.h"

#include <cstdio>

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "BitCodes.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Reserve_BBT"

BB_SCHEME_UNIT(BBMgr_Reserve_BBT, "BBM_Reserve_BBT", 0x11e, "..\\BBMgr_Reserve_BBT");

BBMgr_Reserve_BBT::BBMgr_Reserve_BBT(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwReservedNum(16),
      m_dwReservedNext(dev_blocks),
      m_bEccUpdate(0),
      m_bForceFillFF(0),
      m_pdwReplBlk(),
      m_pBBTablePage() {}

BBMgr_Reserve_BBT::~BBMgr_Reserve_BBT() {
  nrtable::Release(*this, m_pdwReplBlk, m_pBBTablePage);
  dbgprintf("BBMgr_Monahans_AtmelECC: dtor\n");
}

void BBMgr_Reserve_BBT::Initialize() {
  dbgprintf("BBMgr_Monahans_AtmelECC::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  nrtable::MonInitialize(*this, m_dwReservedNum, m_dwReservedNext, m_bEccUpdate, m_bForceFillFF, m_pdwReplBlk,
                         m_pBBTablePage, THIS_FILE);
}

void BBMgr_Reserve_BBT::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Reserve_BBT::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32) {
  nrtable::Translate(*this, block_num, translated_block_nums, m_pdwReplBlk, __LINE__, THIS_FILE);
}

u32 BBMgr_Reserve_BBT::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_dwReservedNum;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgr_Reserve_BBT::SpareCode(u8* page) const {
  nrtable::SpareSixByteGroups(*this, page, &ECC_Monahans_6BYTE_2, false);
}

void BBMgr_Reserve_BBT::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                        ImagePageInfo& req) {
  std::function<void(u8*)> spare;
  if (m_bEccUpdate) spare = [this](u8* p) { SpareCode(p); };
  nrtable::TablePageData(*this, block_num, page, mode, page_p, req, m_dwReservedNum, m_bForceFillFF != 0,
                         m_pBBTablePage, spare, THIS_FILE);
}

void BBMgr_Reserve_BBT::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

int BBMgr_Reserve_BBT::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  // Block 4015 must be good.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    bool bad = false;
    for (u32 j = 0; j < m_bb_listed[s]; ++j)
      if (m_bb_list[s][j].dwBlock == 4015) bad = true;
    if (!bad) continue;
    char msg[64];
    std::snprintf(msg, sizeof msg, "Block 4015 is bad on Skt%d \n", SocketNumChange(s + 1));
    PostLine(msg);
    if (!m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
  }
  if (nrtable::BuildAll(*this, m_dwReservedNum, m_dwReservedNext, 0, true, m_pdwReplBlk, m_pBBTablePage, false))
    result = 1;
  return result;
}
