// The QMP partition pattern for classes that carry its members themselves
// (m_dwPartStart ... m_dwBlockMap, as BBMgr_QualcommMPF declares them) and change
// only a few of its decisions.
#pragma once
#include "BBSchemeCommon.h"
#include "QmpPartitions.h"

// The members of the pattern with n slots, in their order.
#define QMP_PARTITION_MEMBERS(n)                  \
  u32 m_dwPartStart[n];                           \
  u32 m_dwPartEnd[n];                             \
  u32 m_dwPartLength[n];                          \
  u32 m_dwPartSize[n];                            \
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][n];       \
  u16* m_pSpecialBBmark;                          \
  u32 m_dwPad[n];                                 \
  u32* m_dwBlockMap[MAX_SOCKET_NUM]

#define QMP_NAME_MEMBERS                          \
  const char* m_szPartLengthName[qmp::kSlots];    \
  const char* m_szPartStartName[qmp::kSlots];     \
  const char* m_szPartEndName[qmp::kSlots]

// Clears what the constructor of the pattern clears.
#define QMP_MEMBERS_INIT                                                                                     \
  m_dwPartStart(), m_dwPartEnd(), m_dwPartLength(), m_dwPartSize(), m_dwPartBadBlocks(),                     \
      m_pSpecialBBmark(nullptr), m_dwPad(), m_dwBlockMap()

namespace qmp {

struct Rules {
  const char* prefix;    // "QMP", "MMP", "IMP"
  u32 slots;
  bool tail;             // the blocks behind a used last slot's data leave first
  bool update;           // BlockEnableUpdate once per slot
  const char* shortage;  // the mapping's event-log line
};

template <class T>
Layout SlotsOf(T& m, u32 slots) {
  return Layout{m.m_dwPartStart, m.m_dwPartEnd, m.m_dwPartLength, m.m_dwPartSize, m.m_dwPad, slots};
}

// Settings, layout check, program selection and maps; the table is left to the class.
template <class T>
void InitPartitions(T& m, const Rules& r, const char* file) {
  const Layout l = SlotsOf(m, r.slots);
  ReadSlots(m, l, r.prefix, 1, file);
  CheckLayout(m, l, file);
  SelectByGaps(m, l, r.tail, r.update);
  AllocMaps(m, m.m_dwBlockMap, file);
}

// The names of the 16 QMP slots into the name members.
template <class T>
void FillNames(T& m) {
  for (u32 j = 0; j < kSlots; ++j) {
    m.m_szPartLengthName[j] = kLengthNames[j];
    m.m_szPartStartName[j] = kStartNames[j];
    m.m_szPartEndName[j] = kEndNames[j];
  }
}

template <class T>
void MapAll(T& m, const Rules& r, const char* file) {
  const MapRules rules = {r.shortage, 0, false, 0};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    MapSocket(m, SlotsOf(m, r.slots), s, m.m_dwBlockMap[s], m.m_dwPartBadBlocks[s], rules, file);
}

template <class T>
void Translate(T& m, u32 block, u32 out[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) out[s] = MapEntry(m, m.m_dwBlockMap, s, block);
}

template <class T>
void Release(T& m) {
  FreeMaps(m, m.m_dwBlockMap);
  if (m.m_pSpecialBBmark && m.m_api_p) m.m_api_p->MemFree(m.m_pSpecialBBmark);
  m.m_pSpecialBBmark = nullptr;
}

// The base judgement, then the maps when the job goes on.
template <class T>
int ReadNotify(T& m, const Rules& r, const char* file) {
  const int stop = m.BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapAll(m, r, file);
  return stop;
}

}  // namespace qmp
