#include "XsrPartitions.h"

#include <cstdio>

#include "dbgport.h"

namespace xsrpart {

u32 ReadEntries(BadBlockMgr& m, u32* const fields[4], u32 max) {
  static const char* const kField[4] = {"ID", "Attribute", "Start", "Length"};
  char name[48];
  u32 count = 0;
  for (u32 N = 1; N <= max; ++N) {
    bool missing = !m.m_api_p;
    for (u32 f = 0; f < 4 && !missing; ++f) {
      std::snprintf(name, sizeof name, "Partition %u %s", (unsigned)N, kField[f]);
      missing = !m.m_api_p->SFValueGet(name, &fields[f][N - 1]);
    }
    if (missing) break;
    dbgprintf(
        "m_Partition = %d, m_dwDevicePartitionID = %4X, m_dwDevicePartitionAttribute = %4X, "
        "m_dwDevicePartitionStart = %4X, m_dwDevicePartitionLength = %4X, \n",
        (int)(N - 1), (unsigned)fields[0][N - 1], (unsigned)fields[1][N - 1], (unsigned)fields[2][N - 1],
        (unsigned)fields[3][N - 1]);
    count = N;
  }
  // Nothing of a half-read entry stands.
  for (u32 i = count; i < max; ++i)
    for (u32 f = 0; f < 4; ++f) fields[f][i] = 0;
  if (count < max && m.m_api_p) {
    char line[192];
    std::snprintf(line, sizeof line, "Partition info number is %d \n", (int)count);
    m.m_api_p->Post2EvtLog(line);
    const u32 last = count ? count - 1 : 0;
    std::snprintf(line, sizeof line,
                  "Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, m_Length = %4X, \n", (int)count,
                  (unsigned)fields[0][last], (unsigned)fields[1][last], (unsigned)fields[2][last],
                  (unsigned)fields[3][last]);
    m.m_api_p->Post2EvtLog(line);
  }
  return count;
}

u32 PartitionNum(const u32* start, const u32* length, u32 count, u32 max) {
  u32 num = 1;
  for (u32 i = 0; i < count; ++i)
    if (start[i] && length[i]) ++num;
  // The table and the page hold max entries.
  return num > max ? max : num;
}

}  // namespace xsrpart
