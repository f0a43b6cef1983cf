// The Qualcomm EFS layout shared by the classes that carry its members: a
// boot/code partition from block 0, padding, and the EFS area from a fixed device
// block, each skipping bad blocks.
#pragma once
#include <cstdio>

#include "BBSchemeCommon.h"
#include "QmpPartitions.h"

namespace qcefs {

const char* const kDevStartName = "EFS: Device Start block";
const char* const kImgStartName = "EFS: Image Start block";
const char* const kBootSizeName = "EFS: Boot/Code Partition Size";

template <class T>
void Initialize(T& m, const char* file) {
  m.BadBlockMgr::Initialize();
  m.m_api_p->SFValueGet(m.m_szDevFSStartName, &m.m_dwDevFSStart);
  m.m_api_p->SFValueGet(m.m_szImgFSStartName, &m.m_dwImgFSStart);
  m.m_api_p->SFValueGet(m.m_szBootCodeSizeName, &m.m_dwBootCodeSize);
  if (m.m_dwImgFSStart > m.m_dwDevFSStart)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Device FS start is less than the Image FS start.");
  // The map has m_dev_blocks entries and the allowance must not wrap.
  if (m.m_dwDevFSStart >= m.m_dev_blocks)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Device FS start exceeds device size.");
  if (m.m_dwBootCodeSize > m.m_dwDevFSStart)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Boot/Code partition size exceeds the Device FS start.");
  m.m_dwPadBlocks = m.m_dwDevFSStart - m.m_dwBootCodeSize;
  qmp::AllocMaps(m, m.m_dwBlockMap, file);
  for (u32 b = m.m_dwBootCodeSize; b < m.m_dwImgFSStart; ++b) m.m_api_p->BlockEnableSet(1, b, false);
}

template <class T>
void Translate(T& m, u32 block, u32 out[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 v = qmp::MapEntry(m, m.m_dwBlockMap, s, block);
    if (v == qmp::kEmpty && m.m_dwImgFSStart > 0) v = qmp::MapEntry(m, m.m_dwBlockMap, s, m.m_dwImgFSStart - 1);
    out[s] = v;
  }
}

template <class T>
void Release(T& m) {
  qmp::FreeMaps(m, m.m_dwBlockMap);
}

// Listed blocks of socket index s at or below `limit`.
inline u32 CountUpTo(const BadBlockMgr& m, int s, u32 limit) {
  u32 n = 0;
  for (u32 i = 0; m.m_bb_list[s] && i < m.m_bb_listed[s]; ++i) n += m.m_bb_list[s][i].dwBlock <= limit;
  return n;
}

// Fails socket index s with the line; false when the host asks to stop.
inline bool Fail(const BadBlockMgr& m, int s, const char* line) { return bbcommon::FailSocket(m, line, s, 0, 1); }

// The maps of all sockets; `skip_padding` places the padding on the good blocks
// behind the boot/code partition below the device FS start.
template <class T>
void MapBlocks(T& m, bool skip_padding) {
  const u32 dev = m.m_dev_blocks;
  const u32 count = m.NumBlocksProgGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m.m_dwBlockMap[s];
    if (!map) continue;
    for (u32 b = 0; b < dev; ++b) map[b] = qmp::kEmpty;
    const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
    const u32 n = list ? m.m_bb_listed[s] : 0;
    u32 l = 0, p = 0, k = 0;
    for (; k < m.m_dwBootCodeSize && k < dev; ++k) {
      while (l < n && list[l].dwBlock == p) ++p, ++l;
      map[k] = p++;
    }
    for (; k < m.m_dwImgFSStart && k < dev; ++k) {
      if (!skip_padding) continue;
      while (l < n && list[l].dwBlock == p) {
        if (p < m.m_dwDevFSStart) ++l;
        ++p;
      }
      map[k] = p;
      if (p >= m.m_dwDevFSStart) {
        m.m_api_p->BlockEnableSet(0, k, false);
        map[k] = qmp::kEmpty;
      }
      ++p;
    }
    p = m.m_dwDevFSStart;
    bool short_of_blocks = false;
    for (; k < count && k < dev; ++k) {
      for (u32 i = l; i < n; ++i) {
        if (list[i].dwBlock != p) continue;
        while (i < n && list[i].dwBlock == p) ++p, ++i;
        l = i;
        break;
      }
      // Past the device nothing is placed, and the socket cannot take the image.
      if (p >= dev) {
        short_of_blocks = true;
        break;
      }
      map[k] = p++;
    }
    if (short_of_blocks) {
      char line[96];
      std::snprintf(line, sizeof line, "Not enough blocks for the FS area on DUT%d \n", BadBlockMgr::SocketNumChange(s + 1));
      Fail(m, s, line);
    }
  }
}

}  // namespace qcefs

// The EFS members, in their order.
#define QCEFS_MEMBERS                      \
  u32 m_dwImgFSStart;                      \
  u32 m_dwDevFSStart;                      \
  u32 m_dwPadBlocks;                       \
  u32 m_dwBootCodeSize;                    \
  const char* m_szDevFSStartName;          \
  const char* m_szImgFSStartName;          \
  const char* m_szBootCodeSizeName;        \
  u32* m_dwBlockMap[MAX_SOCKET_NUM]

#define QCEFS_MEMBERS_INIT                                                                          \
  m_dwImgFSStart(1023), m_dwDevFSStart(1023), m_dwPadBlocks(0), m_dwBootCodeSize(900),              \
      m_szDevFSStartName(qcefs::kDevStartName), m_szImgFSStartName(qcefs::kImgStartName),           \
      m_szBootCodeSizeName(qcefs::kBootSizeName), m_dwBlockMap()
