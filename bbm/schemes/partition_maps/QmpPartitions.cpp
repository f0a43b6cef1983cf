#include "QmpPartitions.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"

namespace qmp {

#define QMP_NAMES(f)                                                                                    \
  {                                                                                                     \
    "QMP Partition 1 " f, "QMP Partition 2 " f, "QMP Partition 3 " f, "QMP Partition 4 " f,             \
        "QMP Partition 5 " f, "QMP Partition 6 " f, "QMP Partition 7 " f, "QMP Partition 8 " f,         \
        "QMP Partition 9 " f, "QMP Partition 10 " f, "QMP Partition 11 " f, "QMP Partition 12 " f,      \
        "QMP Partition 13 " f, "QMP Partition 14 " f, "QMP Partition 15 " f, "QMP Partition 16 " f      \
  }
const char* const kStartNames[kSlots] = QMP_NAMES("Start");
const char* const kEndNames[kSlots] = QMP_NAMES("End");
const char* const kLengthNames[kSlots] = QMP_NAMES("Length");
#undef QMP_NAMES

void FormatName(char* buf, size_t len, const char* prefix, u32 number, Field f) {
  static const char* const kField[] = {"Start", "End", "Length"};
  std::snprintf(buf, len, "%s Partition %u %s", prefix, (unsigned)number, kField[f]);
}

void ReadSlot(BadBlockMgr& m, const Layout& l, u32 j, const char* start_name, const char* end_name,
              const char* length_name, const char* file) {
  u32 v = 0;
  m.SFValueGetPrivate(start_name, &v, __LINE__, file);
  l.start[j] = v;
  v = 0;
  m.SFValueGetPrivate(end_name, &v, __LINE__, file);
  l.end[j] = v;
  v = 0;
  m.SFValueGetPrivate(length_name, &v, __LINE__, file);
  l.length[j] = v;
  l.size[j] = l.end[j] - l.start[j] + 1;
  if (l.end[j] > m.m_dev_blocks && l.end[j] != kEmpty)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition End Address exceeds device size.");
}

void ReadSlots(BadBlockMgr& m, const Layout& l, const char* prefix, u32 first, const char* file) {
  char sn[48], en[48], ln[48];
  for (u32 j = 0; j < l.slots; ++j) {
    FormatName(sn, sizeof sn, prefix, j + first, START);
    FormatName(en, sizeof en, prefix, j + first, END);
    FormatName(ln, sizeof ln, prefix, j + first, LENGTH);
    ReadSlot(m, l, j, sn, en, ln, file);
  }
}

void CheckLayout(const BadBlockMgr& m, const Layout& l, const char* file) {
  bool empty_seen = false;
  u64 prev_end = 0;
  for (u32 j = 0; j < l.slots; ++j) {
    if (!l.Used(j)) {
      empty_seen = true;
      continue;
    }
    const bool ok = !empty_seen && l.end[j] >= l.start[j] && l.length[j] <= (u64)l.end[j] - l.start[j] + 1 &&
                    l.DataEnd(j) <= m.m_dev_blocks && l.start[j] >= prev_end;
    if (!ok) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition layout is invalid.");
    prev_end = l.DataEnd(j);
  }
}

namespace {
// Blocks base - 1 down to base - count leave the program selection.
void DeselectBelow(const BadBlockMgr& m, u32 base, u32 count) {
  for (u32 i = 1; i <= count; ++i) m.m_api_p->BlockEnableSet(1, base - i, false);
}
}  // namespace

void SelectByGaps(const BadBlockMgr& m, const Layout& l, bool tail, bool update) {
  if (!m.m_api_p || l.slots == 0) return;
  const u32 dev = m.m_dev_blocks;
  for (u32 j = l.slots; j-- > 0;) {
    u32 pad = 0;
    u32 base = dev;
    if (l.Used(j)) {
      if (tail && j == l.slots - 1 && l.DataEnd(j) != dev) DeselectBelow(m, dev, dev - (u32)l.DataEnd(j));
      pad = j == 0 ? l.start[0] : l.start[j] - (u32)l.DataEnd(j - 1);
      base = l.start[j];
    } else if (j >= 1 && l.Used(j - 1)) {
      pad = dev - (u32)l.DataEnd(j - 1);
    } else if (j == 0) {
      pad = dev;  // no partition at all: nothing is programmed
    }
    if (l.pad) l.pad[j] = pad;
    DeselectBelow(m, base, pad);
    if (update) m.m_api_p->BlockEnableUpdate();
  }
}

void AllocMaps(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], const char* file) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (maps[s]) continue;
    maps[s] = m.m_api_p ? static_cast<u32*>(m.m_api_p->MemAlloc(4 * m.m_dev_blocks)) : nullptr;
    if (!maps[s]) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Not Enough Available Memory.");
    for (u32 b = 0; b < m.m_dev_blocks; ++b) maps[s][b] = kEmpty;
  }
}

void FreeMaps(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (maps[s] && m.m_api_p) m.m_api_p->MemFree(maps[s]);
    maps[s] = nullptr;
  }
}

void MapSocket(const BadBlockMgr& m, const Layout& l, int s, u32* map, u32* bad, const MapRules& rules,
               const char* file) {
  const u32 dev = m.m_dev_blocks;
  if (map)
    for (u32 b = 0; b < dev; ++b) map[b] = kEmpty;
  for (u32 j = 0; j < l.slots; ++j) bad[j] = 0;
  MapSlots(m, l, s, map, bad, rules, file);
}

void MapSlots(const BadBlockMgr& m, const Layout& l, int s, u32* map, u32* bad, const MapRules& rules,
              const char* file) {
  const u32 dev = m.m_dev_blocks;
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  const u32 listed = list ? m.m_bb_listed[s] : 0;
  for (u32 j = rules.first_slot; j < l.slots; ++j) {
    if (!l.Used(j)) continue;
    const u32 start = l.start[j], end = l.end[j];
    bad[j] = 0;
    for (u32 i = 0; i < listed; ++i)
      if (start <= list[i].dwBlock && list[i].dwBlock <= end) ++bad[j];
    const u32 reserve = l.size[j] - l.length[j];
    const bool shortage = rules.signed_shortage ? (s32)(bad[j] - reserve) > 0 : bad[j] > reserve;
    if (shortage) {
      char msg[96];
      std::snprintf(msg, sizeof msg, rules.shortage, (int)j, BadBlockMgr::SocketNumChange(s + 1));
      bbcommon::FailSocket(m, msg, s, 0, 1);
    }
    if (end >= dev) bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, "assert failed: endPart<m_dev_blocks");
    if ((s32)start < 0) bbcommon::Raise(m, EXC_ASSERT, __LINE__, file, "assert failed: logBlock>=0");
    if (!map) continue;
    u32 cursor = 0;
    while (cursor < listed && list[cursor].dwBlock < start) ++cursor;
    // The leading area's blocks lie below Start (none below block 0); the data
    // blocks take the unlisted blocks from Start on.
    u32 k = start;
    for (; k <= end && k - start < rules.lead; ++k) map[k] = k >= rules.lead ? k - rules.lead : kEmpty;
    u32 p = start;
    for (; k <= end; ++k) {
      // Passes a run of bad blocks; a repeated entry does not stop the cursor.
      while (cursor < listed && list[cursor].dwBlock <= p) {
        if (list[cursor].dwBlock == p) ++p;
        ++cursor;
      }
      map[k] = p++;
    }
  }
}

void CheckWordSize(const BadBlockMgr& m, const char* file, u32 line) {
  if (m.m_dev_word_size != 1 && m.m_dev_word_size != 2)
    bbcommon::Raise(m, EXC_CONFIG, line, file, "device data width specified niether 16 nor 8!?");
}

void MarkTable(const BadBlockMgr& m, u16*& table, u32 n, const char* file) {
  table = bbcommon::MarkTableNew(m, n, __LINE__, file);
  u32 valid = 0, offset = 0, masks = 0;
  m.m_api_p->SFValueGet("Special BB Mark Valid", &valid);
  m.m_api_p->SFValueGet("Bad Block Marker Offset", &offset);
  m.m_api_p->SFValueGet("Bad Block Mark Masks", &masks);
  CheckWordSize(m, file, __LINE__);
  if (valid && (n < 2 || offset > n - 2))
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Bad Block Marker Offset exceeds the spare area.");
  const bool word16 = m.m_dev_word_size == 2;
  const bool fifth = word16 ? m.m_page_size == 256 : m.m_page_size == 512;
  u16 code = word16 ? 1 : 3;
  if (word16 && valid && masks == 1) code = 3;
  if (word16 && valid && masks == 2) code = 5;
  // Each named word reads a mark on its own.
  code = bbcommon::OwnMarkCode(code);
  // Codes below the end code only.
  if (n >= 2) table[0] = code;
  if (fifth && n >= 7) table[5] = code;
  if (valid) table[offset] = code;
}

void FixedTable(const BadBlockMgr& m, u16*& table, u32 n, u32 bytes, const Code* codes, u32 count,
                const char* file) {
  table = bbcommon::MarkTableNew(m, n, __LINE__, file, bytes);
  for (u32 i = 0; i < count; ++i)
    if (codes[i].index < n) table[codes[i].index] = codes[i].code;
}

}  // namespace qmp
