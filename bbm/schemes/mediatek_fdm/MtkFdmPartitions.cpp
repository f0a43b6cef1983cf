#include "MtkFdmPartitions.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeCommon.h"
#include "dbgport.h"

namespace mtkfdm {

namespace {

const u32 kUnmapped = 0xFFFFFFFFu;

template <typename T>
T* NewArray(const Scheme& v, u32 n) {
  T* p = new (std::nothrow) T[n];
  if (!p) bbcommon::Raise(v.m, EXC_CONFIG, __LINE__, v.file, "Not Enough Available Memory.");
  return p;
}

}  // namespace

void ReadPartitions(const Scheme& v, const char* const* kinds, u32* const* dest, int n_kinds) {
  for (u32 n = 0; n < v.parts; ++n) {
    for (int k = 0; k < n_kinds; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "MTK Partition %u %s", (unsigned)(n + 1), kinds[k]);
      u32 value = 0;
      v.m.SFValueGetPrivate(name, &value, __LINE__, v.file);
      dest[k][n] = value;
    }
    if (v.part_start[n] > v.m.m_dev_blocks && v.part_start[n] != kUnmapped)
      bbcommon::Raise(v.m, EXC_CONFIG, __LINE__, v.file, "Partition Address exceeds device size.");
  }
}

void FindFileSystem(const Scheme& v, bool trace) {
  // The first partition that is not code holds the file system. Without one,
  // every partition counts as code and the code area covers the device.
  v.fs_area = 0;
  v.fs_start = v.m.m_dev_blocks;
  v.region_num = 0;
  v.logical_blk_num = 0;
  v.code_parts = v.parts;
  for (u32 n = 0; n < v.parts; ++n) {
    if (v.part_code_flag[n] != 0) continue;
    v.code_parts = 0;
    if (v.part_start[n] != kUnmapped) {
      v.fs_start = v.part_start[n];
      v.fs_area = 1;
      v.region_num = v.part_size[n] / 256;
      v.code_parts = n;
      v.logical_blk_num = v.part_logical[n];
    }
    break;
  }
  if (trace)
    dbgprintf("m_region_num = %d, m_logical_blk_num = %d, m_Codepart_num = %d\n", (int)v.region_num,
              (int)v.logical_blk_num, (int)v.code_parts);
  CheckRegions(v.m, {v.fs_area != 0, v.fs_start, v.logical_blk_num, v.region_num}, v.file);
}

void PrepareSockets(const Scheme& v) {
  const BadBlockMgr& m = v.m;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!v.maps[s]) {
      v.maps[s] = static_cast<u32*>(m.m_api_p->MemAlloc(4 * m.m_dev_blocks));
      if (!v.maps[s]) bbcommon::Raise(m, EXC_CONFIG, __LINE__, v.file, "Not Enough Available Memory.");
    }
    std::memset(v.maps[s], 0xFF, 4 * m.m_dev_blocks);
    if (!v.pages[s]) v.pages[s] = NewArray<u8>(v, m.m_page_sz_bytes);
    std::memset(v.pages[s], 0xFF, m.m_page_sz_bytes);
    // The region count follows the settings of this job.
    delete[] v.regions[s];
    v.regions[s] = nullptr;
    if (v.fs_area) {
      const u32 n = v.region_num ? v.region_num : 1;
      v.regions[s] = NewArray<u32>(v, n);
      std::memset(v.regions[s], 0, 4 * n);
    }
  }
  SelectBlocks(m, v.part_start, v.part_size, v.code_parts, v.fs_area != 0, v.fs_start, v.logical_blk_num,
               v.region_num);
}

int AfterBadBlocksRead(const Scheme& v, const std::function<int()>& map_blocks) {
  if (v.m.BadBlockMgr::BadBlocksReadNotify()) return 1;
  v.failed = 0;
  if (v.fs_area && CheckFileSystem(v.m, v.fs_start, v.logical_blk_num, v.region_num, v.failed)) return 1;
  return map_blocks();
}

int MapBlocks(const Scheme& v, bool trace, const std::function<void(int, u32*)>& code) {
  const FsArea fs = {v.fs_area != 0, v.fs_start, v.logical_blk_num, v.region_num};
  const u32 code_end = CodeEnd(v.part_start, v.part_size, v.code_parts, v.fs_start);
  return MapSockets(v.m, v.maps, v.regions, fs, code_end, v.failed, trace, v.file, code);
}

void Translate(const Scheme& v, u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 phys = MapAt(v.m, v.maps[s], block_num);
    if (phys == kUnmapped) {
      translated_block_nums[s] = v.m.m_dev_blocks - 1;
      dbgprintf("unused %d blk in %d has called\n", (int)block_num, s);
    } else {
      translated_block_nums[s] = phys;
    }
  }
}

void PerSocket(const Scheme& v, u8* page_p[MAX_SOCKET_NUM], BadBlockMgr::DATA_MODE_E& mode,
               const std::function<void(int, u8*)>& fill) {
  const u8* img = page_p[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = v.pages[s];
    std::memcpy(buf, img, v.m.m_page_sz_bytes);
    fill(s, buf);
    page_p[s] = buf;
  }
  mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
}

void ListEntries(const Scheme& v, int s, u8* buf, u32 first, bool resb) {
  for (u32 k = first; k < first + 10; ++k) {
    const u32 at = 16 * (k - first);
    PutMain32(v.m, buf, at + 8, k < v.code_parts ? MapAt(v.m, v.maps[s], v.part_start[k]) : 0);
    if (v.part_table_flag[k] == 1) PutMainBytes(v.m, buf, at + 12, (const u8*)"ENFB", 4);
    if (resb && v.part_table_flag[k] == 2) PutMainBytes(v.m, buf, at + 12, (const u8*)"RESB", 4);
  }
}

namespace {

// The mapping-table pages of the first code partition starting at the block.
void TablePage(const Scheme& v, u32 block_num, u32 page, BadBlockMgr::DATA_MODE_E& mode,
               u8* page_p[MAX_SOCKET_NUM], const SpareFn& spare) {
  for (u32 p = 0; p < v.code_parts && p < v.parts; ++p) {
    if (v.part_start[p] != block_num || v.part_table_flag[p] != 1 || v.part_code_flag[p] != 1) continue;
    const u32 per_page = v.m.m_page_size / 4;
    const u64 first = (u64)page * per_page;
    if (per_page == 0 || first >= v.part_size[p]) return;
    const u64 end = first + per_page < v.part_size[p] ? first + per_page : v.part_size[p];
    PerSocket(v, page_p, mode, [&](int s, u8* buf) {
      for (u64 j = first; j < end; ++j)
        PutMain32(v.m, buf, (u32)(4 * (j - first)), MapAt(v.m, v.maps[s], (u32)(v.part_start[p] + 1 + j)));
      spare(buf, false, 0);
    });
    return;
  }
}

}  // namespace

void GeneratePage(const Scheme& v, u32 block_num, u32 page, BadBlockMgr::DATA_MODE_E& mode,
                  u8* page_p[MAX_SOCKET_NUM], const SpareFn& spare, bool trace,
                  const std::function<bool()>& code_page) {
  if (!page_p[0]) return;
  const u32 F = v.fs_start;

  if (block_num == 0 && page == 0) {
    PerSocket(v, page_p, mode, [&](int s, u8* buf) {
      for (u32 g = 0; g < 8; ++g)
        for (u32 k = 1; k <= 6; ++k) {
          const u16 loc = k < v.part_size[0] ? (u16)MapAt(v.m, v.maps[s], k) : 0;
          PutMain16(v.m, buf, 64 * g + 50 + 2 * (k - 1), loc);
        }
      spare(buf, false, 0);
    });
    return;
  }

  if (block_num < F) {
    if (!code_page()) TablePage(v, block_num, page, mode, page_p, spare);
    return;
  }

  const u64 pattern = (u64)F + v.logical_blk_num;
  if (v.fs_area && page == 0 && block_num >= pattern && block_num < pattern + v.region_num) {
    const u32 r = (u32)(block_num - pattern);
    PerSocket(v, page_p, mode, [&](int s, u8* buf) {
      const u32 count = v.regions[s] ? v.regions[s][r] : 0;
      const u32 value = count + 12;
      PutMain32(v.m, buf, 64, value);
      PutMain32(v.m, buf, 320, value);
      if (trace) dbgprintf("m_BadBlksInRegion[%d][%d] = %d (%d)\n", s, (int)r, (int)count, (int)value);
      spare(buf, true, value);
    });
  }
}

}  // namespace mtkfdm
