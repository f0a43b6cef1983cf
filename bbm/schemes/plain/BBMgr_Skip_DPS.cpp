#include "BBMgr_Skip_DPS.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define DPS_FILE "BBMgr_Skip_DPS"

BB_SCHEME_UNIT(BBMgr_Skip_DPS, "Skip with DPS", 0x54, "..\\BBMgr_Skip_DPS");

namespace {
const u32 kSectors = 4;
const u32 kSectorData = 512;
const u32 kSectorBytes = 528;
const u32 kEccAt = 518;  // spare bytes 6 to 8 of a sector
const u32 kRunMax = 14;  // entries the leading increasing run may cover
const u16 kMarkEnd = 15;
}  // namespace

BBMgr_Skip_DPS::BBMgr_Skip_DPS(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS), m_pbDPSPage(), m_pSpecialBBmark(nullptr) {}

BBMgr_Skip_DPS::~BBMgr_Skip_DPS() {
  dbgprintf("BBMgr_Skip_DPS: dtor\n");
  m_pbDPSPage.Release(m_api_p);
  if (m_pSpecialBBmark && m_api_p) m_api_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

void BBMgr_Skip_DPS::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_pSpecialBBmark && m_api_p)
    m_pSpecialBBmark = static_cast<u16*>(m_api_p->MemAlloc(kMarkTableEntries * sizeof(u16)));
  if (!m_pSpecialBBmark) {
    Raise(EXC_CONFIG, __LINE__, DPS_FILE, "Allocation of DPS Failed.");
    return;
  }
  for (u32 i = 0; i < kMarkTableEntries; ++i) m_pSpecialBBmark[i] = 0;
  if (m_dev_word_size == 1) {
    // Spare bytes 0 and 53, low byte compared.
    m_pSpecialBBmark[0] = 3;
    m_pSpecialBBmark[53] = 3;
    m_pSpecialBBmark[54] = kMarkEnd;
  } else if (m_dev_word_size == 2) {
    // The device's own mark word: spare word 0, whole word.
    m_pSpecialBBmark[0] = 1;
    m_pSpecialBBmark[1] = kMarkEnd;
  } else {
    Raise(EXC_CONFIG, __LINE__, DPS_FILE, "device data width specified niether 16 nor 8!?");
    return;
  }
  // The structure's offsets and codes are those of a 2112-byte page.
  if (m_page_sz_bytes != kPageBytes) {
    Raise(EXC_CONFIG, __LINE__, DPS_FILE, "DPS blocks need pages of 2112 bytes");
    return;
  }
  if (NumBlocksProgGet() < kDpsBlocks) {
    Raise(EXC_CONFIG, __LINE__, DPS_FILE, "Too few blocks for the 4 DPS blocks");
    return;
  }
  if (!m_pbDPSPage.Allocate(m_api_p, (m_page_size + m_spare_sz_words) * m_dev_word_size)) {
    Raise(EXC_CONFIG, __LINE__, DPS_FILE, "Allocation of DPS Failed.");
    return;
  }
}

u32 BBMgr_Skip_DPS::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this); }

u32 BBMgr_Skip_DPS::NumBlocksReadGet() { return NumBlocksProgGet() - kDpsBlocks; }

void BBMgr_Skip_DPS::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_Skip_DPS::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  const u32 n = NumBlocksProgGet();
  if (block_num + kDpsBlocks < n) {
    bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                            __LINE__, DPS_FILE);
    return;
  }
  // A DPS block: from the device end down, below every bad block met.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 r = m_dev_blocks - (n - block_num);
    for (u32 i = m_bb_listed[s]; i > 0 && m_bb_list[s][i - 1].dwBlock >= r; --i) --r;
    translated_block_nums[s] = r;
  }
}

u32 BBMgr_Skip_DPS::TranslateForward(int s, u32 v) const {
  for (u32 i = 0; i < m_bb_listed[s]; ++i)
    if (m_bb_list[s][i].dwBlock <= v) ++v;
  return v;
}

u32 BBMgr_Skip_DPS::TranslateBackward(int s, u32 v) const {
  for (u32 i = m_bb_listed[s]; i > 0; --i)
    if (m_bb_list[s][i - 1].dwBlock >= v) --v;
  return v;
}

void BBMgr_Skip_DPS::PatchPage(int s, u8* page) const {
  u8* start = page + PageOffset(kStartBlockAt);
  le32_put(start, TranslateForward(s, le32_get(start)));
  le32_put(page + PageOffset(kBadCountAt), m_bb_listed[s]);

  u32 w[kEntries];
  for (u32 j = 0; j < kEntries; ++j) w[j] = le32_get(page + PageOffset(EntryDataOffset(j)));
  u32 run = 1;
  while (run < kRunMax && w[run] > w[run - 1]) ++run;
  for (u32 j = 0; j < run; ++j) le32_put(page + PageOffset(EntryDataOffset(j)), TranslateForward(s, w[j]));
  le32_put(page + PageOffset(EntryDataOffset(kEntries - 1)), TranslateBackward(s, w[kEntries - 1]));

  for (u32 k = 0; k < kSectors; ++k) {
    const u8* data = page + kSectorBytes * k;
    u16 words[kSectorData / 2];
    for (u32 i = 0; i < kSectorData / 2; ++i) words[i] = le16_get(data + 2 * i);
    const u32 code = (u32)make_ecc_256word(words);
    u8* ecc = page + kSectorBytes * k + kEccAt;
    ecc[0] = (u8)code;
    ecc[1] = (u8)(code >> 8);
    ecc[2] = (u8)(code >> 16);
  }
}

void BBMgr_Skip_DPS::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (page != 0 || block_num + kDpsBlocks < NumBlocksProgGet()) return;
  m_pbDPSPage.Serve(page_p[0], m_page_sz_bytes, mode, page_p, [this](int s, u8* p) { PatchPage(s, p); });
}

void BBMgr_Skip_DPS::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}
