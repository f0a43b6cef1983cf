#include "BBMgr_Voicemate2_Base.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "Hamming.h"

namespace {
const u32 kAllOnes = 0xFFFFFFFFu;
const u32 kZoneOffsets[6] = {0, 1, 2, 3, 68, 69};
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

void BBMgr_Voicemate2_Base::TranslateSockets(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) const {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = block_num < m_dev_blocks ? Translate(s, block_num) : kAllOnes;
}

u32 BBMgr_Voicemate2_Base::ZoneTranslate(int s, u32 c, const ZoneSet& zones, const u32* pairs) const {
  const u32 z = (c - zones.first) / kZoneBlocks, zs = zones.first + kZoneBlocks * z, q = c - zs;
  if (q < 2) return pairs[2 * z] + q;
  if (q < 4) return pairs[2 * z + 1] + q - 2;
  if (q < 68) {
    const u32 f = pairs[2 * z + 1] + 2;
    return Held(bbcommon::SkipWalk(*this, s, f + q - 4, f), zs + 67);
  }
  return Held(bbcommon::SkipWalk(*this, s, c, zs + 68), zs + 397);
}

void BBMgr_Voicemate2_Base::GroupFetch(u32 first, u32 n, u32 block, const u32* offsets) {
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  for (u32 k = 0; k < n; ++k) {
    u8* dst = GroupWork(first, n, k, -1);
    m_api_p->ImageBufGet((u64)(block + offsets[k]) * block_bytes, &dst, block_bytes);
  }
}

void BBMgr_Voicemate2_Base::GroupCopy(u32 first, u32 n, int s) {
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  for (u32 k = 0; k < n; ++k) std::memcpy(GroupWork(first, n, k, s), GroupWork(first, n, k, -1), block_bytes);
}

void BBMgr_Voicemate2_Base::GroupRelocate(u32 first, u32 n, u32 table, u32 companion,
                                          const u32 fixed[MAX_SOCKET_NUM]) {
  u8* copies[MAX_SOCKET_NUM];
  u8* companions[MAX_SOCKET_NUM];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    copies[s] = GroupWork(first, n, table, s);
    companions[s] = GroupWork(first, n, companion, s);
  }
  Relocate(GroupWork(first, n, table, -1), copies, companions, fixed);
}

void BBMgr_Voicemate2_Base::GroupPage(u32 first, u32 n, u32 k, u32 page, DATA_MODE_E& mode,
                                      u8* page_p[MAX_SOCKET_NUM]) const {
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = GroupWork(first, n, k, s) + page * m_dwPageBytes;
}

void BBMgr_Voicemate2_Base::ZonesFetch(const ZoneSet& zones) {
  for (u32 z = 0; z < zones.count; ++z) GroupFetch(zones.work + 30 * z, 6, zones.first + kZoneBlocks * z, kZoneOffsets);
}

void BBMgr_Voicemate2_Base::ZonesCopy(const ZoneSet& zones, int s) {
  for (u32 z = 0; z < zones.count; ++z) GroupCopy(zones.work + 30 * z, 6, s);
}

void BBMgr_Voicemate2_Base::ZonesRelocate(const ZoneSet& zones) {
  const u32 own[MAX_SOCKET_NUM] = {kAllOnes, kAllOnes, kAllOnes, kAllOnes};
  const u32 tables[3][2] = {{0, 2}, {1, 3}, {4, 5}};
  for (u32 z = 0; z < zones.count; ++z)
    for (const auto& t : tables) GroupRelocate(zones.work + 30 * z, 6, t[0], t[1], own);
}

bool BBMgr_Voicemate2_Base::ZonePageGet(const ZoneSet& zones, u32 block_num, u32 page, DATA_MODE_E& mode,
                                        u8* page_p[MAX_SOCKET_NUM]) const {
  for (u32 z = 0; z < zones.count; ++z)
    for (u32 k = 0; k < 6; ++k)
      if (block_num == zones.first + kZoneBlocks * z + kZoneOffsets[k]) {
        GroupPage(zones.work + 30 * z, 6, k, page, mode, page_p);
        return true;
      }
  return false;
}

void BBMgr_Voicemate2_Base::ManagmentReset(int s) {
  u8* p = m_pManagmentBlock[s];
  std::memset(p, 0xFF, m_dwPageBytes);
  std::memcpy(p, "Voicemate2", 10);
  Store_Address_Into_Managment_Block(s, 1, 65);
}

bool BBMgr_Voicemate2_Base::ManagmentPageGet(u32 block_num, u32 page, DATA_MODE_E& mode,
                                             u8* page_p[MAX_SOCKET_NUM]) const {
  if ((block_num != 0 && block_num != 65) || page != 0) return false;
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pManagmentBlock[s];
  return true;
}

void BBMgr_Voicemate2_Base::FinishManagmentBlock(int s, const ZoneSet& zones, u32* pairs, bool past) {
  for (u32 z = 0; z < zones.count; ++z) {
    const u32 zs = zones.first + kZoneBlocks * z;
    const u32 first = Assign_Dynamic_Region(s, zs, 2);
    const u32 second = Assign_Dynamic_Region(s, first + 2, 2);
    pairs[2 * z] = first;
    pairs[2 * z + 1] = second;
    past = past || second + 2 > zs + 68;
    const u32 g = Search_Valid_Block(s, zs + 68);
    Store_Address_Into_Managment_Block(s, 100 + 6 * z, first);
    Store_Address_Into_Managment_Block(s, 101 + 6 * z, second);
    Store_Address_Into_Managment_Block(s, 102 + 6 * z, zs + 68);
    Store_Address_Into_Managment_Block(s, 103 + 6 * z, g);
    Store_Address_Into_Managment_Block(s, 104 + 6 * z, Search_Valid_Block(s, g + 1));
    Store_Address_Into_Managment_Block(s, 105 + 6 * z, zs + kZoneBlocks);
  }
  Store_ECC_Into_Managment_Block(s, 252);
  FailUnfit(s, past, kListOffset);
  for (u32 j = 0; j < m_bb_listed[s]; ++j) Store_Address_Into_Managment_Block(s, 200 + j, m_bb_list[s][j].dwBlock);
}

void BBMgr_Voicemate2_Base::InitializeEnd() {
  m_api_p->BlockEnableSet(1, 65, true);
  m_api_p->BlockEnableUpdate();
  BadBlockMgr::Initialize();
}
