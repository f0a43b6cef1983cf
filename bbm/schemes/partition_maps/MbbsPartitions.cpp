#include "MbbsPartitions.h"

#include <cstdio>

#include "BBSchemeCommon.h"

namespace mbbs {

const char* const kShortage = "Not enough blocks in partition %d on SKT %d \n";

void ReadSlot(BadBlockMgr& m, const qmp::Layout& l, u32 j, const char* file) {
  char name[48];
  u32 start = 0, length = 0, size = 0;
  std::snprintf(name, sizeof name, "ALG_MBBS: Partition %u Start", (unsigned)j);
  bool used = m.m_api_p->SFValueGet(name, &start);
  if (used) {
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %u Length", (unsigned)j);
    used = m.m_api_p->SFValueGet(name, &length);
  }
  if (used) {
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %u Size", (unsigned)j);
    used = m.m_api_p->SFValueGet(name, &size);
  }
  if (!used) {
    l.start[j] = l.end[j] = l.length[j] = l.size[j] = qmp::kEmpty;
    return;
  }
  if (length > size) bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition size too small for data.");
  if (j >= 2 && start < l.start[j - 1] + l.size[j - 1])
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition overlap.");
  // Every branch may place blocks up to End.
  if ((u64)start + size > m.m_dev_blocks)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition End Address exceeds device size.");
  l.start[j] = start;
  l.length[j] = length;
  l.size[j] = size;
  l.end[j] = start + size - 1;
}

void FailSlot(const BadBlockMgr& m, int s, u32 a) {
  char msg[64];
  std::snprintf(msg, sizeof msg, kShortage, (int)a, BadBlockMgr::SocketNumChange(s + 1));
  bbcommon::FailSocket(m, msg, s, 0, 1);
}

}  // namespace mbbs
