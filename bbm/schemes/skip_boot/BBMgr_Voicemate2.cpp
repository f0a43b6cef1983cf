#include "BBMgr_Voicemate2.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Voicemate2"

BB_SCHEME_UNIT(BBMgr_Voicemate2, "Voicemate2", 0x33, "..\\BBMgr_Voicemate2");

namespace {
const u32 kZoneOffsets[6] = {0, 1, 2, 3, 68, 69};
const u32 kAllOnes = 0xFFFFFFFFu;
const u32 kListOffset = 256;
}  // namespace

BBMgr_Voicemate2::BBMgr_Voicemate2(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Voicemate2_Base(BB_SCHEME_CTOR_PASS),
      m_dwRegionStart(),
      m_dwZonePair() {}

BBMgr_Voicemate2::~BBMgr_Voicemate2() {
  dbgprintf("BBMgr_Voicemate2: dtor\n");
}

u8* BBMgr_Voicemate2::ZoneWork(u32 z, u32 k, int s) const { return WorkBlock(30 * z + 6 * (s + 1) + k); }

void BBMgr_Voicemate2::Initialize() {
  // The zones start 1524 blocks before the end, above the region from 513; the
  // management block needs its list area.
  if (m_dev_blocks <= kZoneArea + 513 || m_dwPageBytes < kListOffset + 4) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Device geometry not supported by the Voicemate2 layout.");
    return;
  }
  if (!AllocManagmentBlocks(FILE_NAME)) return;
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  if (!WorkSpaceTake(kWorkBlocks, FILE_NAME)) return;
  for (u32 z = 0; z < kZones; ++z)
    for (u32 k = 0; k < 6; ++k) {
      u8* dst = ZoneWork(z, k, -1);
      m_api_p->ImageBufGet((u64)(Zone(z) + kZoneOffsets[k]) * block_bytes, &dst, block_bytes);
    }
  for (u32 k = 0; k < 2; ++k) {
    u8* dst = WorkBlock(90 + k);
    m_api_p->ImageBufGet((u64)(79 + k) * block_bytes, &dst, block_bytes);
  }
  m_api_p->BlockEnableSet(1, 65, true);
  m_api_p->BlockEnableUpdate();
  BadBlockMgr::Initialize();
}

u32 BBMgr_Voicemate2::Translate(int s, u32 c) const {
  const u32 n = m_dev_blocks;
  auto held = [](u32 v, u32 last) { return v < last ? v : last; };
  if (c == 0) return bbcommon::SkipWalk(*this, s, 0, 0);
  if (c <= 64) return held(bbcommon::SkipWalk(*this, s, c, 1), 64);
  if (c <= 78) return m_dwRegionStart[s][(c - 65) / 2] + (c % 2 == 0 ? 1 : 0);
  if (c <= 81) return m_dwRegionStart[s][7] + (c - 79);
  if (c <= 192) return 192;
  if (c <= 448) return held(bbcommon::SkipWalk(*this, s, c, 193), 448);
  if (c <= 512) return held(bbcommon::SkipWalk(*this, s, c, 449), 512);
  if (c < Zone(0)) return held(bbcommon::SkipWalk(*this, s, c, 513), Zone(0) - 1);
  if (c < n - kTail) {
    const u32 z = (c - Zone(0)) / kZoneBlocks, zs = Zone(z), q = c - zs;
    if (q < 2) return m_dwZonePair[s][2 * z] + q;
    if (q < 4) return m_dwZonePair[s][2 * z + 1] + q - 2;
    if (q < 68) {
      const u32 f = m_dwZonePair[s][2 * z + 1] + 2;
      return held(bbcommon::SkipWalk(*this, s, f + q - 4, f), zs + 67);
    }
    return held(bbcommon::SkipWalk(*this, s, c, zs + 68), zs + 397);
  }
  return held(bbcommon::SkipWalk(*this, s, c, n - kTail), n - 1);
}

void BBMgr_Voicemate2::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = block_num < m_dev_blocks ? Translate(s, block_num) : kAllOnes;
}

void BBMgr_Voicemate2::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_pWorkSpace) return;
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pManagmentBlock[s];
    std::memset(p, 0xFF, m_dwPageBytes);
    std::memcpy(p, "Voicemate2", 10);
    Store_Address_Into_Managment_Block(s, 1, 65);
    Store_Address_Into_Managment_Block(s, 19, 193);
    Store_Address_Into_Managment_Block(s, 21, 449);
    Store_Address_Into_Managment_Block(s, 23, 513);
    Store_Address_Into_Managment_Block(s, 24, m_dev_blocks - kTail);
    Store_Address_Into_Managment_Block(s, 25, m_dev_blocks);
    for (u32 z = 0; z < kZones; ++z)
      for (u32 k = 0; k < 6; ++k) std::memcpy(ZoneWork(z, k, s), ZoneWork(z, k, -1), block_bytes);
    std::memcpy(WorkBlock(92 + 2 * s), WorkBlock(90), block_bytes);
    std::memcpy(WorkBlock(93 + 2 * s), WorkBlock(91), block_bytes);
  }
}

int BBMgr_Voicemate2::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    Store_Address_Into_Managment_Block(s, 0, Search_Valid_Block(s, 1));
    u32 start = Assign_Dynamic_Region(s, 65, 2);
    for (u32 k = 0; k < 7; ++k) {
      if (k) start = Assign_Dynamic_Region(s, start + 2, 2);
      m_dwRegionStart[s][k] = start;
      Store_Address_Into_Managment_Block(s, 2 + 2 * k, start);
      Store_Address_Into_Managment_Block(s, 3 + 2 * k, start + 2);
    }
    const u32 triple = Assign_Dynamic_Region(s, start + 2, 3);
    m_dwRegionStart[s][7] = triple;
    // The runs end below block 192, the zone pairs below their position 68.
    bool past = triple + 3 > 192;
    Store_Address_Into_Managment_Block(s, 16, triple);
    Store_Address_Into_Managment_Block(s, 17, triple + 3);
    Store_Address_Into_Managment_Block(s, 18, triple + 3);
    Store_Address_Into_Managment_Block(s, 20, Search_Valid_Block(s, 193));
    Store_Address_Into_Managment_Block(s, 22, Search_Valid_Block(s, 449));
    Store_ECC_Into_Managment_Block(s, 124);
    for (u32 z = 0; z < kZones; ++z) {
      const u32 zs = Zone(z);
      const u32 first = Assign_Dynamic_Region(s, zs, 2);
      const u32 second = Assign_Dynamic_Region(s, first + 2, 2);
      m_dwZonePair[s][2 * z] = first;
      m_dwZonePair[s][2 * z + 1] = second;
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
  const u32 own[MAX_SOCKET_NUM] = {kAllOnes, kAllOnes, kAllOnes, kAllOnes};
  // Tables of zone blocks 0, 1 and 68 with their code words in blocks 2, 3 and 69.
  const u32 tables[3][2] = {{0, 2}, {1, 3}, {4, 5}};
  for (u32 z = 0; z < kZones; ++z)
    for (const auto& t : tables) {
      u8* copies[MAX_SOCKET_NUM];
      u8* companions[MAX_SOCKET_NUM];
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        copies[s] = ZoneWork(z, t[0], s);
        companions[s] = ZoneWork(z, t[1], s);
      }
      Relocate(ZoneWork(z, t[0], -1), copies, companions, own);
    }
  u8* copies[MAX_SOCKET_NUM];
  u8* companions[MAX_SOCKET_NUM];
  u32 third[MAX_SOCKET_NUM];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    copies[s] = WorkBlock(92 + 2 * s);
    companions[s] = WorkBlock(93 + 2 * s);
    third[s] = m_dwRegionStart[s][7] + 2;
  }
  Relocate(WorkBlock(90), copies, companions, third);
  return 0;
}

void BBMgr_Voicemate2::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                   ImagePageInfo& req) {
  if (m_pWorkSpace && page < m_pages_per_block) {
    if ((block_num == 0 || block_num == 65) && page == 0) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pManagmentBlock[s];
      return;
    }
    if (block_num == 79 || block_num == 80) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        page_p[s] = WorkBlock(92 + 2 * s + (block_num - 79)) + page * m_dwPageBytes;
      return;
    }
    for (u32 z = 0; z < kZones; ++z)
      for (u32 k = 0; k < 6; ++k)
        if (block_num == Zone(z) + kZoneOffsets[k]) {
          mode = DATA_MODE_PER_SOCKET;
          for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = ZoneWork(z, k, s) + page * m_dwPageBytes;
          return;
        }
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
