#include "BBMgr_Skip_MX51.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "SgTable.h"
#include "SmpPartitions.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_Skip_MX51"

BB_SCHEME_UNIT(BBMgr_Skip_MX51, "Skip_MX51", 0xb1, "..\\BBMgr_Skip_MX51");

namespace {
const u32 kSignature = 0x400DB1B1u;
const u8 kBadt[4] = {0x42, 0x41, 0x44, 0x54};
const u32 kChunk = 538;
const u32 kCovered = 524;
const u32 kCodeBytes = 14;
}  // namespace

BBMgr_Skip_MX51::BBMgr_Skip_MX51(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_dwMainBytes(m_page_size * m_dev_word_size),
      m_dwSpareBytes(m_spare_sz_words * m_dev_word_size),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_dwBlockBytes(m_dwPageBytes * m_pages_per_block),
      m_pSpecialBBmark(nullptr),
      m_dwBlockMap(),
      m_dwSktBlock(),
      m_BootEntry(),
      m_pWorkSpace(nullptr),
      m_dwDBBTBlock(kNoDbbt),
      m_pDBBTPage() {
  dbgprintf("page pattern: %d + %d\n", (int)m_dwMainBytes, (int)m_dwSpareBytes);
  u32 v;
  if (m_api_p && m_api_p->SFValueGet("Bad Block Marker Offset", &v) && (v == 0 || v == 2 || v == 3)) {
    if (m_page_size != 4096) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Invalid setting for \"BB Marker Offset\"");
      return;
    }
    m_bb_mark_offset = v == 0 ? 0 : v == 2 ? 96 : 183;
  }
}

BBMgr_Skip_MX51::~BBMgr_Skip_MX51() {
  dbgprintf("BBMgr_Skip_MX51: dtor\n");
  if (m_api_p)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (m_pDBBTPage[s]) m_api_p->MemFree(m_pDBBTPage[s]);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_pDBBTPage[s] = nullptr;
  if (m_api_p) bbcommon::MarkTableFree(*this, m_pSpecialBBmark);
  smp::FreeMaps(*this, m_dwBlockMap);
}

u32 BBMgr_Skip_MX51::ReserveStart() const { return dps::ReserveStart(*this, kBootBlocks); }

bool BBMgr_Skip_MX51::CompareWordOutOfWorkspace(u32 value, u32 offset) const {
  for (u32 i = 0; i < 4; ++i)
    if (Slot(0)[offset + i] != (u8)(value >> (8 * i))) return false;
  return true;
}

void BBMgr_Skip_MX51::Initialize() {
  BadBlockMgr::Initialize();
  if (m_dwMainBytes != 4096 || m_dwSpareBytes != 224 || m_pages_per_block < kStructPages ||
      m_dev_blocks < kBootBlocks) {
    dbgprintf("BBM Skip_MX51 only support device with 4096 + 224 bytes page size.\n");
    Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
    return;
  }
  smp::AllocMaps(*this, m_dwBlockMap, FILE_NAME);
  const u32 n = m_dev_blocks, reserve = ReserveStart();
  for (u32 i = 0; i < n; ++i) {
    if (i > reserve && i < n - kBootBlocks) m_api_p->BlockEnableSet(1, i, false);
    if (i > n - kBootBlocks) m_api_p->BlockEnableSet(1, i, true);
  }
  m_api_p->BlockEnableUpdate();

  if (!dps::TakeSlots(*this, m_pWorkSpace, kStructBytes, m_dwBlockBytes, kBootBlocks, FILE_NAME)) return;
  if (!CompareWordOutOfWorkspace(kSignature, 0)) {
    PostLine("Wrong DPS Signature in data file");
    dbgprintf("Wrong DPS Signature.\n");
    Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
    return;
  }
  dps::ReadEntries(Slot(0), m_BootEntry, kEntries, EntryAt);
  m_dwDBBTBlock = kNoDbbt;
  for (u32 k = 1; k < kEntries; ++k)
    if (m_BootEntry[k].block == 0 && m_BootEntry[k - 1].block != 0) m_dwDBBTBlock = m_BootEntry[k - 1].block;
  dps::CopySlots(m_pWorkSpace, kStructBytes);

  if (!m_pSpecialBBmark) {
    u32 valid = 0, offset = 0;
    m_api_p->SFValueGet("Special BB Mark Valid", &valid);
    m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
    if (valid && offset >= kMarkCodes - 1) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Bad Block Marker Offset out of range.");
      return;
    }
    u16 code;
    bool five;
    if (m_dev_word_size == 1) {
      code = 3;
      five = m_page_size == 512;
    } else if (m_dev_word_size == 2) {
      code = 1;
      five = m_page_size == 256;
    } else {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "device data width specified neither 16 nor 8!?");
      return;
    }
    // Each named word reads a mark on its own.
    code = bbcommon::OwnMarkCode(code);
    m_pSpecialBBmark = bbcommon::MarkTableNew(*this, kMarkCodes, __LINE__, FILE_NAME);
    m_pSpecialBBmark[0] = code;
    if (five) m_pSpecialBBmark[5] = code;
    if (valid) m_pSpecialBBmark[offset] = code;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pDBBTPage[s]) m_pDBBTPage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_dwPageBytes));
    if (!m_pDBBTPage[s]) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "No Enough memory allocated\n");
      return;
    }
  }
}

void BBMgr_Skip_MX51::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_Skip_MX51::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_pWorkSpace) return;
  dps::CopySlots(m_pWorkSpace, kStructBytes);
}

int BBMgr_Skip_MX51::BadBlocksReadNotify() {
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  const u32 reserve = ReserveStart();
  sgtable::MapData(*this, m_dwBlockMap, m_dwSktBlock);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    // Logical `reserve` stays in the host's selection: it is the highest data block.
    const bool failed = sgtable::MapBoot(*this, s, map, reserve + 1, kBootBlocks);
    // The DBBT page holds the whole list or the socket fails.
    if (!failed && m_dwDBBTBlock != kNoDbbt && m_bb_listed[s] > (kCovered - 8) / 4)
      bbcommon::FailSocket(*this, nullptr, s, m_bb_listed[s], 0x4444);

    u8* slot = Slot(s + 1);
    const u8 f40[4] = {0x02, 0x00, 0x00, 0xCB};
    std::memcpy(slot + 40, f40, 4);
    le32_put(slot + 56, 1);
    le32_put(slot + 60, 1);
    dps::PatchSlot(*this, s, slot, map, reserve, m_BootEntry, kEntries, EntryAt);
    for (u32 c = 0; c < 2; ++c) {
      u8 code[16];
      ECC_Skip_MX51_14BYTE(slot + c * kChunk, code);
      std::memcpy(slot + c * kChunk + kCovered, code, kCodeBytes);
    }
  }
  return 0;
}

void BBMgr_Skip_MX51::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                  ImagePageInfo& req) {
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  mode = DATA_MODE_SINGLE;
  if (!m_pWorkSpace) return;
  if (block_num >= m_dev_blocks - kBootBlocks) {
    if (page >= kStructPages) return;
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = Slot(s + 1) + page * m_dwPageBytes;
    return;
  }
  if (block_num != m_dwDBBTBlock || page != 0 || !m_pDBBTPage[0]) return;
  u8* image = page_p[0];
  mode = DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = image;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pDBBTPage[s];
    std::memcpy(p, image, m_dwPageBytes);
    if (m_bb_listed[s] > 0) {
      for (u32 i = 0; i < 4; ++i) {
        if (p[i] == kBadt[i]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "BBT Signature is not correct in SKT%d", SocketNumChange(s + 1));
        if (!bbcommon::FailSocket(*this, line, s, 0, 1)) return;
      }
      le32_put(p + 4, m_bb_listed[s]);
      // The list ends where the code's coverage ends.
      for (u32 i = 0; i < m_bb_listed[s] && 8 + 4 * i + 4 <= kCovered; ++i) le32_put(p + 8 + 4 * i, m_bb_list[s][i].dwBlock);
      u8 code[16];
      ECC_Skip_MX51_14BYTE(p, code);
      std::memcpy(p + kCovered, code, kCodeBytes);
    }
    page_p[s] = p;
  }
}
