#include "BBMgr_Voicemate2.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Voicemate2"

BB_SCHEME_UNIT(BBMgr_Voicemate2, "Voicemate2", 0x33, "..\\BBMgr_Voicemate2");

namespace {
const u32 kTableBlock = 79;  // with 80: its code words
const u32 kTableWork = 90;
}  // namespace

BBMgr_Voicemate2::BBMgr_Voicemate2(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Voicemate2_Base(BB_SCHEME_CTOR_PASS),
      m_dwRegionStart(),
      m_dwZonePair() {}

BBMgr_Voicemate2::~BBMgr_Voicemate2() {
  dbgprintf("BBMgr_Voicemate2: dtor\n");
}

void BBMgr_Voicemate2::Initialize() {
  // The zones start 1524 blocks before the end, above the region from 513; the
  // management block needs its list area.
  if (m_dev_blocks <= kZoneArea + 513 || m_dwPageBytes < kListOffset + 4) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Device geometry not supported by the Voicemate2 layout.");
    return;
  }
  if (!AllocManagmentBlocks(FILE_NAME)) return;
  if (!WorkSpaceTake(kWorkBlocks, FILE_NAME)) return;
  ZonesFetch(Zones());
  const u32 offsets[2] = {0, 1};
  GroupFetch(kTableWork, 2, kTableBlock, offsets);
  InitializeEnd();
}

u32 BBMgr_Voicemate2::Translate(int s, u32 c) const {
  const u32 n = m_dev_blocks;
  if (c == 0) return bbcommon::SkipWalk(*this, s, 0, 0);
  if (c <= 64) return Held(bbcommon::SkipWalk(*this, s, c, 1), 64);
  if (c <= 78) return m_dwRegionStart[s][(c - 65) / 2] + (c % 2 == 0 ? 1 : 0);
  if (c <= 81) return m_dwRegionStart[s][7] + (c - 79);
  if (c <= 192) return 192;
  if (c <= 448) return Held(bbcommon::SkipWalk(*this, s, c, 193), 448);
  if (c <= 512) return Held(bbcommon::SkipWalk(*this, s, c, 449), 512);
  if (c < Zone(0)) return Held(bbcommon::SkipWalk(*this, s, c, 513), Zone(0) - 1);
  if (c < n - kTail) return ZoneTranslate(s, c, Zones(), m_dwZonePair[s]);
  return Held(bbcommon::SkipWalk(*this, s, c, n - kTail), n - 1);
}

void BBMgr_Voicemate2::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  TranslateSockets(block_num, translated_block_nums);
}

void BBMgr_Voicemate2::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_pWorkSpace) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    ManagmentReset(s);
    Store_Address_Into_Managment_Block(s, 19, 193);
    Store_Address_Into_Managment_Block(s, 21, 449);
    Store_Address_Into_Managment_Block(s, 23, 513);
    Store_Address_Into_Managment_Block(s, 24, m_dev_blocks - kTail);
    Store_Address_Into_Managment_Block(s, 25, m_dev_blocks);
    ZonesCopy(Zones(), s);
    GroupCopy(kTableWork, 2, s);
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
    FinishManagmentBlock(s, Zones(), m_dwZonePair[s], past);
  }
  ZonesRelocate(Zones());
  // Block 79 holds words of the triple's third block.
  u32 third[MAX_SOCKET_NUM];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) third[s] = m_dwRegionStart[s][7] + 2;
  GroupRelocate(kTableWork, 2, 0, 1, third);
  return 0;
}

void BBMgr_Voicemate2::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                   ImagePageInfo& req) {
  if (m_pWorkSpace && page < m_pages_per_block) {
    if (ManagmentPageGet(block_num, page, mode, page_p)) return;
    if (block_num == kTableBlock || block_num == kTableBlock + 1) {
      GroupPage(kTableWork, 2, block_num - kTableBlock, page, mode, page_p);
      return;
    }
    if (ZonePageGet(Zones(), block_num, page, mode, page_p)) return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
