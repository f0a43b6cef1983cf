// The SMP partition settings and the per-partition skip walk shared by the
// partition skip schemes. Arrays are the caller's members; `max` is their size.
#pragma once
#include "BadBlockMgr.h"

namespace smp {

enum NameKind { NAME_START = 0, NAME_END = 1, NAME_LENGTH = 2 };

// "SMP Partition Number".
extern const char* const kNumberName;
// "SMP Partition <index + 1> Start|End|Length", index below 28.
const char* SettingName(NameKind kind, u32 index);

// Reads "SMP Partition Number" and the Start, End and Length settings of every
// partition below it (pages, converted to blocks). 553 for a missing setting, a
// count above max, an End block past the device or a Length larger than its
// partition.
void ReadPartitions(BadBlockMgr& m, u32 max, u32& num, u32* start, u32* end, u32* length, u32* size,
                    const char* file);

// Takes blocks End down to Start + Length of partitions [first, num) out of the
// program selection, the last partition first; fills pad. Blocks at or past the
// device are left alone.
void DeselectTails(BadBlockMgr& m, u32 first, u32 num, const u32* start, const u32* end, const u32* length,
                   u32* pad);

// Takes every block outside the partitions out of the program selection.
void DeselectOutside(BadBlockMgr& m, u32 num, const u32* start, const u32* end);

// Allocates each missing map (m_dev_blocks entries); 553 without host memory.
void AllocMaps(BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], const char* file);
void FreeMaps(BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM]);

// The socket's listed bad blocks in [first, last].
u32 CountBad(const BadBlockMgr& m, int s, u32 first, u32 last);

// The socket's list position of its first entry at or after block b.
u32 FirstAtOrAfter(const BadBlockMgr& m, int s, u32 b);

// Places logical blocks [k_first, k_last] on physical blocks from p, past the
// socket's listed bad blocks; returns the next physical candidate.
u32 Walk(const BadBlockMgr& m, int s, u32* map, u32 k_first, u32 k_last, u32 p);

// Special pair range of a walk: inside [first, last] blocks go in pairs of good blocks.
struct PairRange {
  bool on;
  u32 first, last;
};
// A walk without pairs.
constexpr PairRange kNoPairs = {false, 0, 0};

// Rebuilds the four maps from the lists: all ones outside the partitions, each
// partition skipped on its own. A socket with more bad blocks in a partition than
// its tail posts "Not enough blocks in partition %d on DUT%d \n" and is reported
// failed; an End at or past the device raises 32. `bad` is [4][max].
void MapBlocks(BadBlockMgr& m, u32 max, u32 num, const u32* start, const u32* end, const u32* length,
               const u32* size, u32* bad, u32* maps[MAX_SOCKET_NUM], const PairRange& pairs, const char* file);

// The special bad-block mark table of the SMP schemes (64 codes, host memory).
u16* BuildMarkTable(BadBlockMgr& m, const char* file);

// Whether socket index s places the block on the device.
bool Placed(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], int s, u32 block_num);
// The page of a block on each socket: the plain image page where the socket's map
// places the block on the device, null where it does not (no place, or past the
// device). Returns false when every socket has a place (nothing changed).
bool WithholdUnplaced(BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32 block_num, u32 page,
                      BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req);

// Each socket's map entry of a logical block; all ones without a map or past the device.
inline void Translate(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32 block_num,
                      u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = maps[s] && block_num < m.m_dev_blocks ? maps[s][block_num] : 0xFFFFFFFFu;
}

// Thin packings over a scheme T's partition members (m_dwPart*, m_dwPad,
// m_dwBlockMap and the setting names; arrays of T::kMaxPartitions).

// Fills the setting names, then reads the partitions they give.
template <class T>
void ReadNamedPartitions(T& t, const char* file) {
  t.m_szPartNumName = kNumberName;
  for (u32 j = 0; j < T::kMaxPartitions; ++j) {
    t.m_szPartStartName[j] = SettingName(NAME_START, j);
    t.m_szPartEndName[j] = SettingName(NAME_END, j);
    t.m_szPartLengthName[j] = SettingName(NAME_LENGTH, j);
  }
  ReadPartitions(t, T::kMaxPartitions, t.m_dwPartNum, t.m_dwPartStart, t.m_dwPartEnd, t.m_dwPartLength,
                 t.m_dwPartSize, file);
}

// Spare tails from partition `first` on and the blocks outside every partition
// out of the program selection, then the maps.
template <class T>
void SelectPartitions(T& t, u32 first, const char* file) {
  DeselectTails(t, first, t.m_dwPartNum, t.m_dwPartStart, t.m_dwPartEnd, t.m_dwPartLength, t.m_dwPad);
  // Blocks outside every partition have no place on the devices.
  DeselectOutside(t, t.m_dwPartNum, t.m_dwPartStart, t.m_dwPartEnd);
  t.m_api_p->BlockEnableUpdate();
  AllocMaps(t, t.m_dwBlockMap, file);
}

// MapBlocks over the scheme's partitions.
template <class T>
void MapPartitions(T& t, const PairRange& pairs, const char* file) {
  MapBlocks(t, T::kMaxPartitions, t.m_dwPartNum, t.m_dwPartStart, t.m_dwPartEnd, t.m_dwPartLength, t.m_dwPartSize,
            &t.m_dwPartBadBlocks[0][0], t.m_dwBlockMap, pairs, file);
}

}  // namespace smp
