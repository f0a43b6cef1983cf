#include "TableCommon.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "LM_Phapi.h"

namespace bbtable {

void ReadSlot(BadBlockMgr& m, u32 j, u32* start, u32* end, u32* length, u32* size, const char* file) {
  char name[40];
  std::snprintf(name, sizeof name, "QMP Partition %u Start", (unsigned)(j + 1));
  m.SFValueGetPrivate(name, &start[j], __LINE__, file);
  std::snprintf(name, sizeof name, "QMP Partition %u End", (unsigned)(j + 1));
  m.SFValueGetPrivate(name, &end[j], __LINE__, file);
  std::snprintf(name, sizeof name, "QMP Partition %u Length", (unsigned)(j + 1));
  m.SFValueGetPrivate(name, &length[j], __LINE__, file);
  size[j] = end[j] - start[j] + 1;
}

void FailShort(const BadBlockMgr& m, int s, const char* text, u32 slot) {
  char line[96];
  std::snprintf(line, sizeof line, text, (int)slot, BadBlockMgr::SocketNumChange(s + 1));
  bbcommon::FailSocket(m, line, s, 0, 1);
}

bool SkipMap(const BadBlockMgr& m, int s, u32 start, u32 end, u32* map, bool keep_past_device,
             const char* end_assert, const char* file) {
  if (end >= m.m_dev_blocks) {
    bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, end_assert);
    return false;
  }
  if ((s32)start < 0) {
    bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, "assert failed: logBlock>=0");
    return false;
  }
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  const u32 listed = m.m_bb_listed[s];
  u32 cursor = 0;
  while (cursor < listed && list[cursor].dwBlock < start) ++cursor;
  u32 p = start;
  for (u32 k = start; k <= end; ++k) {
    while (cursor < listed && list[cursor].dwBlock == p) {
      ++p;
      ++cursor;
    }
    if (keep_past_device && p >= m.m_dev_blocks) break;
    map[k] = p++;
  }
  return true;
}

void SwapEndianBuff(u8* buf, u32 bytes) {
  for (u32 i = 0; i + 1 < bytes; i += 2) {
    const u8 a = buf[i];
    buf[i] = buf[i + 1];
    buf[i + 1] = a;
  }
}

void Flexmemcpy(const BadBlockMgr& m, u8* dst, const u16* src, u32 words, u32 width, const char* file) {
  if (width == 0) width = m.m_dev_word_size * 8;
  if (words == 0) words = m.m_page_size + m.m_spare_sz_words;
  if (width == 16) {
    for (u32 i = 0; i < words; ++i) {
      dst[2 * i] = (u8)(src[i] >> 8);
      dst[2 * i + 1] = (u8)src[i];
    }
  } else if (width == 8) {
    for (u32 i = 0; i < words; ++i) dst[i] = (u8)src[i];
  } else {
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Flexmemcpy Error\n");
  }
}

bool GetBadBlockInfo(const BadBlockMgr& m, u8* scan, s32 found_page, const u8* info,
                     const u32 found_block[MAX_SOCKET_NUM]) {
  if (!scan || found_page == -1 || !info) return false;
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || found_block[s] != 0) continue;
    char line[64];
    std::snprintf(line, sizeof line, "Fresh and Reprogram devices are mixed %x", (unsigned)found_page);
    bbcommon::FailSocket(m, line, s, 0x4242, 1);
  }
  std::memcpy(scan, info, m.m_dev_blocks);
  return true;
}

}  // namespace bbtable
