#include "BBSchemeCommon.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBListCount.h"
#include "LM_Phapi.h"
#include "dbgport.h"

namespace bbcommon {

void Raise(const BadBlockMgr& m, u32 code, u32 line, const char* file, const char* message) {
  if (m.m_api_p) m.m_api_p->ExceptionThrow(code, line, file, message);
  ExcErrorMsg(code, (unsigned short)line, file, message);
}

namespace {
// A page of the image holds a byte other than 0xFF.
bool ImagePageHoldsData(const BadBlockMgr& m, u64 page, u8* buf) {
  const u32 bytes = m.m_page_sz_bytes;
  u8* dst = buf;
  const u32 n = m.m_api_p->ImageBufGet(page * bytes, &dst, bytes);
  if (!dst) return false;
  for (u32 i = 0; i < n && i < bytes; ++i)
    if (dst[i] != 0xFF) return true;
  return false;
}
}  // namespace

void RefuseImageDataIn(const BadBlockMgr& m, u32 slot, u32 line, const char* file) {
  if (slot >= m.m_img_blocks || !m.m_api_p) return;
  const u32 bytes = m.m_page_sz_bytes;
  u8* page = new (std::nothrow) u8[bytes ? bytes : 1];
  if (!page) {
    Raise(m, EXC_CONFIG, line, file, "Not Enough Available Memory.");
    return;
  }
  const u64 first = (u64)slot * m.m_pages_per_block;
  bool held = false;
  for (u32 p = 0; p < m.m_pages_per_block && !held; ++p) held = ImagePageHoldsData(m, first + p, page);
  // The image's bytes up to its last page holding data.
  u64 end = 0;
  for (u64 p = (u64)m.m_img_blocks * m.m_pages_per_block; held && p > first && !end;)
    if (ImagePageHoldsData(m, --p, page)) end = (p + 1) * bytes;
  delete[] page;
  if (!held) return;
  const u64 max = first * bytes;
  char msg[128];
  std::snprintf(msg, sizeof msg, "User data image size exceeds maximum available size (%d bytes provided, %d bytes max)",
                (int)(end > 0x7FFFFFFF ? 0x7FFFFFFF : end), (int)(max > 0x7FFFFFFF ? 0x7FFFFFFF : max));
  Raise(m, EXC_DATA_SIZE, line, file, msg);
}

bool IsListed(const BadBlockMgr& m, int s, u32 block) {
  if (!m.m_bb_list[s]) return false;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (m.m_bb_list[s][i].dwBlock == block) return true;
  return false;
}

void DropPages(BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], u32 mask) {
  if (!mask) return;
  mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (mask & (1u << s)) page_p[s] = nullptr;
}

u32 SkipWalk(const BadBlockMgr& m, int s, u32 block, u32 first) {
  u32 lower = first;
  u32 candidate = block;
  u32 count;
  do {
    count = bblist::CountIn(m, s, lower, candidate);
    lower = candidate + 1;
    candidate += count;
  } while (count != 0);
  return candidate;
}

void SkipTranslate(const BadBlockMgr& m, u32 block, u32 out[MAX_SOCKET_NUM], u32 first, RangeCheck check,
                   u32 line, const char* file, u32 left_out) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) out[s] = block;
  u16 active = 0xFF;
  if (check == CHECK_ACTIVE_SOCKETS) active = ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 walked = SkipWalk(m, s, block, first);
    if (walked >= m.m_dev_blocks && (left_out & (1u << s))) continue;
    out[s] = walked;
    if (out[s] >= m.m_dev_blocks && (active & (1u << s))) {
      Raise(m, EXC_BLOCK_RANGE, line, file, nullptr);
      return;
    }
  }
}

u32 FailShortSockets(const BadBlockMgr& m, u32 block, u32 limit) {
  u32 failed = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (SkipWalk(m, s, block, 0) >= limit) {
      FailSocket(m, nullptr, s, m.m_bb_listed[s], 0x4444);
      failed |= 1u << s;
    }
  return failed;
}

u32 SkipBlockCount(const BadBlockMgr& m) {
  const u32 usable = m.m_dev_blocks - m.m_blk_bad_max;
  return m.m_img_blocks < usable ? m.m_img_blocks : usable;
}

u32 PlainBlockCount(const BadBlockMgr& m) {
  return m.m_img_blocks < m.m_dev_blocks ? m.m_img_blocks : m.m_dev_blocks;
}

u16* MarkTableNew(const BadBlockMgr& m, u32 entries, u32 line, const char* file, u32 bytes) {
  if (bytes < entries * 2) bytes = entries * 2;
  u16* table = m.m_api_p ? static_cast<u16*>(m.m_api_p->MemAlloc(bytes)) : nullptr;
  if (!table) {
    Raise(m, EXC_CONFIG, line, file, "Not Enough Available Memory.");
    return nullptr;
  }
  std::memset(table, 0, bytes);
  if (entries) table[entries - 1] = kMarkEnd;
  return table;
}

void MarkTableFree(const BadBlockMgr& m, u16*& table) {
  if (table && m.m_api_p) m.m_api_p->MemFree(table);
  table = nullptr;
}

bool FailSocket(const BadBlockMgr& m, const char* post, int s, u32 address, u32 value) {
  if (!m.m_api_p) return true;
  if (post) m.m_api_p->Post2EvtLog(post);
  return m.m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, address, value);
}

int ReportBadBlockRequiredGood(BadBlockMgr& m, u16 socket_mask, u32 block, u32 start, u32 count, const char* who,
                               u32 line, const char* file) {
  if (!m.m_init_done) {
    Raise(m, EXC_ASSERT, line, file, "not intialized");
    return 0;
  }
  int result = 0;
  // Without wrapping: a range reaching past 2^32 still holds its blocks.
  const bool inside = block >= start && block - start < count;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(socket_mask & (1u << s))) continue;
    ++m.m_bb_found[s];
    if (inside) {
      dbgprintf("%s::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not allowed\n", who,
                (int)block, (int)start, (int)(start + count - 1));
      if (!FailSocket(m, nullptr, s, block * 4096 + 2048, 0)) result = 1;
      continue;
    }
    if (m.m_bb_listed[s] <= m.m_blk_bad_max) {
      m.m_bb_list[s][m.m_bb_listed[s]].dwBlock = block;
      ++m.m_bb_listed[s];
    }
  }
  return result;
}

void DeselectBlocks(const BadBlockMgr& m, u32 first, u32 end, bool only_selected, bool update) {
  FlashProgAPI* api = m.m_api_p;
  if (!api) return;
  for (u32 b = first; b < end; ++b) {
    if (only_selected && !api->BlockEnableGet(1, b)) continue;
    api->BlockEnableSet(1, b, false);
  }
  if (update) api->BlockEnableUpdate();
}

void MarkerOffsetSetting(BadBlockMgr& m, u32 offset_for_one, u32 line, const char* file) {
  u32 value = 0;
  if (!m.m_api_p || !m.m_api_p->SFValueGet("Bad Block Marker Offset", &value) || value != 1) return;
  if (m.m_page_size == 2048)
    m.m_bb_mark_offset = offset_for_one;
  else
    Raise(m, EXC_CONFIG, line, file, "Invalid setting for \"BB Marker Offset\"");
}

}  // namespace bbcommon
