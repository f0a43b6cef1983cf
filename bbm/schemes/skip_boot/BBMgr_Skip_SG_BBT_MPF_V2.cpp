#include "BBMgr_Skip_SG_BBT_MPF_V2.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "SgMpf.h"
#include "SgTable.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_SG_BBT_MPF_V2"

BB_SCHEME_UNIT(BBMgr_Skip_SG_BBT_MPF_V2, "Skip SG BBT MPF V2", 0x110, "..\\BBMgr_Skip_SG_BBT_MPF_V2");

namespace {
const u32 kHeaderZeroed = 64;
const u32 kMaxBlocks = 4096;  // the bitmap must stay in the first unit of its page
const u32 kRearrangedBytes = 2112;
}  // namespace

BBMgr_Skip_SG_BBT_MPF_V2::BBMgr_Skip_SG_BBT_MPF_V2(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_dev_word_size * m_page_size),
      m_dwSpareBytes(m_dev_word_size * m_spare_sz_words),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_dwBlockBytes(m_dwPageBytes * m_pages_per_block),
      m_bHeaderFound1(),
      m_bHeaderFound2(),
      m_BadBlockInfo_p(nullptr),
      m_iBBTQuery(-1),
      m_dwBBTFoundBlock(),
      m_szMsg(),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartSize(),
      m_dwPartAttribute(),
      m_dwPartBadBlocks(),
      m_dwPad(),
      m_dwBlockMap(),
      m_dwSktBlock(),
      m_pWorkSpace(nullptr) {
  sgtable::CheckGeometry(*this, FILE_NAME);
  if (m_dwPageBytes < kRearrangedBytes || m_dev_blocks > kMaxBlocks)
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not supported NAND GEOMETRY ");
  m_bb_mark_offset = 48;
}

BBMgr_Skip_SG_BBT_MPF_V2::~BBMgr_Skip_SG_BBT_MPF_V2() {
  dbgprintf("BBMgr_Skip_SG_BBT_MPF_V2: dtor\n");
  if (m_api_p && m_BadBlockInfo_p) m_api_p->MemFree(m_BadBlockInfo_p);
  m_BadBlockInfo_p = nullptr;
  qmp::FreeMaps(*this, m_dwBlockMap);
}

void BBMgr_Skip_SG_BBT_MPF_V2::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_BadBlockInfo_p) m_BadBlockInfo_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
  if (!m_BadBlockInfo_p) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
    return;
  }
  std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, m_dwPad, kSlots};
  sgmpf::ReadSlots(*this, l, m_dwPartAttribute, FILE_NAME);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) m_dwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * m_dev_blocks));
    if (!m_dwBlockMap[s]) {
      Raise(EXC_DATABASE, __LINE__, FILE_NAME, "No engoht memory for m_dwBlockMap\n");
      return;
    }
    std::memset(m_dwBlockMap[s], 0xFF, 4 * m_dev_blocks);
  }
  // Gaps that would turn negative cannot be taken out of the selection.
  qmp::CheckLayout(*this, l, FILE_NAME);
  qmp::SelectByGaps(*this, l, true, true);
  sgtable::SelectTable(*this);
  m_pWorkSpace = sgtable::WorkSpace(*this, m_dwPageBytes, nullptr, FILE_NAME);
  std::memset(m_bHeaderFound1, 0, sizeof m_bHeaderFound1);
  std::memset(m_bHeaderFound2, 0, sizeof m_bHeaderFound2);
}

void BBMgr_Skip_SG_BBT_MPF_V2::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = qmp::MapEntry(*this, m_dwBlockMap, s, block_num);
}

void BBMgr_Skip_SG_BBT_MPF_V2::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                           ImagePageInfo& req) {
  if (sgtable::TablePageGet(*this, m_pWorkSpace, m_dwPageBytes, m_dwBlockMap, block_num, page, 4, mode, page_p)) return;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

void BBMgr_Skip_SG_BBT_MPF_V2::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  std::memset(m_dwBBTFoundBlock, 0, sizeof m_dwBBTFoundBlock);
  if (m_pWorkSpace) sgtable::Clear(m_pWorkSpace, m_dwPageBytes, kHeaderZeroed);
}

void BBMgr_Skip_SG_BBT_MPF_V2::Rearrange(u8* page) const {
  u8 first[kParity], second[kParity];
  Ecc_bch_1kIn_Out32Byte(page, first);
  Ecc_bch_1kIn_Out32Byte(page + kUnit, second);
  std::memmove(page + kUnit + kParity, page + kUnit, kUnit);
  std::memcpy(page + kUnit, first, kParity);
  std::memcpy(page + 2 * kUnit + kParity, second, kParity);
}

int BBMgr_Skip_SG_BBT_MPF_V2::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  const qmp::Layout l = {m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, m_dwPad, kSlots};
  sgmpf::MapAndBuild(*this, l, m_dwBlockMap, &m_dwPartBadBlocks[0][0], m_pWorkSpace, m_dwPageBytes, FILE_NAME,
                     [this](u8* p) { Rearrange(p); });
  return 0;
}

int BBMgr_Skip_SG_BBT_MPF_V2::BB_InitialHandleBBMark() {
  m_iBBTQuery = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  std::memset(m_bHeaderFound1, 0, sizeof m_bHeaderFound1);
  std::memset(m_bHeaderFound2, 0, sizeof m_bHeaderFound2);
  return 1;
}

int BBMgr_Skip_SG_BBT_MPF_V2::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || index > 3) return 0;
  block = (int)(index < 2 ? m_dev_blocks - 1 : m_dev_blocks - 2);
  page = index % 2;
  return 1;
}

int BBMgr_Skip_SG_BBT_MPF_V2::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  if (index < 0 || index > 3) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || m_dwBBTFoundBlock[s] != 0 || !page_bufs[s]) continue;
    const u16* buf = page_bufs[s];
    if (index == 0 || index == 2) {
      if (buf[0] == 0x42 && buf[1] == 0x42 && buf[2] == 0x54 && buf[3] == 0x00)
        (index == 0 ? m_bHeaderFound1 : m_bHeaderFound2)[s] = 1;
      continue;
    }
    if (!(index == 1 ? m_bHeaderFound1 : m_bHeaderFound2)[s]) continue;
    // The two top blocks' entries count too: the tables moved down past them
    // when they were bad, and must not land on them now.
    for (u32 j = 0; j < m_mainarea_sz_bytes && j < m_dev_blocks / 4; ++j) {
      const u8 v = (u8)buf[j];
      if (v == 0xFF) continue;
      for (u32 k = 0; k < 4; ++k)
        if (((v >> (2 * k)) & 3u) == 0) m_BadBlockInfo_p[4 * j + k] |= (u8)(1u << s);
    }
    m_dwBBTFoundBlock[s] = index == 1 ? m_dev_blocks - 1 : m_dev_blocks - 2;
    m_iBBTQuery = index;
  }
  return active & 0xF ? 1 : 0;
}

bool BBMgr_Skip_SG_BBT_MPF_V2::BB_GetBadBlockInfo(u8* scan) {
  if (!scan || m_iBBTQuery == -1) return false;
  const u16 active = ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || m_dwBBTFoundBlock[s] != 0) continue;
    std::snprintf(m_szMsg, sizeof m_szMsg, "Fresh and Reprogram devices are mixed %x", (unsigned)m_iBBTQuery);
    bbcommon::FailSocket(*this, m_szMsg, s, 0x4242, 1);
  }
  std::memcpy(scan, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}
