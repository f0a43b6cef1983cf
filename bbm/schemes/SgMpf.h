// Partition settings of the partitioned SG table schemes: the QMP partitions
// with an Attribute per slot.
#pragma once
#include "QmpPartitions.h"

namespace sgmpf {

// Reads Start, End, Length and Attribute of every slot, slot by slot (all required).
void ReadSlots(BadBlockMgr& m, const qmp::Layout& l, u32* attribute, const char* file);

// The rules of the partition walk: the short-partition line names "DUT".
extern const qmp::MapRules kRules;

}  // namespace sgmpf
