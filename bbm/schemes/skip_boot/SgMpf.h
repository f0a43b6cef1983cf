// Partition settings of the partitioned SG table schemes: the QMP partitions
// with an Attribute per slot.
#pragma once
#include "QmpPartitions.h"

namespace sgmpf {

// Reads Start, End, Length and Attribute of every slot, slot by slot (all required).
void ReadSlots(BadBlockMgr& m, const qmp::Layout& l, u32* attribute, const char* file);

// The rules of the partition walk: the short-partition line names "DUT".
extern const qmp::MapRules kRules;

// Whether a used slot's data on socket map `map` reaches the lower table copy
// (logical block m_dev_blocks - 2); never when that copy is unplaced.
bool ReachesTable(const BadBlockMgr& m, const qmp::Layout& l, const u32* map);

}  // namespace sgmpf
