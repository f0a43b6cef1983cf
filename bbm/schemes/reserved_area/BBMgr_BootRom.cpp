#include "BBMgr_BootRom.h"

#include "BBNRTable.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_BootRom"

BB_SCHEME_UNIT(BBMgr_BootRom, "Boot Rom", 0xe1, "..\\BBMgr_BootRom");

BBMgr_BootRom::BBMgr_BootRom(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwReservedNum(2 * dev_blocks / 100),
      m_dwReservedNext(dev_blocks),
      m_dwReservedStart(dev_blocks - 2 * dev_blocks / 100),
      m_bEccUpdate(1),
      m_bReservedDown(1),
      m_pdwReplBlk(),
      m_pBBTablePage() {}

BBMgr_BootRom::~BBMgr_BootRom() {
  nrtable::Release(*this, m_pdwReplBlk, m_pBBTablePage);
  dbgprintf("BBMgr_BootRom: dtor\n");
}

void BBMgr_BootRom::Initialize() {
  dbgprintf("BBMgr_BootRom::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  // The code covers 2080 bytes and ends at spare byte 61.
  if (m_spare_sz_words * m_dev_word_size != 64 || m_mainarea_sz_bytes < 2048)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Only Large page devices supportted by this BBM now");
  if (!m_api_p->SFValueGet("RBA area: Number of blocks", &m_dwReservedNum))
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Missed Special Feature 'RBA area: Number of blocks'");
  if (m_dwReservedNum > m_dev_blocks)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "the value of 'RBA area: Number of blocks' is over range!");
  // The table may not run into the image bytes it is merged with past the main area.
  if ((u64)m_dwReservedNum * 4 + 4 >= m_mainarea_sz_bytes)
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "No Enough space for the BB table\n");
  dbgprintf("Number of Reserved blocks=#%d\n", (int)m_dwReservedNum);
  u32 v = 0;
  if (m_api_p->SFValueGet("Reserved block direction", &v)) m_bReservedDown = v == 1 ? 1 : 0;
  if (m_api_p->SFValueGet("RBA area: Start block", &v)) {
    m_dwReservedStart = v;
    if ((u64)v + m_dwReservedNum < m_dev_blocks) m_dwReservedNext = v + m_dwReservedNum;
  }
  for (u32 b = m_dev_blocks - m_dwReservedNum; b < m_dev_blocks; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
  nrtable::Allocate(*this, m_dwReservedNum, m_pdwReplBlk, m_pBBTablePage, __LINE__, THIS_FILE);
}

void BBMgr_BootRom::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_BootRom::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32) {
  nrtable::Translate(*this, block_num, translated_block_nums, m_pdwReplBlk, __LINE__, THIS_FILE);
}

u32 BBMgr_BootRom::NumBlocksProgGet() {
  const u32 avail = m_dev_blocks - m_dwReservedNum;
  return m_img_blocks < avail ? m_img_blocks : avail;
}

void BBMgr_BootRom::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req) {
  nrtable::TablePageData(*this, block_num, page, mode, page_p, req, m_dwReservedNum, false, m_pBBTablePage,
                         [this](u8* p) { nrtable::SpareBootRomBch(*this, p, false); }, THIS_FILE);
}

void BBMgr_BootRom::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

int BBMgr_BootRom::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  return nrtable::BuildAll(*this, m_dwReservedNum, m_dwReservedNext, m_dwReservedStart, m_bReservedDown != 0,
                           m_pdwReplBlk, m_pBBTablePage, true);
}
