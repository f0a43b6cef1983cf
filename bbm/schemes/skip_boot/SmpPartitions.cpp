#include "SmpPartitions.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"

namespace smp {

const char* const kNumberName = "SMP Partition Number";

namespace {
const u32 kMaxNames = 28;
const u32 kMarkCodes = 64;
const u32 kMarkOffsetMax = 62;
char g_names[3][kMaxNames][28];
bool g_names_done = false;
}  // namespace

const char* SettingName(NameKind kind, u32 index) {
  if (!g_names_done) {
    static const char* const kinds[3] = {"Start", "End", "Length"};
    for (u32 k = 0; k < 3; ++k)
      for (u32 i = 0; i < kMaxNames; ++i)
        std::snprintf(g_names[k][i], sizeof g_names[k][i], "SMP Partition %u %s", (unsigned)(i + 1), kinds[k]);
    g_names_done = true;
  }
  return index < kMaxNames ? g_names[kind][index] : "";
}

void ReadPartitions(BadBlockMgr& m, u32 max, u32& num, u32* start, u32* end, u32* length, u32* size,
                    const char* file) {
  u32 v = 0;
  m.SFValueGetPrivate(kNumberName, &v, __LINE__, file);
  if (v > max) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "SMP Partition Number exceeds %u.", (unsigned)max);
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, msg);
    return;
  }
  num = v;
  const u32 ppb = m.m_pages_per_block ? m.m_pages_per_block : 1;
  for (u32 j = 0; j < num; ++j) {
    u32 s = 0, e = 0, l = 0;
    m.SFValueGetPrivate(SettingName(NAME_START, j), &s, __LINE__, file);
    m.SFValueGetPrivate(SettingName(NAME_END, j), &e, __LINE__, file);
    m.SFValueGetPrivate(SettingName(NAME_LENGTH, j), &l, __LINE__, file);
    start[j] = s / ppb;
    end[j] = e / ppb;
    length[j] = l / ppb + (l % ppb ? 1 : 0);
    size[j] = end[j] - start[j] + 1;
    if (end[j] > m.m_dev_blocks) {
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition End Address exceeds device size.");
      return;
    }
    // A Start past the End or a Length past the partition leaves no tail to skip into.
    if (start[j] > end[j] || length[j] > size[j]) {
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition Length exceeds partition size.");
      return;
    }
  }
}

void DeselectTails(BadBlockMgr& m, u32 first, u32 num, const u32* start, const u32* end, const u32* length,
                   u32* pad) {
  for (u32 j = num; j-- > first;) {
    pad[j] = end[j] - (start[j] + length[j] - 1);
    for (u32 i = 1; i <= pad[j]; ++i) {
      const u32 b = end[j] - i + 1;
      if (b < m.m_dev_blocks) m.m_api_p->BlockEnableSet(1, b, false);
    }
  }
}

void DeselectOutside(BadBlockMgr& m, u32 num, const u32* start, const u32* end) {
  u32 j = 0;
  for (u32 k = 0; k < m.m_dev_blocks; ++k) {
    if (j == num || k < start[j]) {
      m.m_api_p->BlockEnableSet(1, k, false);
    } else {
      k = end[j];
      ++j;
    }
  }
}

void AllocMaps(BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], const char* file) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (maps[s]) continue;
    maps[s] = static_cast<u32*>(m.m_api_p->MemAlloc(4 * m.m_dev_blocks));
    if (!maps[s]) {
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Not Enough Available Memory.");
      return;
    }
    std::memset(maps[s], 0xFF, 4 * m.m_dev_blocks);
  }
}

void FreeMaps(BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (maps[s] && m.m_api_p) m.m_api_p->MemFree(maps[s]);
    maps[s] = nullptr;
  }
}

u32 CountBad(const BadBlockMgr& m, int s, u32 first, u32 last) {
  u32 n = 0;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
    const u32 b = m.m_bb_list[s][i].dwBlock;
    if (b >= first && b <= last) ++n;
  }
  return n;
}

u32 FirstAtOrAfter(const BadBlockMgr& m, int s, u32 b) {
  u32 c = 0;
  while (c < m.m_bb_listed[s] && m.m_bb_list[s][c].dwBlock < b) ++c;
  return c;
}

namespace {
// Moves p past the bad blocks under the cursor; entries already behind p are passed over.
void SkipBad(const BadBlockMgr& m, int s, u32& c, u32& p) {
  while (c < m.m_bb_listed[s] && m.m_bb_list[s][c].dwBlock <= p) {
    if (m.m_bb_list[s][c].dwBlock == p) ++p;
    ++c;
  }
}
}  // namespace

u32 Walk(const BadBlockMgr& m, int s, u32* map, u32 k_first, u32 k_last, u32 p) {
  u32 c = FirstAtOrAfter(m, s, p);
  for (u64 k = k_first; k <= k_last; ++k) {
    SkipBad(m, s, c, p);
    map[k] = p++;
  }
  return p;
}

void MapBlocks(BadBlockMgr& m, u32 max, u32 num, const u32* start, const u32* end, const u32* length,
               const u32* size, u32* bad, u32* maps[MAX_SOCKET_NUM], const PairRange& pairs, const char* file) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = maps[s];
    if (!map) continue;
    std::memset(map, 0xFF, 4 * m.m_dev_blocks);
    for (u32 j = 0; j < max; ++j) bad[s * max + j] = 0;
    for (u32 j = 0; j < num; ++j) {
      bad[s * max + j] = CountBad(m, s, start[j], end[j]);
      if (bad[s * max + j] > size[j] - length[j]) {
        char line[80];
        std::snprintf(line, sizeof line, "Not enough blocks in partition %d on DUT%d \n", (int)j,
                      BadBlockMgr::SocketNumChange(s + 1));
        bbcommon::FailSocket(m, line, s, 0, 1);
      }
      if (end[j] >= m.m_dev_blocks) {
        bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, "assert failed: endPart<m_dev_blocks");
        return;
      }
      const bool paired = pairs.on && start[j] <= pairs.first && pairs.last <= end[j];
      u32 p = start[j];
      u32 c = FirstAtOrAfter(m, s, p);
      for (u32 k = start[j]; k <= end[j];) {
        if (paired && k >= pairs.first && (u64)k + 1 <= pairs.last) {
          // A candidate pair holding a bad block is passed over whole.
          for (;;) {
            while (c < m.m_bb_listed[s] && m.m_bb_list[s][c].dwBlock < p) ++c;
            if (c >= m.m_bb_listed[s] || m.m_bb_list[s][c].dwBlock > p + 1) break;
            while (c < m.m_bb_listed[s] && m.m_bb_list[s][c].dwBlock < p + 2) ++c;
            p += 2;
          }
          map[k] = p;
          map[k + 1] = p + 1;
          k += 2;
          p += 2;
        } else {
          SkipBad(m, s, c, p);
          map[k] = p++;
          ++k;
        }
      }
    }
  }
}

u16* BuildMarkTable(BadBlockMgr& m, const char* file) {
  u16* t = bbcommon::MarkTableNew(m, kMarkCodes, __LINE__, file);
  if (!t) return nullptr;
  u32 valid = 0, offset = 0, masks = 0;
  m.m_api_p->SFValueGet("Special BB Mark Valid", &valid);
  m.m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
  m.m_api_p->SFValueGet("Bad Block Mark Masks", &masks);
  if (valid && offset > kMarkOffsetMax) {
    bbcommon::MarkTableFree(m, t);
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Bad Block Marker Offset out of range.");
    return nullptr;
  }
  // Each named word reads a mark on its own.
  if (m.m_dev_word_size == 1) {
    const u16 code = bbcommon::OwnMarkCode(3);
    t[0] = code;
    if (m.m_page_size == 512) t[5] = code;
    if (valid) t[offset] = code;
  } else if (m.m_dev_word_size == 2) {
    const bool small = m.m_page_size == 256;
    const u16 code = bbcommon::OwnMarkCode(valid && masks == 1 ? 3 : valid && masks == 2 ? 5 : 1);
    t[0] = code;
    if (small) t[5] = code;
    if (valid) t[offset] = code;
  } else {
    bbcommon::MarkTableFree(m, t);
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "device data width specified niether 16 nor 8!?");
    return nullptr;
  }
  return t;
}

}  // namespace smp

namespace smp {
bool Placed(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], int s, u32 block_num) {
  return maps[s] && block_num < m.m_dev_blocks && maps[s][block_num] < m.m_dev_blocks;
}

bool WithholdUnplaced(BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32 block_num, u32 page,
                      BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req) {
  bool placed[MAX_SOCKET_NUM];
  bool all = true, any = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    placed[s] = Placed(m, maps, s, block_num);
    all = all && placed[s];
    any = any || placed[s];
  }
  if (all) return false;
  u8* p = nullptr;
  if (any) {
    BadBlockMgr::DATA_MODE_E single = BadBlockMgr::DATA_MODE_SINGLE;
    u8* pages[MAX_SOCKET_NUM] = {};
    m.BadBlockMgr::PageDataGet(block_num, page, single, pages, req);
    p = pages[0];
  }
  mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = placed[s] ? p : nullptr;
  return true;
}
}  // namespace smp
