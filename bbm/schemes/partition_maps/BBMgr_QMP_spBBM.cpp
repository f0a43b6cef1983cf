#include "BBMgr_QMP_spBBM.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define SPBBM_FILE "BBMgr_QMPwithSpecialBBM"

BB_SCHEME_UNIT(BBMgr_QMP_spBBM, "QMP with Special BB Mark", 0xdb, "..\\BBMgr_QMPwithSpecialBBM");

BBMgr_QMP_spBBM::BBMgr_QMP_spBBM(BB_SCHEME_CTOR_ARGS)
    : BBMgr_QualcommMPF(BB_SCHEME_CTOR_PASS),
      m_BBTable(nullptr),
      m_wMarkPage(0),
      m_wMarkPages(2),
      m_wMarkLocation(0),
      m_wMarkBytes((u16)m_dev_word_size) {
  dbgprintf("BBMgr_QMP_spBBM construct\n");
}

BBMgr_QMP_spBBM::~BBMgr_QMP_spBBM() {
  dbgprintf("BBMgr_QMP_spBBM Destruct()\n");
  delete[] m_BBTable;
  m_BBTable = nullptr;
}

void BBMgr_QMP_spBBM::Initialize() {
  dbgprintf("BBMgr_QMP_spBBM Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
  if (!m_BBTable) m_BBTable = new (std::nothrow) u8[m_dev_blocks]();
  if (!m_BBTable) Raise(EXC_CONFIG, __LINE__, SPBBM_FILE, "Not Enough Available Memory., NULL == m_BBTable\n");
  m_wMarkPage = 0;
  m_wMarkPages = 2;
  m_wMarkLocation = 0;
  m_wMarkBytes = (u16)m_dev_word_size;
  u32 v = 0;
  if (m_api_p->SFValueGet("BBM location Page within Block", &v) && v < m_pages_per_block) m_wMarkPage = (u16)v;
  if (m_api_p->SFValueGet("BBM location Pages", &v) && v <= m_pages_per_block - m_wMarkPage) m_wMarkPages = (u16)v;
  // Only pages inside the block are examined.
  if ((u32)m_wMarkPage + m_wMarkPages > m_pages_per_block) m_wMarkPages = (u16)(m_pages_per_block - m_wMarkPage);
  if (m_api_p->SFValueGet("BBM location in Main Area", &v) && v < m_mainarea_sz_words) m_wMarkLocation = (u16)v;
  if (m_api_p->SFValueGet("BBM bytes in Main Area", &v) &&
      v <= (m_mainarea_sz_words - m_wMarkLocation) * m_dev_word_size)
    m_wMarkBytes = (u16)v;
  char line[160];
  PostLine("If use the BBM specified BBM detection, then:\n");
  std::snprintf(line, sizeof line,
                "BB location in Main Area: #%d(byte or word, depends on device, 0 based), takes #%d bytes\n",
                (int)m_wMarkLocation, (int)m_wMarkBytes);
  PostLine(line);
  std::snprintf(line, sizeof line, "In page #%d to #%d, (0 based) of each block\n", (int)m_wMarkPage,
                (int)m_wMarkPage + (int)m_wMarkPages - 1);
  PostLine(line);
  PostLine("----------------------------------------------\n");
}

int BBMgr_QMP_spBBM::BB_InitialHandleBBMark() {
  if (m_BBTable) std::memset(m_BBTable, 0, m_dev_blocks);
  return 1;
}

u32 BBMgr_QMP_spBBM::MarkWords() const {
  if (m_dev_word_size == 1) return m_wMarkBytes;
  if (m_dev_word_size == 2) return (m_wMarkBytes + 1u) / 2;
  Raise(EXC_CONFIG, __LINE__, SPBBM_FILE, "DEVICE WIDTH not supported!\n");
  return 0;
}

int BBMgr_QMP_spBBM::BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) {
  (void)block;
  page = m_wMarkPage + index;
  for (u32 w = 0; w < m_mainarea_sz_words; ++w) data[w] = mask[w] = 0xFFFF;
  const u32 words = MarkWords();
  for (u32 k = 0; k < words && m_wMarkLocation + k < m_mainarea_sz_words; ++k)
    mask[m_wMarkLocation + k] = m_dev_word_size == 1 ? 0xFF00 : 0x0000;
  // An odd byte count on a 16-bit bus compares only the last word's low byte.
  if (m_dev_word_size == 2 && (m_wMarkBytes & 1) && words) mask[m_wMarkLocation + words - 1] = 0xFF00;
  return 1;
}

int BBMgr_QMP_spBBM::BB_MarkAnalyzePageResult(int index, int block, u16* result) {
  (void)index;
  const u32 words = MarkWords();
  u16 any = 0;
  for (u32 k = 0; k < words && m_wMarkLocation + k < m_mainarea_sz_words; ++k) any |= result[m_wMarkLocation + k];
  const int sockets = any & 0xF;
  if (m_BBTable && block >= 0 && (u32)block < m_dev_blocks) m_BBTable[block] |= (u8)sockets;
  return sockets;
}

bool BBMgr_QMP_spBBM::BB_GetBadBlockInfo(u8* scan) {
  // Without a table of its own the engine keeps its scan.
  if (!scan || !m_BBTable) return false;
  std::memcpy(scan, m_BBTable, m_dev_blocks);
  return true;
}
