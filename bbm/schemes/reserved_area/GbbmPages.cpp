#include "GbbmPages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "BBRbaMap.h"
#include "BBSchemeCommon.h"
#include "Hamming.h"
#include "dbgport.h"

namespace gbbm {

void Post(const BadBlockMgr& m, const char* format, ...) {
  if (!m.m_api_p) return;
  va_list ap;
  va_start(ap, format);
  rbamap::VPost(m, format, ap);
  va_end(ap);
}

void ReadRbaSize(BadBlockMgr& m, u32& unlocked, u32 specials, const char* file) {
  u32 rba_blocks = 0;
  m.SFValueGetPrivate("Unlocked area: Start block", &unlocked, __LINE__, file);
  m.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_size, &rba_blocks, __LINE__, file);
  // The special blocks come out of the RBA.
  if (rba_blocks < specials) {
    char message[48];
    std::snprintf(message, sizeof message, "RBA area needs at least %u blocks", (unsigned)specials);
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, message);
  }
  m.m_blk_bad_max = rba_blocks - specials;
  m.BadBlockMgr::Initialize();
}

void ReadRbaArea(BadBlockMgr& m, u32& rba_start, u32& rba_blocks, u32& uba_start, const char* file) {
  m.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_start, &rba_start, __LINE__, file);
  m.SFValueGetPrivate(BadBlockMgr::m_spec_func_RBA_size, &rba_blocks, __LINE__, file);
  Post(m, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", (int)rba_start, (int)rba_blocks);
  m.SFValueGetPrivate(BadBlockMgr::m_spec_func_UBA_start, &uba_start, __LINE__, file);
  Post(m, "m_usUBAStartNo=%d", (int)uba_start);
}

void CheckLayout(const BadBlockMgr& m, u32 rba_start, u32 rba_blocks, u32 uba_start, u32 unlocked, const char* file) {
  rbamap::CheckUbaRbaLayout(m.m_dev_blocks, m.m_img_blocks, rba_start, rba_blocks, uba_start, unlocked,
                            [&](const char* message) { bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, message); });
}

void EnableAlways(BadBlockMgr& m, u32 first, u32 count) {
  for (u32 b = first; b < first + count; ++b) {
    m.m_api_p->BlockEnableSet(1, b, true);
    m.m_api_p->BlockEnableSet(0, b, true);
  }
  m.m_api_p->BlockEnableUpdate();
}

u32 WordsProgPerPage(const BadBlockMgr& m, u32 block, u32 generated) {
  if (m.m_prog_spare || block >= generated) return m.m_page_size + m.m_spare_sz_words;
  return m.m_page_size;
}

u32 WordsReadPerPage(const BadBlockMgr& m) {
  return m.m_prog_spare == 1 ? m.m_page_size + m.m_spare_sz_words : m.m_page_size;
}

void TranslateListed(const BadBlockMgr& m, u32 block, u32 out[MAX_SOCKET_NUM], const char* file) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    out[s] = block;
    if (block >= m.m_dev_blocks)
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "effective block number exceeds device size");
    for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
      if (m.m_bb_list[s][i].dwBlock == block) {
        out[s] = m.m_bb_list[s][i].dwExtra;
        break;
      }
    }
  }
}

namespace {

void FailWithCount(const BadBlockMgr& m, int s, const char* format, int& result) {
  char line[96];
  std::snprintf(line, sizeof line, format, (int)m.m_bb_listed[s], s + 1);
  if (!bbcommon::FailSocket(m, line, s, 0, 1)) result = 1;
}

}  // namespace

bool ReserveTooSmall(const BadBlockMgr& m, int s, int& result) {
  if (m.m_bb_listed[s] <= m.m_blk_bad_max) return false;
  FailWithCount(m, s, "Reserved block array too small, need:%d blocks on DUT%d \n", result);
  return true;
}

void MapTooSmall(const BadBlockMgr& m, int s, int& result) {
  FailWithCount(m, s, "Map table is too small for %d blocks on DUT%d \n", result);
}

void PutPcb(u8* page, const char* signature, u32 block) {
  std::memcpy(page, signature, 8);
  page[8] = 0x01;
  page[9] = 0x00;
  le16_put(page + 10, (u16)block);
  std::memset(page + 12, 0x00, 8);
}

SpareSize SpareSizeOf(const BadBlockMgr& m, const char* file) {
  switch (m.m_page_size) {
    case 512:
      return SPARE_SMALL;
    case 1024:
    case 2048:
      return SPARE_LARGE;
    case 256:
      bbcommon::Raise(m, EXC_INTERNAL, __LINE__, file, "Under development.");
      return SPARE_NONE;
    default:
      dbgprintf("m_page_size = %d\n", (int)m.m_page_size);
      bbcommon::Raise(m, EXC_INTERNAL, __LINE__, file, "Not defined spare area.");
      return SPARE_NONE;
  }
}

void SmallSpare(const BadBlockMgr& m, const u8* page, u8* spare, u8 kind, u32 rba_start,
                const SmallSpareLayout& layout) {
  const SmallSpareKind& k = kind < layout.count ? layout.kinds[kind] : layout.rest;
  if (!k.coded) return;
  EccGen3(page, false);
  u32 at = 0;
  if (k.numbered) {
    const u32 block = k.last_block ? m.m_dev_blocks - 1 : rba_start;
    const u32 pn = block * m.m_pages_per_block + k.page;
    spare[0] = (u8)pn;
    spare[1] = (u8)(pn >> 8);
    spare[2] = (u8)(pn >> 16);
    at = 3;
  }
  const u8 seq[8] = {0xFE, 0xFF, 0xFF, ecc_gen[0], ecc_gen[1], ecc_gen[2], 0x00, 0x00};
  std::memcpy(spare + at, seq, sizeof seq);
  if (layout.pad) std::memset(spare + at + 8, 0xFF, 16 - at - 8);
}

void SmallSpareWide(u8* spare) {
  std::memset(spare, 0xFF, 22);
  spare[5] = 0xFE;
  spare[21] = 0xFE;
}

void LargeSpare(const BadBlockMgr& m, const u8* page, u8* spare, u8 kind, const LargeSpareLayout& layout,
                const char* file) {
  if (kind >= layout.kinds) {
    dbgprintf("special_block = %d\n", (int)kind);
    bbcommon::Raise(m, EXC_INTERNAL, __LINE__, file, "Not a special block.");
    return;
  }
  static const u8 head[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};
  std::memcpy(spare, head, sizeof head);
  if (!layout.code) return;
  layout.code(page, spare + 8);
  std::memset(spare + 8 + layout.code_bytes, 0xFF, 8 - layout.code_bytes);
}

}  // namespace gbbm
