#include "SgTable.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeCommon.h"
#include "Hamming.h"
#include "SmpPartitions.h"

namespace sgtable {

void CheckGeometry(const BadBlockMgr& m, const char* file) {
  const u32 main_bytes = m.m_dev_word_size * m.m_page_size;
  const u32 spare_bytes = m.m_dev_word_size * m.m_spare_sz_words;
  // 2048-byte main areas on an 8-bit bus: the codes cover 2048 bytes.
  if (m.m_page_size != 2048 || m.m_dev_word_size != 1 || spare_bytes < 16 || (u64)m.m_dev_blocks > 4ull * main_bytes)
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Not supported NAND GEOMETRY ");
}

u8* WorkSpace(const BadBlockMgr& m, u32 page_bytes, const char* text, const char* file) {
  u8* ws = nullptr;
  const u32 size = m.m_api_p->WorkSpaceGet(&ws);
  const u64 need = 16ull * page_bytes > kWorkSpaceMin ? 16ull * page_bytes : kWorkSpaceMin;
  if (!ws || size < need) {
    char msg[200];
    std::snprintf(msg, sizeof msg, "%sWork Space not large enough, check Database !!!", text ? text : "");
    bbcommon::Raise(m, EXC_DATABASE, __LINE__, file, msg);
    return nullptr;
  }
  return ws;
}

void Clear(u8* ws, u32 page_bytes, u32 zeroed) {
  std::memset(ws, 0xFF, 16 * page_bytes);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 copy = 0; copy < 2; ++copy) std::memset(Page(ws, page_bytes, s, copy, 0), 0x00, zeroed);
}

u32 TopBlock(const BadBlockMgr& m, int s, u32 t) {
  u32 want = m.m_dev_blocks - 1 - t;
  for (u32 b = m.m_dev_blocks; b-- > 0;) {
    if (bbcommon::IsListed(m, s, b)) continue;
    if (want == 0) return b;
    --want;
  }
  return kUnplaced;
}

void Build(const BadBlockMgr& m, u8* ws, u32 page_bytes, int s) {
  for (u32 copy = 0; copy < 2; ++copy) {
    u8* h = Page(ws, page_bytes, s, copy, 0);
    h[0] = 0x42;
    h[1] = 0x42;
    h[2] = 0x54;
    h[3] = 0x00;
    std::memset(h + 4, 0, 4);
    h[8] = (u8)copy;
    std::memset(h + 9, 0, 4);
    h[13] = 0x02;
    h[14] = h[15] = 0;
    le32_put(h + 16, m.m_bb_listed[s]);
    u8* bits = Page(ws, page_bytes, s, copy, 1);
    for (u32 i = 0; i < m.m_bb_listed[s]; ++i) {
      const u32 b = m.m_bb_list[s][i].dwBlock;
      if (b < m.m_dev_blocks) bits[b / 4] &= (u8) ~(3u << (2 * (b % 4)));
    }
  }
}

void HammingCodes(u8* page, u32 main_bytes) {
  u8* spare = page + main_bytes;
  for (u32 c = 0; c < 8; ++c) {
    u32 out = 0;
    u8 code[4];
    ecc::BBMgr_SG_BBT::NAND_m_Ecc1Calculate(reinterpret_cast<const u32*>(page + 256 * c), &out, 256);
    std::memcpy(code, &out, 4);
    // The code is the halfword the routine wrote first; it goes low byte first.
    spare[2 * c] = code[1];
    spare[2 * c + 1] = code[0];
  }
}

void ReadHardwareEcc(BadBlockMgr& m, u32* hardware_ecc, char* msg, u32 size, const char* file) {
  m.SFValueGetPrivate("Hardware ECC", hardware_ecc, __LINE__, file);
  std::snprintf(msg, size, "ECC config for BBT %d \n", (int)*hardware_ecc);
  if (m.m_api_p) m.m_api_p->Post2EvtLog(msg);
}

void SelectTable(const BadBlockMgr& m) {
  m.m_api_p->BlockEnableSet(1, m.m_dev_blocks - 1, true);
  m.m_api_p->BlockEnableSet(1, m.m_dev_blocks - 2, true);
  m.m_api_p->BlockEnableUpdate();
}

bool TablePageGet(const BadBlockMgr& m, u8* ws, u32 page_bytes, u32* const maps[MAX_SOCKET_NUM], u32 block_num,
                  u32 page, u32 pages, BadBlockMgr::DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) {
  const u32 top = m.m_dev_blocks - 1;
  if ((block_num != top && block_num != top - 1) || page >= pages || !ws) return false;
  const u32 copy = block_num == top ? 0 : 1;
  mode = BadBlockMgr::DATA_MODE_PER_SOCKET;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    page_p[s] = smp::Placed(m, maps, s, block_num) ? Page(ws, page_bytes, s, copy, page % 2) : nullptr;
  return true;
}

}  // namespace sgtable

namespace sgtable {

void MapTop(const BadBlockMgr& m, u32* maps[MAX_SOCKET_NUM], u32 below) {
  const u32 d = m.m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = maps[s];
    map[d - 1] = TopBlock(m, s, d - 1);
    map[d - 2] = TopBlock(m, s, d - 2);
    const u32 copy2 = map[d - 2];
    bool clash = copy2 == kUnplaced;
    for (u32 k = 0; k < below && k < d - 2 && !clash; ++k)
      if (map[k] != kUnplaced && map[k] >= copy2) clash = true;
    if (clash) bbcommon::FailSocket(m, nullptr, s, m.m_bb_listed[s], 0x4444);
  }
}

}  // namespace sgtable

namespace sgtable {

void MapData(BBMgr_Skip& m, u32* maps[MAX_SOCKET_NUM], u32 scratch[MAX_SOCKET_NUM]) {
  const u32 n = m.m_dev_blocks;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) std::memset(maps[s], 0xFF, 4 * n);
  const u32 data = n > m.m_blk_bad_max ? n - m.m_blk_bad_max : 0;
  for (u32 j = 0; j < data; ++j) {
    m.BBMgr_Skip::BlockNumTranslate(j, scratch);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) maps[s][j] = scratch[s];
  }
}

bool MapBoot(const BadBlockMgr& m, int s, u32* map, u32 reserve, u32 boot) {
  const u32 n = m.m_dev_blocks;
  for (u32 i = n; i-- > n - boot;) map[i] = TopBlock(m, s, i);
  // The boot blocks need their good blocks above the programmed data.
  const u32 lowest = map[n - boot];
  if (lowest != kUnplaced && (reserve == 0 || map[reserve - 1] < lowest)) return false;
  bbcommon::FailSocket(m, nullptr, s, m.m_bb_listed[s], 0x4444);
  return true;
}

}  // namespace sgtable
