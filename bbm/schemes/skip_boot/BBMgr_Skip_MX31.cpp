#include "BBMgr_Skip_MX31.h"

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "DpsSlots.h"
#include "SgTable.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_MX31"

BB_SCHEME_UNIT(BBMgr_Skip_MX31, "Skip_MX31", 0x86, "..\\BBMgr_Skip_MX31");

namespace {
const u8 kSignature[4] = {0xB1, 0xB1, 0x0D, 0x40};
const u32 kCodedChunks = 12;
const u32 kPageBytes = 2112;
}  // namespace

BBMgr_Skip_MX31::BBMgr_Skip_MX31(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_page_size * m_dev_word_size),
      m_dwSpareBytes(m_spare_sz_words * m_dev_word_size),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_dwBlockBytes(m_dwPageBytes * m_pages_per_block),
      m_dwBlockMap(),
      m_dwSktBlock(),
      m_BootEntry(),
      m_pWorkSpace(nullptr) {
  bbcommon::MarkerOffsetSetting(*this, 48, __LINE__, FILE_NAME);
}

BBMgr_Skip_MX31::~BBMgr_Skip_MX31() {
  dbgprintf("BBMgr_Skip_MX31: dtor\n");
  smp::FreeMaps(*this, m_dwBlockMap);
}

u32 BBMgr_Skip_MX31::ReserveStart() const { return dps::ReserveStart(*this, kBootBlocks); }

void BBMgr_Skip_MX31::Initialize() {
  BadBlockMgr::Initialize();
  // The structure spans eight pages of 2048 + 64 bytes in four 528-byte chunks.
  if (m_dwPageBytes != kPageBytes || m_pages_per_block < kStructPages || m_dev_blocks < kBootBlocks) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Page layout not supported: 2048 + 64 byte pages needed");
    return;
  }
  smp::AllocMaps(*this, m_dwBlockMap, FILE_NAME);
  const u32 n = m_dev_blocks, reserve = ReserveStart();
  for (u32 i = 0; i < n; ++i) m_api_p->BlockEnableSet(1, i, i < reserve || i >= n - kBootBlocks);
  m_api_p->BlockEnableUpdate();

  if (!dps::TakeSlots(*this, m_pWorkSpace, kStructBytes, m_dwBlockBytes, kBootBlocks, FILE_NAME)) return;
  for (u32 i = 0; i < 4; ++i)
    if (Slot(0)[i] != kSignature[i]) {
      Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
      return;
    }
  dps::ReadEntries(Slot(0), m_BootEntry, kEntries, EntryAt);
  dps::CopySlots(m_pWorkSpace, kStructBytes);
}

void BBMgr_Skip_MX31::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_Skip_MX31::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  if (block_num >= m_dev_blocks - kBootBlocks && block_num < m_dev_blocks && page < kStructPages && m_pWorkSpace) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = Slot(s + 1) + page * m_dwPageBytes;
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}

void BBMgr_Skip_MX31::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_pWorkSpace) return;
  dps::CopySlots(m_pWorkSpace, kStructBytes);
}

int BBMgr_Skip_MX31::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  const u32 reserve = ReserveStart();
  sgtable::MapData(*this, m_dwBlockMap, m_dwSktBlock);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    sgtable::MapBoot(*this, s, map, reserve, kBootBlocks);

    u8* slot = Slot(s + 1);
    dps::PatchSlot(*this, s, slot, map, reserve, m_BootEntry, kEntries, EntryAt);
    const u32 chunk_bytes = m_dwPageBytes / 4;
    for (u32 c = 0; c < kCodedChunks; ++c) {
      u8* chunk = slot + c * chunk_bytes;
      const u32 code = (u32)make_ecc_512byte(chunk);
      chunk[518] = (u8)code;
      chunk[519] = (u8)(code >> 8);
      chunk[520] = (u8)(code >> 16);
      const u32 spare = (u32)make_ecc_3byte(chunk + 512);
      chunk[521] = (u8)spare;
      chunk[522] = (u8)(spare >> 8);
    }
  }
  return 0;
}
