#include "BBMgr_Voicemate2_1.h"

#include <cstring>
#include <initializer_list>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Voicemate2_1_27"

BB_SCHEME_UNIT(BBMgr_Voicemate2_1, "Voicemate2", 0x41, "..\\BBMgr_Voicemate2_1_27");

namespace {
const u32 kZoneOffsets[6] = {0, 1, 2, 3, 68, 69};
const u32 kAllOnes = 0xFFFFFFFFu;
const u32 kListOffset = 256;
}  // namespace

BBMgr_Voicemate2_1::BBMgr_Voicemate2_1(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Voicemate2_Base(BB_SCHEME_CTOR_PASS),
      m_dwRegionStart(),
      m_dwZonePair(),
      m_dwLanguageCnt(4) {}

BBMgr_Voicemate2_1::~BBMgr_Voicemate2_1() {
  dbgprintf("BBMgr_Voicemate2_1: dtor\n");
}

u8* BBMgr_Voicemate2_1::ZoneWork(u32 z, u32 k, int s) const { return WorkBlock(20 + 30 * z + 6 * (s + 1) + k); }

u8* BBMgr_Voicemate2_1::FixedWork(u32 block, int s) const {
  const u32 base = block >= 84 ? 10 : 0;
  const u32 k = block % 2 == 0 ? 0 : 1;  // 80, 84 first; 81, 85 second
  return WorkBlock(s < 0 ? base + k : base + 2 + 2 * s + k);
}

void BBMgr_Voicemate2_1::Initialize() {
  if (!AllocManagmentBlocks(FILE_NAME)) return;
  SFValueGetPrivate("Voicemate2 - language cnt", &m_dwLanguageCnt, __LINE__, FILE_NAME);
  if (m_dwLanguageCnt != 4 && m_dwLanguageCnt != 5) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Parameter out of range: Voicemate2 - language cnt ");
    return;
  }
  // The zones must start above the region from 449; the management block needs its list area.
  if ((u64)m_dev_blocks <= (u64)kZoneBlocks * m_dwLanguageCnt + 449 || m_dwPageBytes < kListOffset + 4) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Device geometry not supported by the Voicemate2 layout.");
    return;
  }
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  if (!WorkSpaceTake(20 + 30 * m_dwLanguageCnt, FILE_NAME)) return;
  for (u32 b : {80u, 81u, 84u, 85u}) {
    u8* dst = FixedWork(b, -1);
    m_api_p->ImageBufGet((u64)b * block_bytes, &dst, block_bytes);
  }
  for (u32 z = 0; z < m_dwLanguageCnt; ++z)
    for (u32 k = 0; k < 6; ++k) {
      u8* dst = ZoneWork(z, k, -1);
      m_api_p->ImageBufGet((u64)(Zone(z) + kZoneOffsets[k]) * block_bytes, &dst, block_bytes);
    }
  m_api_p->BlockEnableSet(1, 65, true);
  m_api_p->BlockEnableUpdate();
  BadBlockMgr::Initialize();
}

u32 BBMgr_Voicemate2_1::Translate(int s, u32 c) const {
  auto held = [](u32 v, u32 last) { return v < last ? v : last; };
  if (c == 0) return bbcommon::SkipWalk(*this, s, 0, 0);
  if (c <= 64) return held(bbcommon::SkipWalk(*this, s, c, 1), 64);
  if (c == 65) return m_dwRegionStart[s][0];
  if (c <= 79) return m_dwRegionStart[s][(c - 64) / 2] + (c % 2);
  if (c <= 83) return m_dwRegionStart[s][8] + (c - 80);
  if (c <= 87) return m_dwRegionStart[s][9] + (c - 84);
  if (c <= 128) return 128;
  if (c <= 384) return held(bbcommon::SkipWalk(*this, s, c, 129), 384);
  if (c <= 448) return held(bbcommon::SkipWalk(*this, s, c, 385), 448);
  if (c < Zone(0)) return held(bbcommon::SkipWalk(*this, s, c, 449), Zone(0) - 1);
  const u32 z = (c - Zone(0)) / kZoneBlocks, zs = Zone(z), q = c - zs;
  if (q < 2) return m_dwZonePair[s][2 * z] + q;
  if (q < 4) return m_dwZonePair[s][2 * z + 1] + q - 2;
  if (q < 68) {
    const u32 f = m_dwZonePair[s][2 * z + 1] + 2;
    return held(bbcommon::SkipWalk(*this, s, f + q - 4, f), zs + 67);
  }
  return held(bbcommon::SkipWalk(*this, s, c, zs + 68), zs + 397);
}

void BBMgr_Voicemate2_1::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = block_num < m_dev_blocks ? Translate(s, block_num) : kAllOnes;
}

void BBMgr_Voicemate2_1::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_pWorkSpace) return;
  const u32 block_bytes = m_dwPageBytes * m_pages_per_block;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pManagmentBlock[s];
    std::memset(p, 0xFF, m_dwPageBytes);
    std::memcpy(p, "Voicemate2", 10);
    Store_Address_Into_Managment_Block(s, 1, 65);
    Store_Address_Into_Managment_Block(s, 22, 129);
    Store_Address_Into_Managment_Block(s, 24, 385);
    Store_Address_Into_Managment_Block(s, 26, 449);
    for (u32 b : {80u, 81u, 84u, 85u}) std::memcpy(FixedWork(b, s), FixedWork(b, -1), block_bytes);
    for (u32 z = 0; z < m_dwLanguageCnt; ++z)
      for (u32 k = 0; k < 6; ++k) std::memcpy(ZoneWork(z, k, s), ZoneWork(z, k, -1), block_bytes);
  }
}

int BBMgr_Voicemate2_1::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    Store_Address_Into_Managment_Block(s, 0, Search_Valid_Block(s, 1));
    const u32 single = Search_Valid_Block(s, 65);
    m_dwRegionStart[s][0] = single;
    Store_Address_Into_Managment_Block(s, 2, single);
    u32 start = single + 1;
    for (u32 k = 1; k <= 7; ++k) {
      start = Assign_Dynamic_Region(s, k == 1 ? start : start + 2, 2);
      m_dwRegionStart[s][k] = start;
      Store_Address_Into_Managment_Block(s, 3 + 2 * (k - 1), start);
      Store_Address_Into_Managment_Block(s, 4 + 2 * (k - 1), start + 2);
    }
    const u32 quad1 = Assign_Dynamic_Region(s, start + 2, 4);
    const u32 quad2 = Assign_Dynamic_Region(s, quad1 + 4, 4);
    m_dwRegionStart[s][8] = quad1;
    m_dwRegionStart[s][9] = quad2;
    // The runs end below block 128, the zone pairs below their position 68.
    bool past = quad2 + 4 > 128;
    Store_Address_Into_Managment_Block(s, 17, quad1);
    Store_Address_Into_Managment_Block(s, 18, quad1 + 4);
    Store_Address_Into_Managment_Block(s, 19, quad2);
    Store_Address_Into_Managment_Block(s, 20, quad2 + 4);
    Store_Address_Into_Managment_Block(s, 21, quad2 + 4);
    Store_Address_Into_Managment_Block(s, 23, Search_Valid_Block(s, 129));
    Store_Address_Into_Managment_Block(s, 25, Search_Valid_Block(s, 385));
    Store_ECC_Into_Managment_Block(s, 124);
    for (u32 z = 0; z < m_dwLanguageCnt; ++z) {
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
  const u32 tables[3][2] = {{0, 2}, {1, 3}, {4, 5}};
  u8* copies[MAX_SOCKET_NUM];
  u8* companions[MAX_SOCKET_NUM];
  for (u32 z = 0; z < m_dwLanguageCnt; ++z)
    for (const auto& t : tables) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        copies[s] = ZoneWork(z, t[0], s);
        companions[s] = ZoneWork(z, t[1], s);
      }
      Relocate(ZoneWork(z, t[0], -1), copies, companions, own);
    }
  // Blocks 80 and 84 hold words of the quads' third blocks.
  for (u32 quad = 0; quad < 2; ++quad) {
    const u32 table = quad ? 84 : 80;
    u32 third[MAX_SOCKET_NUM];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      copies[s] = FixedWork(table, s);
      companions[s] = FixedWork(table + 1, s);
      third[s] = m_dwRegionStart[s][8 + quad] + 2;
    }
    Relocate(FixedWork(table, -1), copies, companions, third);
  }
  return 0;
}

void BBMgr_Voicemate2_1::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  if (m_pWorkSpace && page < m_pages_per_block) {
    if ((block_num == 0 || block_num == 65) && page == 0) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pManagmentBlock[s];
      return;
    }
    if (block_num == 80 || block_num == 81 || block_num == 84 || block_num == 85) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = FixedWork(block_num, s) + page * m_dwPageBytes;
      return;
    }
    for (u32 z = 0; z < m_dwLanguageCnt; ++z)
      for (u32 k = 0; k < 6; ++k)
        if (block_num == Zone(z) + kZoneOffsets[k]) {
          mode = DATA_MODE_PER_SOCKET;
          for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = ZoneWork(z, k, s) + page * m_dwPageBytes;
          return;
        }
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
