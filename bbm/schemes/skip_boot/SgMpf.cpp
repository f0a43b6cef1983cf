#include "SgMpf.h"

#include <cstdio>

namespace sgmpf {

const qmp::MapRules kRules = {"Not enough blocks in partition %d on DUT%d \n", 0, false, 0};

void ReadSlots(BadBlockMgr& m, const qmp::Layout& l, u32* attribute, const char* file) {
  for (u32 j = 0; j < l.slots; ++j) {
    char start[40], end[40], length[40], attr[40];
    std::snprintf(start, sizeof start, "QMP Partition %d Start", (int)(j + 1));
    std::snprintf(end, sizeof end, "QMP Partition %d End", (int)(j + 1));
    std::snprintf(length, sizeof length, "QMP Partition %d Length", (int)(j + 1));
    std::snprintf(attr, sizeof attr, "QMP Partition %d Attribute", (int)(j + 1));
    qmp::ReadSlot(m, l, j, start, end, length, file);
    m.SFValueGetPrivate(attr, &attribute[j], __LINE__, file);
  }
}

bool ReachesTable(const BadBlockMgr& m, const qmp::Layout& l, const u32* map) {
  const u32 copy2 = map[m.m_dev_blocks - 2];
  bool clash = false;
  for (u32 j = 0; j < l.slots && !clash && copy2 != 0xFFFFFFFFu; ++j) {
    if (!l.Used(j)) continue;
    for (u32 k = l.start[j]; k < l.start[j] + l.length[j] && k < m.m_dev_blocks - 2; ++k)
      if (map[k] >= copy2) clash = true;
  }
  return clash;
}

}  // namespace sgmpf
