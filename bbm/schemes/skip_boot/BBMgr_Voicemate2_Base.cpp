#include "BBMgr_Voicemate2_Base.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "Hamming.h"

namespace {
const u32 kAllOnes = 0xFFFFFFFFu;
}  // namespace

BBMgr_Voicemate2_Base::BBMgr_Voicemate2_Base(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_pManagmentBlock(),
      m_pWorkSpace(nullptr),
      m_dwMainBytes(m_page_size * m_dev_word_size),
      m_dwSpareBytes(m_spare_sz_words * m_dev_word_size),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes) {}

BBMgr_Voicemate2_Base::~BBMgr_Voicemate2_Base() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p && m_pManagmentBlock[s]) m_api_p->MemFree(m_pManagmentBlock[s]);
    m_pManagmentBlock[s] = nullptr;
  }
}

bool BBMgr_Voicemate2_Base::AllocManagmentBlocks(const char* file) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pManagmentBlock[s]) m_pManagmentBlock[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dwPageBytes));
    if (!m_pManagmentBlock[s]) {
      Raise(EXC_CONFIG, __LINE__, file, "Not Enough Available Memory.");
      return false;
    }
    std::memset(m_pManagmentBlock[s], 0xFF, m_dwPageBytes);
  }
  return true;
}

bool BBMgr_Voicemate2_Base::WorkSpaceTake(u32 work_blocks, const char* file) {
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  const u32 ws_bytes = m_api_p->WorkSpaceGet(&m_pWorkSpace);
  if (!m_pWorkSpace || (u64)ws_bytes < (u64)work_blocks * block_bytes) {
    m_pWorkSpace = nullptr;
    Raise(EXC_DATABASE, __LINE__, file, "Work Space not large enough, check Database !!!");
    return false;
  }
  return true;
}

u32 BBMgr_Voicemate2_Base::Search_Valid_Block(int s, u32 b) const {
  while (b < m_dev_blocks && bbcommon::IsListed(*this, s, b)) ++b;
  return b;
}

u32 BBMgr_Voicemate2_Base::Assign_Dynamic_Region(int s, u32 b, u32 n) const {
  for (;;) {
    u32 last = n;
    for (u32 i = 0; i < n; ++i)
      if (bbcommon::IsListed(*this, s, b + i)) last = i;
    if (last == n || b >= m_dev_blocks) return b;
    b += last + 1;
  }
}

bool BBMgr_Voicemate2_Base::FailUnfit(int s, bool past, u32 list_at) const {
  if (!past && (u64)list_at + 4ull * m_bb_listed[s] <= m_dwPageBytes) return false;
  bbcommon::FailSocket(*this, nullptr, s, m_bb_listed[s], 0x4444);
  return true;
}

void BBMgr_Voicemate2_Base::Store_Address_Into_Managment_Block(int s, u32 field, u32 block) {
  const u32 at = field <= 99 ? 10 + 4 * field : field <= 199 ? 128 + 4 * (field - 100) : 256 + 4 * (field - 200);
  // A list longer than the page is cut at the page end.
  if (at + 4 > m_dwPageBytes) return;
  be32_put(m_pManagmentBlock[s] + at, BlockAddress(block));
}

void BBMgr_Voicemate2_Base::Store_ECC_Into_Managment_Block(int s, u32 offset) {
  u8* p = m_pManagmentBlock[s];
  std::memset(p + offset, 0xFF, 4);
  be32_put(p + offset, (u32)ecc::BBMgr_Voicemate2::tools_calculate_ecc(p + offset - 124, 128));
}

void BBMgr_Voicemate2_Base::Relocate(const u8* image, u8* const copies[MAX_SOCKET_NUM],
                                     u8* const companions[MAX_SOCKET_NUM], const u32 fixed[MAX_SOCKET_NUM]) {
  const u32 a = m_dwMainBytes * m_pages_per_block;
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  for (u32 at = 0; at + 4 <= block_bytes; at += 4) {
    const u32 word = be32_get(image + at);
    if (word == kAllOnes) continue;
    const u32 c = word / a;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u32 t = fixed[s];
      if (t == kAllOnes) {
        // A word past the device names no block that can move.
        if (c >= m_dev_blocks) continue;
        t = Translate(s, c);
      }
      if (t == c) continue;
      const u32 moved = word + a * (t - c);
      be32_put(copies[s] + at, moved);
      u8 bytes[4];
      be32_put(bytes, moved);
      be32_put(companions[s] + at, (u32)ecc::BBMgr_Voicemate2::tools_calculate_ecc(bytes, 4));
    }
  }
}
