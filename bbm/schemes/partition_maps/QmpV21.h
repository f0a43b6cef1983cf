// The version 2.1 partition pattern: any number of partitions numbered from 0,
// a block-aligned leading area of the image that is never programmed, per-partition
// arrays from the general allocator. Shared by the classes that carry its members.
#pragma once
#include <cstdio>
#include <new>

#include "BBSchemeCommon.h"
#include "QmpClass.h"

// The members of the version 2.1 pattern, in their order.
#define QMP_V21_MEMBERS                     \
  u32* m_dwPartStart;                       \
  u32* m_dwPartEnd;                         \
  u32* m_dwPartLength;                      \
  u32* m_dwPartSize;                        \
  u32* m_dwPartBadBlocks[MAX_SOCKET_NUM];   \
  u16* m_pSpecialBBmark;                    \
  u32* m_dwBlockMap[MAX_SOCKET_NUM];        \
  u32 m_dwMaxPartitions;                    \
  u32 m_dwDataOffset;                       \
  u32 m_dwDataOffsetBlocks

// Clears what the constructor of the version 2.1 pattern clears.
#define QMP_V21_MEMBERS_INIT                                                                              \
  m_dwPartStart(nullptr), m_dwPartEnd(nullptr), m_dwPartLength(nullptr), m_dwPartSize(nullptr),           \
      m_dwPartBadBlocks(), m_pSpecialBBmark(nullptr), m_dwBlockMap(), m_dwMaxPartitions(0), m_dwDataOffset(0), \
      m_dwDataOffsetBlocks(0)

namespace qmp {

// Releases the per-partition arrays of a version 2.1 scheme.
template <class T>
void V21FreeArrays(T& m) {
  delete[] m.m_dwPartStart;
  delete[] m.m_dwPartEnd;
  delete[] m.m_dwPartLength;
  delete[] m.m_dwPartSize;
  m.m_dwPartStart = m.m_dwPartEnd = m.m_dwPartLength = m.m_dwPartSize = nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m.m_dwPartBadBlocks[s];
    m.m_dwPartBadBlocks[s] = nullptr;
  }
}

template <class T>
void V21Release(T& m) {
  V21FreeArrays(m);
  FreeMaps(m, m.m_dwBlockMap);
  if (m.m_pSpecialBBmark && m.m_api_p) m.m_api_p->MemFree(m.m_pSpecialBBmark);
  m.m_pSpecialBBmark = nullptr;
}

// The base judgement, then the class's own mapping when the job goes on.
template <class T>
int V21ReadNotify(T& m) {
  const int stop = m.BadBlockMgr::BadBlocksReadNotify();
  if (!stop) m.MapBlocks();
  return stop;
}

template <class T>
Layout V21Slots(T& m) {
  return Layout{m.m_dwPartStart, m.m_dwPartEnd, m.m_dwPartLength, m.m_dwPartSize, nullptr, m.m_dwMaxPartitions};
}

// Settings, selection, maps and the mark table. `halve_mark` places "BB Mark
// position" on 16-bit devices at the word that holds that spare byte.
template <class T>
void V21Initialize(T& m, bool halve_mark, const char* file) {
  m.BadBlockMgr::Initialize();
  u32 n = 0;
  m.SFValueGetPrivate("QMP Max Partitions", &n, __LINE__, file);
  if (n == 0) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Image Error: Number of Partitions set to 0.");
  // Every partition needs a block of its own.
  if (n > m.m_dev_blocks) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "QMP Max Partitions exceeds the device size.");
  u32 offset = 0;
  m.SFValueGetPrivate("QMP Data Offset", &offset, __LINE__, file);
  V21FreeArrays(m);
  m.m_dwMaxPartitions = 0;
  m.m_dwDataOffset = offset;
  m.m_dwPartStart = new (std::nothrow) u32[n]();
  m.m_dwPartEnd = new (std::nothrow) u32[n]();
  m.m_dwPartLength = new (std::nothrow) u32[n]();
  m.m_dwPartSize = new (std::nothrow) u32[n]();
  bool ok = m.m_dwPartStart && m.m_dwPartEnd && m.m_dwPartLength && m.m_dwPartSize;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    m.m_dwPartBadBlocks[s] = new (std::nothrow) u32[n]();
    ok = ok && m.m_dwPartBadBlocks[s];
  }
  if (!ok) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Not Enough Available Memory.");
  m.m_dwMaxPartitions = n;
  const u32 words_per_block = (m.m_page_size + m.m_spare_sz_words) * m.m_pages_per_block;
  if (words_per_block == 0 || offset % words_per_block != 0)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "This algorithm only supports data beginning at a block offset.");
  const u32 o = offset / words_per_block;
  m.m_dwDataOffsetBlocks = o;
  const u32 dev = m.m_dev_blocks;
  for (u32 b = 0; b < o && b < dev; ++b) m.m_api_p->BlockEnableSet(1, b, false);
  const Layout l = V21Slots(m);
  char sn[48], en[48], ln[48];
  for (u32 i = 0; i < n; ++i) {
    FormatName(sn, sizeof sn, "QMP", i, START);
    FormatName(en, sizeof en, "QMP", i, END);
    FormatName(ln, sizeof ln, "QMP", i, LENGTH);
    ReadSlot(m, l, i, sn, en, ln, file);
    if (l.Used(i) && l.end[i] < l.start[i])
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition layout is invalid.");
    // Data above End could not be placed; a Length past the whole partition
    // fails the sockets in the mapping instead.
    if (l.Used(i) && l.length[i] <= l.size[i] && (u64)l.length[i] + o > l.size[i])
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition Length is invalid value.");
  }
  for (u32 b = 0; b < dev; ++b) {
    bool keep = false;
    for (u32 i = 0; i < n && !keep && b >= o; ++i) {
      if (!l.Used(i)) continue;
      const s32 first = (s32)(l.start[i] + o);
      keep = first <= (s32)b && (s32)b <= (s32)(first + l.length[i] - 1);
    }
    if (!keep) m.m_api_p->BlockEnableSet(1, b, false);
  }
  m.m_api_p->BlockEnableUpdate();
  AllocMaps(m, m.m_dwBlockMap, file);
  if (m.m_pSpecialBBmark) return;
  m.m_pSpecialBBmark = bbcommon::MarkTableNew(m, 64, __LINE__, file, 128);
  const u32 d = m.m_page_size == 512 && m.m_dev_word_size == 1 ? 5 : 0;
  u32 p = d;
  m.m_api_p->SFValueGet("BB Mark position", &p);
  CheckWordSize(m, file, __LINE__);
  const bool word16 = m.m_dev_word_size == 2;
  const u32 at = word16 && halve_mark ? p / 2 : p;
  if (at >= 63) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "BB Mark position exceeds the mark table.");
  m.m_pSpecialBBmark[d] = word16 ? 1 : 3;
  m.m_pSpecialBBmark[at] = word16 ? 1 : 3;
}

}  // namespace qmp
