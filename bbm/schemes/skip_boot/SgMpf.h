// Partition settings and maps of the partitioned SG table schemes: the QMP
// partitions with an Attribute per slot.
#pragma once
#include "BBSchemeCommon.h"
#include "QmpPartitions.h"
#include "SgTable.h"

namespace sgmpf {

// Reads Start, End, Length and Attribute of every slot, slot by slot (all required).
void ReadSlots(BadBlockMgr& m, const qmp::Layout& l, u32* attribute, const char* file);

// The rules of the partition walk: the short-partition line names "DUT".
extern const qmp::MapRules kRules;

// Whether a used slot's data on socket map `map` reaches the lower table copy
// (logical block m_dev_blocks - 2); never when that copy is unplaced.
bool ReachesTable(const BadBlockMgr& m, const qmp::Layout& l, const u32* map);

// Every socket's map over the used slots (`bad`: l.slots counts per socket, the
// sockets one after another) and the table copies on its two highest good blocks;
// then per socket a failure (its count and 0x4444) where a partition's data
// reaches the table, and its table pages built with `code` applied to each.
template <class Code>
void MapAndBuild(const BadBlockMgr& m, const qmp::Layout& l, u32* maps[MAX_SOCKET_NUM], u32* bad, u8* ws,
                 u32 page_bytes, const char* file, Code code) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) qmp::MapSocket(m, l, s, maps[s], bad + (u32)s * l.slots, kRules, file);
  sgtable::MapTop(m, maps, 0);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (ReachesTable(m, l, maps[s])) bbcommon::FailSocket(m, nullptr, s, m.m_bb_listed[s], 0x4444);
    sgtable::BuildCoded(m, ws, page_bytes, s, code);
  }
}

}  // namespace sgmpf
