#include "BBMgr_Voicemate2_1.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Voicemate2_1_27"

BB_SCHEME_UNIT(BBMgr_Voicemate2_1, "Voicemate2", 0x41, "..\\BBMgr_Voicemate2_1_27");

namespace {
// Fixed table blocks 80 and 84 (with 81 and 85: their code words) and their work groups.
const u32 kTableBlock[2] = {80, 84};
const u32 kTableWork[2] = {0, 10};
}  // namespace

BBMgr_Voicemate2_1::BBMgr_Voicemate2_1(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Voicemate2_Base(BB_SCHEME_CTOR_PASS),
      m_dwRegionStart(),
      m_dwZonePair(),
      m_dwLanguageCnt(4) {}

BBMgr_Voicemate2_1::~BBMgr_Voicemate2_1() {
  dbgprintf("BBMgr_Voicemate2_1: dtor\n");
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
  if (!WorkSpaceTake(20 + 30 * m_dwLanguageCnt, FILE_NAME)) return;
  const u32 offsets[2] = {0, 1};
  for (u32 t = 0; t < 2; ++t) GroupFetch(kTableWork[t], 2, kTableBlock[t], offsets);
  ZonesFetch(Zones());
  InitializeEnd();
}

u32 BBMgr_Voicemate2_1::Translate(int s, u32 c) const {
  if (c == 0) return bbcommon::SkipWalk(*this, s, 0, 0);
  if (c <= 64) return Held(bbcommon::SkipWalk(*this, s, c, 1), 64);
  if (c == 65) return m_dwRegionStart[s][0];
  if (c <= 79) return m_dwRegionStart[s][(c - 64) / 2] + (c % 2);
  if (c <= 83) return m_dwRegionStart[s][8] + (c - 80);
  if (c <= 87) return m_dwRegionStart[s][9] + (c - 84);
  if (c <= 128) return 128;
  if (c <= 384) return Held(bbcommon::SkipWalk(*this, s, c, 129), 384);
  if (c <= 448) return Held(bbcommon::SkipWalk(*this, s, c, 385), 448);
  if (c < Zone(0)) return Held(bbcommon::SkipWalk(*this, s, c, 449), Zone(0) - 1);
  return ZoneTranslate(s, c, Zones(), m_dwZonePair[s]);
}

void BBMgr_Voicemate2_1::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  TranslateSockets(block_num, translated_block_nums);
}

void BBMgr_Voicemate2_1::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_pWorkSpace) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    ManagmentReset(s);
    Store_Address_Into_Managment_Block(s, 22, 129);
    Store_Address_Into_Managment_Block(s, 24, 385);
    Store_Address_Into_Managment_Block(s, 26, 449);
    for (u32 t = 0; t < 2; ++t) GroupCopy(kTableWork[t], 2, s);
    ZonesCopy(Zones(), s);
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
    FinishManagmentBlock(s, Zones(), m_dwZonePair[s], past);
  }
  ZonesRelocate(Zones());
  // Blocks 80 and 84 hold words of the quads' third blocks.
  for (u32 quad = 0; quad < 2; ++quad) {
    u32 third[MAX_SOCKET_NUM];
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) third[s] = m_dwRegionStart[s][8 + quad] + 2;
    GroupRelocate(kTableWork[quad], 2, 0, 1, third);
  }
  return 0;
}

void BBMgr_Voicemate2_1::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  if (m_pWorkSpace && page < m_pages_per_block) {
    if (ManagmentPageGet(block_num, page, mode, page_p)) return;
    for (u32 t = 0; t < 2; ++t)
      if (block_num == kTableBlock[t] || block_num == kTableBlock[t] + 1) {
        GroupPage(kTableWork[t], 2, block_num - kTableBlock[t], page, mode, page_p);
        return;
      }
    if (ZonePageGet(Zones(), block_num, page, mode, page_p)) return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
