#include "MtkFdmLayout.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "BBSchemeCommon.h"
#include "Hamming.h"
#include "dbgport.h"

namespace mtkfdm {

namespace {

const u32 kRegionBlocks = 256;
const u32 kRegionCapacity = 244;

// 2048 main-area bytes, whatever the bus width.
bool LargePage(const BadBlockMgr& m) { return m.m_mainarea_sz_bytes == 2048; }

void PutSpare(const BadBlockMgr& m, u8* spare, u32 at, const u8* src, u32 n) {
  if (at + n <= m.m_spare_sz_bytes) std::memcpy(spare + at, src, n);
}

}  // namespace

u32 SectorCount(const BadBlockMgr& m, bool fs_page) {
  u32 n = LargePage(m) ? (fs_page ? 2 : 4) : 1;
  const u32 fit = m.m_mainarea_sz_bytes / 512;
  return n < fit ? n : fit;
}


namespace {

void SpareMTK(const BadBlockMgr& m, u8* page, bool large, u32 sectors, bool fs_page, bool with_value, u32 value) {
  u8* spare = page + m.m_mainarea_sz_bytes;
  const u32 fit = m.m_mainarea_sz_bytes / 512;
  if (sectors > fit) sectors = fit;
  for (u32 i = 0; i < sectors; ++i) {
    u8 ecc[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ecc::BBMgr_MTK::GetECCVal(page + 512 * i, ecc);
    const u32 at = fs_page ? (large ? 8 + 16 * i : 0) : (large ? 44 + 4 * i : 8);
    PutSpare(m, spare, at, ecc, 4);
  }
  if (fs_page) {
    if (!with_value) return;
    u8 v[4];
    le32_put(v, value);
    PutSpare(m, spare, large ? 4 : 12, v, 4);
    return;
  }
  const u32 words = m.m_spare_sz_bytes / 2;
  if (words < 1) return;
  u32 sum = 0;
  for (u32 j = 0; j + 1 < words; ++j) sum += le16_get(spare + 2 * j);
  le16_put(spare + 2 * (words - 1), (u16)sum);
}

void SpareVer2(const BadBlockMgr& m, u8* page, bool large, u32 sectors, bool fs_page) {
  u8* spare = page + m.m_mainarea_sz_bytes;
  const u32 fit = m.m_mainarea_sz_bytes / 512;
  if (sectors > fit) sectors = fit;
  for (u32 i = 0; i < sectors; ++i) {
    const u32 slot = large ? 16 * i : 0;
    for (u32 h = 0; h < 2; ++h) {
      u8 ecc[3] = {0xFF, 0xFF, 0xFF};
      ecc::BBMgr_MTK_FDM45::make_ecc_256_ECC2(ecc, page + 512 * i + 256 * h);
      PutSpare(m, spare, slot + 8 + 3 * h, ecc, 3);
    }
    if (fs_page && slot + 16 <= m.m_spare_sz_bytes) {
      u8 ecc[2] = {0xFF, 0xFF};
      ecc::BBMgr_MTK_FDM45::make_ecc_8_ECC2(ecc, spare + slot);
      PutSpare(m, spare, slot + 14, ecc, 2);
    }
  }
}

}  // namespace

// Sum of every little-endian spare word but the last, stored in the last.
void SetSpareMTK(const BadBlockMgr& m, u8* page, bool fs_page, u32 value) {
  SpareMTK(m, page, LargePage(m), LargePage(m) ? (fs_page ? 2 : 4) : 1, fs_page, true, value);
}

void SetSpareVer2(const BadBlockMgr& m, u8* page, bool fs_page) {
  SpareVer2(m, page, LargePage(m), LargePage(m) ? (fs_page ? 2 : 4) : 1, fs_page);
}

void SetSpareWCT(const BadBlockMgr& m, u8* page, bool fs_page, u32 value, bool with_value) {
  const bool large = m.m_mainarea_sz_bytes == 2048;
  SpareMTK(m, page, large, large ? 4 : 1, fs_page, with_value, value);
}

void SetSpareWCTVer2(const BadBlockMgr& m, u8* page, bool fs_page) {
  const bool large = m.m_mainarea_sz_bytes == 2048;
  SpareVer2(m, page, large, large ? 4 : 1, fs_page);
}

void PutMain32(const BadBlockMgr& m, u8* page, u32 at, u32 v) {
  if (at + 4 <= m.m_mainarea_sz_bytes) le32_put(page + at, v);
}
void PutMain16(const BadBlockMgr& m, u8* page, u32 at, u16 v) {
  if (at + 2 <= m.m_mainarea_sz_bytes) le16_put(page + at, v);
}
void PutMainBytes(const BadBlockMgr& m, u8* page, u32 at, const u8* src, u32 n) {
  if (at + n <= m.m_mainarea_sz_bytes) std::memcpy(page + at, src, n);
}
void FillMain(const BadBlockMgr& m, u8* page, u32 at, u8 v, u32 n) {
  if (at + n <= m.m_mainarea_sz_bytes) std::memset(page + at, v, n);
}

u64 ImageBlockBytes(const BadBlockMgr& m) { return (u64)m.m_pages_per_block * m.m_page_sz_bytes; }

u32 BadIn(const BadBlockMgr& m, int s, u32 first, u32 count) {
  const BadBlockMgr::BadBlkTable* list = m.m_bb_list[s];
  if (!list) return 0;
  u32 n = 0;
  for (u32 i = 0; i < m.m_bb_listed[s]; ++i)
    if (list[i].dwBlock >= first && list[i].dwBlock - first < count) ++n;
  return n;
}

namespace {

// The file-system area of one socket; false when a logical-table value lies past
// the socket's capacity.
bool MapFileSystem(const BadBlockMgr& m, int s, u32 F, u32 L, u32 R, u32* map, u32* bad_in_region, bool trace,
                   const char* file) {
  std::vector<s64> cap(R);
  std::vector<u32> placed(R, 0);
  s64 sum = 0;
  for (u32 r = 0; r < R; ++r) {
    bad_in_region[r] = BadIn(m, s, F + kRegionBlocks * r, kRegionBlocks);
    if (trace) dbgprintf("m_BadBlksInRegion[%d][%d] = %d\n", s, (int)r, (int)bad_in_region[r]);
    // A region with more than 244 bad blocks adds nothing.
    sum += (s64)kRegionCapacity - (s64)bad_in_region[r];
    cap[r] = sum;
  }
  bool fits = true;
  const u64 table = ImageBlockBytes(m) * ((u64)F + L + R);
  for (u32 i = 0; i < L && (u64)F + i < m.m_dev_blocks; ++i) {
    u8 raw[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    u8* p = raw;
    if (!m.m_api_p || m.m_api_p->ImageBufGet(table + 4ull * i, &p, 4) != 4)
      bbcommon::Raise(m, EXC_INTERNAL, __LINE__, file, "Logical table is not in the image.");
    const u32 v = be32_get(raw);
    u32 t = 0;
    while (t < R && cap[t] <= (s64)v) ++t;
    if (t >= R) {
      fits = false;
      continue;
    }
    // Each region holds 244 less its bad blocks.
    const s64 room = (s64)kRegionCapacity - (s64)bad_in_region[t];
    if ((s64)placed[t] >= room)
      bbcommon::Raise(m, EXC_INTERNAL, __LINE__, file, "Logical table does not fit the FS regions.");
    const u32 start = F + kRegionBlocks * t;
    map[F + i] = bbcommon::SkipWalk(m, s, start + ++placed[t], start);
  }
  for (u32 r = 0; r < R; ++r) {
    const u32 start = F + kRegionBlocks * r;
    const u32 phys = bbcommon::SkipWalk(m, s, start, start);
    if ((u64)F + L + r >= m.m_dev_blocks || phys - start >= kRegionBlocks || phys >= m.m_dev_blocks) continue;
    map[F + L + r] = phys;
    if (trace) dbgprintf("Make Pattern blk %d ==> %d\n", (int)(F + L + r), (int)phys);
  }
  return fits;
}

}  // namespace

bool CheckFileSystem(const BadBlockMgr& m, u32 F, u32 L, u32 R, u32& failed) {
  bool stop = false;
  const u32 allowed = kRegionCapacity * R - L;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 c = BadIn(m, s, F, kRegionBlocks * R);
    if (c <= allowed) continue;
    char line[128];
    std::snprintf(line, sizeof line, "Found too many bad blocks in FS area: %d, on DUT%d, max allowed is %d \n", (int)c,
                  BadBlockMgr::SocketNumChange(s + 1), (int)allowed);
    failed |= 1u << s;
    if (!bbcommon::FailSocket(m, line, s, 0, 1)) stop = true;
  }
  return stop;
}

void SkipCodeArea(const BadBlockMgr& m, int s, u32* map, u32 F) {
  for (u32 k = 0; k < F && k < m.m_dev_blocks; ++k) {
    const u32 phys = bbcommon::SkipWalk(m, s, k, 0);
    if (phys < m.m_dev_blocks) map[k] = phys;
  }
}

u32 CodeEnd(const u32* part_start, const u32* part_size, u32 code_parts, u32 F) {
  const u64 end = code_parts ? (u64)part_start[code_parts - 1] + part_size[code_parts - 1] : F;
  return end < F ? (u32)end : F;
}

bool MapSockets(const BadBlockMgr& m, u32* const maps[MAX_SOCKET_NUM], u32* const regions[MAX_SOCKET_NUM],
                const FsArea& fs, u32 code_end, u32 failed, bool trace, const char* file,
                const std::function<void(int, u32*)>& code) {
  bool stop = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = maps[s];
    if (!map) continue;
    std::memset(map, 0xFF, 4 * m.m_dev_blocks);
    code(s, map);
    if (!fs.present) continue;
    // Programmed code blocks stay below the file-system area (the gap before it
    // is not programmed).
    bool fits = true;
    for (u32 k = 0; k < code_end && k < m.m_dev_blocks; ++k)
      if (map[k] != 0xFFFFFFFFu && map[k] >= fs.F) fits = false;
    if (failed & (1u << s)) continue;
    char line[128];
    if (!fits) {
      std::snprintf(line, sizeof line, "Found too many bad blocks in code area, on DUT%d, FS starts at %d \n",
                    BadBlockMgr::SocketNumChange(s + 1), (int)fs.F);
      if (!bbcommon::FailSocket(m, line, s, 0, 1)) stop = true;
      continue;
    }
    if (!regions[s] || MapFileSystem(m, s, fs.F, fs.L, fs.R, map, regions[s], trace, file)) continue;
    std::snprintf(line, sizeof line, "Found too many bad blocks in FS area, on DUT%d, logical table exceeds it \n",
                  BadBlockMgr::SocketNumChange(s + 1));
    if (!bbcommon::FailSocket(m, line, s, 0, 1)) stop = true;
  }
  return stop;
}

void CheckRegions(const BadBlockMgr& m, const FsArea& fs, const char* file) {
  if (fs.present && (u64)fs.F + (u64)kRegionBlocks * fs.R > m.m_dev_blocks)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Partition Size exceeds device size.");
}

void SelectBlocks(const BadBlockMgr& m, const u32* part_start, const u32* part_size, u32 code_parts, bool fs_area,
                  u32 fs_start, u32 logical, u32 regions) {
  bool selected = false;
  for (u32 p = 0; p < code_parts; ++p)
    if (part_start[p] < m.m_dev_blocks) {
      m.m_api_p->BlockEnableSet(1, part_start[p], true);
      selected = true;
    }
  if (!fs_area && selected) m.m_api_p->BlockEnableUpdate();
  if (fs_area) {
    const u64 F = fs_start, L = logical, R = regions;
    for (u64 b = F + L; b < F + L + R && b < m.m_dev_blocks; ++b) m.m_api_p->BlockEnableSet(1, (u32)b, true);
    const u32 k = code_parts;
    const u64 gap = k ? (u64)part_start[k - 1] + part_size[k - 1] : F;
    for (u64 b = gap; b < F; ++b) m.m_api_p->BlockEnableSet(1, (u32)b, false);
    dbgprintf("nBlk = %d, m_FS_Start = %d\n", (int)gap, (int)F);
    for (u64 b = F + L + R; b < m.m_dev_blocks; ++b) m.m_api_p->BlockEnableSet(1, (u32)b, false);
    dbgprintf("nBlk = %d, m_dev_blocks = %d\n", (int)(F + L + R), (int)m.m_dev_blocks);
    m.m_api_p->BlockEnableUpdate();
  }
}

void ReleaseBuffers(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u8* pages[MAX_SOCKET_NUM],
                    u32* regions[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (maps[s] && m.m_api_p) m.m_api_p->MemFree(maps[s]);
    maps[s] = nullptr;
    delete[] pages[s];
    pages[s] = nullptr;
    delete[] regions[s];
    regions[s] = nullptr;
  }
}

}  // namespace mtkfdm
