#include "BBMgr_Skip_MTK8636.h"

#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define MTK_FILE "BBMgr_Skip_MTK8636"

BB_SCHEME_UNIT(BBMgr_Skip_MTK8636, "Skip MTK8636", 0x122, "..\\BBMgr_Skip_MTK8636");

BBMgr_Skip_MTK8636::BBMgr_Skip_MTK8636(BB_SCHEME_CTOR_ARGS) : BBMgr_Skip(BB_SCHEME_CTOR_PASS), m_pBadBlockInfo(nullptr) {
  dbgprintf("BBMgr_Skip_MTK8636: Ctor\n");
}

BBMgr_Skip_MTK8636::~BBMgr_Skip_MTK8636() {
  dbgprintf("BBMgr_Skip_MTK8636: dtor\n");
  delete[] m_pBadBlockInfo;
  m_pBadBlockInfo = nullptr;
}

void BBMgr_Skip_MTK8636::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_pBadBlockInfo) {
    m_pBadBlockInfo = new (std::nothrow) u8[m_dev_blocks ? m_dev_blocks : 1];
    if (!m_pBadBlockInfo) {
      bbcommon::Raise(*this, EXC_CONFIG, __LINE__, MTK_FILE, "Not Enough Available Memory.");
      return;
    }
    std::memset(m_pBadBlockInfo, 0, m_dev_blocks);
  }
  if (m_dev_word_size != 1) {
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, MTK_FILE, "Current only support 8 bit device.");
    return;
  }
  if (m_page_size != 2048 || m_spare_sz_words != 64)
    bbcommon::Raise(*this, EXC_CONFIG, __LINE__, MTK_FILE, "Current only support 2048+64 8bit.");
}

int BBMgr_Skip_MTK8636::BB_InitialHandleBBMark() {
  if (m_pBadBlockInfo) std::memset(m_pBadBlockInfo, 0, m_dev_blocks);
  return 1;
}

int BBMgr_Skip_MTK8636::BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) {
  (void)block;
  page = index;
  const u32 w = m_mainarea_sz_bytes / 2;
  data[w] = 0x0000;
  data[w + 1] = 0x0000;
  for (u32 i = 0; i < m_page_sz_words; ++i) mask[i] = 0xFFFF;
  mask[w] = 0xFF00;
  mask[w + 1] = 0xFF00;
  return 1;
}

int BBMgr_Skip_MTK8636::BB_MarkAnalyzePageResult(int index, int block, u16* result) {
  (void)index;
  // The engine's scan stays inside the device; anything else has no entry.
  if (!m_pBadBlockInfo || block < 0 || (u32)block >= m_dev_blocks) return 0;
  const u32 w = m_mainarea_sz_bytes / 2;
  const u16 active = (u16)(ActiveDUTMaskGet() & 0xFF);
  const u16 marked = (u16)(active & (u16)(~result[w] | ~result[w + 1]));
  if (marked) m_pBadBlockInfo[block] |= (u8)marked;
  return 0;
}

bool BBMgr_Skip_MTK8636::BB_GetBadBlockInfo(u8* scan) {
  if (!m_pBadBlockInfo || !scan) return false;
  std::memcpy(scan, m_pBadBlockInfo, m_dev_blocks);
  return true;
}
