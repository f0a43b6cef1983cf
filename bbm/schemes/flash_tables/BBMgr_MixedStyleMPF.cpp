#include "BBMgr_MixedStyleMPF.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define MIXED_FILE "BBMgr_MixedStyleMPF"

BB_SCHEME_UNIT(BBMgr_MixedStyleMPF, "Mixed style Multiple Partition", 0x9c, "..\\BBMgr_MixedStyleMPF");

namespace {
const u8 kClearMask[4] = {0xFC, 0xF3, 0xCF, 0x3F};
const u8 kSigPrimary[4] = {0x42, 0x62, 0x74, 0x30};
const u8 kSigMirror[4] = {0x31, 0x74, 0x62, 0x42};
}  // namespace

BBMgr_MixedStyleMPF::BBMgr_MixedStyleMPF(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwPartDataStart(),
      m_dwPartStart(),
      m_dwPartEnd(),
      m_dwPartLength(),
      m_dwPartStyle(),
      m_dwPartMaxBB(),
      m_pTablePage(),
      m_BBTablepagesPerBlock(0),
      m_BBTablepages(0),
      m_iTablePageRead(),
      m_BadBlockInfo_p(nullptr),
      m_gen(),
      m_gf(10),
      m_dwBBMapBlock(0xFFFFFFFFu),
      m_pSwapPage(nullptr),
      m_bbmarkmask(0xFF00),
      m_dwMarkLocation(0),
      m_bNoPadding(),
      m_iDisturb(-1) {
  dbgprintf("BBMgr_MixedStyleMPF: construct\n");
  for (u32 i = 0; i < kSlots; ++i) m_dwPartStart[i] = m_dwPartEnd[i] = m_dwPartDataStart[i] = 0xFFFFFFFFu;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_iTablePageRead[s] = -1;
  // g = (x + a^1) ... (x + a^8), g[k] the coefficient of x^k.
  m_gen[0] = 1;
  for (u32 i = 1; i <= 8; ++i) {
    const u32 root = m_gf.AlphaFromIndex((s32)i);
    for (u32 k = i; k > 0; --k) m_gen[k] = m_gen[k - 1] ^ m_gf.Multiply(m_gen[k], root);
    m_gen[0] = m_gf.Multiply(m_gen[0], root);
  }
}

BBMgr_MixedStyleMPF::~BBMgr_MixedStyleMPF() {
  dbgprintf("BBMgr_MixedStyleMPF: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_pTablePage[s] && m_api_p) m_api_p->MemFree(m_pTablePage[s]);
    m_pTablePage[s] = nullptr;
  }
  if (m_BadBlockInfo_p && m_api_p) m_api_p->MemFree(m_BadBlockInfo_p);
  m_BadBlockInfo_p = nullptr;
}

void BBMgr_MixedStyleMPF::Parity(const u8* data, u8* out) const {
  // Coefficient of x^(519 - j) is data byte j; x^0 .. x^7 start at 0.
  u32 c[520];
  for (u32 j = 0; j < 512; ++j) c[519 - j] = data[j];
  for (u32 j = 0; j < 8; ++j) c[j] = 0;
  for (u32 m = 519; m >= 8; --m) {
    const u32 v = c[m];
    if (!v) continue;
    for (u32 k = 1; k <= 8; ++k) c[m - k] ^= m_gf.Multiply(v, m_gen[8 - k]);
    c[m] = 0;
  }
  // r0 .. r7 least significant bit first into 80 bits.
  std::memset(out, 0, 10);
  for (u32 j = 0; j < 8; ++j)
    for (u32 q = 0; q < 10; ++q)
      if ((c[j] >> q) & 1) {
        const u32 bit = 10 * j + q;
        out[bit / 8] |= (u8)(1u << (bit % 8));
      }
}

void BBMgr_MixedStyleMPF::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
  BadBlockMgr::Initialize();
  m_dwBBMapBlock = 0xFFFFFFFFu;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pTablePage[s] && m_api_p) m_pTablePage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_bytes));
    if (!m_pTablePage[s]) {
      Raise(EXC_CONFIG, __LINE__, MIXED_FILE, "Malloc is not successful.");
      return;
    }
  }
  for (u32 i = 0; i < kSlots; ++i) {
    char name[48];
    u32 v;
    auto get = [&](const char* what, u32* out) {
      std::snprintf(name, sizeof name, "QMP Partition %u %s", (unsigned)(i + 1), what);
      return m_api_p && m_api_p->SFValueGet(name, out);
    };
    m_dwPartStart[i] = get("Start", &v) ? v : 0xFFFFFFFFu;
    m_dwPartDataStart[i] = m_dwPartStart[i];
    m_dwPartEnd[i] = get("End", &v) ? v : 0xFFFFFFFFu;
    m_dwPartLength[i] = get("Length", &v) ? v : 0;
    u32 attr = 0;
    const bool has_attr = get("Attribute", &attr);
    u32 style_v = 0;
    m_bNoPadding[i] = 0;
    if (get("Style", &style_v) && style_v == 0xFFFFFFFFu) {
      m_dwPartStyle[i] = 0xFFFFFFFFu;
    } else if (has_attr && (attr & 0xFF) != 0xFF) {
      m_dwPartStyle[i] = attr & 0x7F;
      m_bNoPadding[i] = (attr & 0x80) ? 1 : 0;
    } else {
      m_dwPartStyle[i] = 1;
    }
    const u32 span = m_dwPartEnd[i] - m_dwPartStart[i];
    u32 max_v = 0;
    if (get("maxBB", &max_v) && max_v == 0xFFFFFFFFu)
      m_dwPartMaxBB[i] = 0xFFFFFFFFu;
    else if (has_attr && (attr >> 16) != 0xFFFF)
      m_dwPartMaxBB[i] = attr >> 16;
    else if (m_dwPartStyle[i] == 0)
      m_dwPartMaxBB[i] = span;
    else if (m_dwPartStyle[i] == 3)
      m_dwPartMaxBB[i] = span ? span - 1 : 0;
    else
      m_dwPartMaxBB[i] = span - m_dwPartLength[i] + 1;
  }
  for (u32 p = 0; p < kSlots; ++p) {
    if (!IsPartitionUsed(p) || !m_bNoPadding[p]) continue;
    const u32 tail = m_dwPartEnd[p] - m_dwPartStart[p] + 1 - m_dwPartLength[p];
    for (u32 q = 0; q < kSlots; ++q)
      if (IsPartitionUsed(q) && m_dwPartStart[q] > m_dwPartStart[p]) m_dwPartDataStart[q] -= tail;
  }
  for (u32 i = 0; i < kSlots; ++i) {
    if (!IsPartitionUsed(i)) continue;
    if (m_dwPartEnd[i] > m_dev_blocks && m_dwPartEnd[i] != 0xFFFFFFFFu) {
      Raise(EXC_CONFIG, __LINE__, MIXED_FILE, "Partition End Address exceeds device size.");
      return;
    }
    // Data (and map pages) beyond the partition's blocks.
    if (m_dwPartEnd[i] != 0xFFFFFFFFu && m_dwPartEnd[i] < m_dwPartStart[i]) {
      Raise(EXC_CONFIG, __LINE__, MIXED_FILE, "Partition Start address exceeds end address.");
      return;
    }
    if (m_dwPartEnd[i] != 0xFFFFFFFFu && m_dwPartLength[i] > m_dwPartEnd[i] - m_dwPartStart[i] + 1) {
      Raise(EXC_CONFIG, __LINE__, MIXED_FILE, "Partition length exceeds partition size.");
      return;
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "Partition#%d: start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%d) %sstyle = 0x%X, maxBB = #%d [IN BLOCK]\n",
                  (int)i, (unsigned)m_dwPartStart[i], (unsigned)m_dwPartEnd[i], (unsigned)m_dwPartLength[i],
                  (int)m_dwPartDataStart[i], m_bNoPadding[i] ? "NO PADDING " : "", (unsigned)m_dwPartStyle[i],
                  (int)m_dwPartMaxBB[i]);
    PostLine(line);
  }
  PostLine("style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not supportted!\n");
  for (u32 b = 0; b < NumBlocksProgGet() && m_api_p; ++b) {
    const u32 p = FindPartition(b);
    if (p == kNone) {
      m_api_p->BlockEnableSet(1, b, false);
      m_api_p->BlockEnableUpdate();
    } else if (m_dwPartStyle[p] == 2 || m_dwPartStyle[p] == 3) {
      m_dwBBMapBlock = b;
      dbgprintf("Found BBMAP block, setting program flag for block #%d\n", (int)b);
      m_api_p->BlockEnableSet(1, b, true);
      m_api_p->BlockEnableUpdate();
    }
  }
  if (!m_BadBlockInfo_p && m_api_p) m_BadBlockInfo_p = static_cast<u8*>(m_api_p->MemAlloc(m_dev_blocks));
  if (!m_BadBlockInfo_p) {
    Raise(EXC_ASSERT, __LINE__, MIXED_FILE, "assert failed: m_BadBlockInfo_p");
    return;
  }
  std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  m_bbmarkmask = 0xFF00;
  m_dwMarkLocation = (m_page_bytes / kCodeword) * kCodeword - 15;
  if (m_dev_word_size == 2)
    PostLine("Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under 16bit mode.\n");
  const u32 per_page = m_mainarea_sz_bytes * 4;
  m_BBTablepagesPerBlock = per_page ? (m_dev_blocks + per_page - 1) / per_page : 0;
  const u32 mp = MapPartition();
  m_BBTablepages = mp == kNone ? 0 : m_BBTablepagesPerBlock * m_dwPartLength[mp];
  dbgprintf("m_BBTablepagesPerBlock = #%d, m_BBTablepages = #%d\n", (int)m_BBTablepagesPerBlock, (int)m_BBTablepages);
  char line[96];
  std::snprintf(line, sizeof line, "BB Mark Location = #%d, m_bbmarkmask = 0x%X\n",
                (int)((m_dwMarkLocation - m_mainarea_sz_words) / m_dev_word_size), (unsigned)m_bbmarkmask);
  PostLine(line);
}

u32 BBMgr_MixedStyleMPF::MapPartition() const {
  for (u32 i = 0; i < kSlots; ++i)
    if (IsPartitionUsed(i) && (m_dwPartStyle[i] == 2 || m_dwPartStyle[i] == 3)) return i;
  return kNone;
}

u32 BBMgr_MixedStyleMPF::FindPartition(u32 b) const {
  for (u32 i = 0; i < kSlots; ++i) {
    if (!IsPartitionUsed(i)) continue;
    if (m_dwPartStyle[i] == 2) {
      if (m_dwPartStart[i] <= b && b <= m_dwPartEnd[i] && b > m_dwPartEnd[i] - m_dwPartLength[i]) return i;
    } else if (m_dwPartDataStart[i] <= b && b - m_dwPartDataStart[i] < m_dwPartLength[i]) {
      return i;
    }
  }
  return kNone;
}

bool BBMgr_MixedStyleMPF::Swapping(u32 block) const {
  if (m_dwBBMapBlock == 0xFFFFFFFFu || !m_api_p || (block != 0 && block != m_dwBBMapBlock)) return false;
  const u32* op = m_api_p->CurrentOpGet();
  return op && (op[0] == 3 || op[0] == 10);
}

void BBMgr_MixedStyleMPF::BlockNumTranslate(u32 b, u32 out[MAX_SOCKET_NUM]) {
  if (Swapping(b)) b = b == 0 ? m_dwBBMapBlock : 0;
  const u32 p = FindPartition(b);
  if (p == kNone) {
    Raise(EXC_BLOCK_RANGE, __LINE__, MIXED_FILE, nullptr);
    return;
  }
  const u32 d = b - m_dwPartDataStart[p] + m_dwPartStart[p];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) out[s] = d;
  switch (m_dwPartStyle[p]) {
    case 0:
    case 3:
      return;
    case 1:
      BlockNumTranslate_Skip(d, out, m_dwPartStart[p]);
      return;
    case 2:
      Skip_Rev(d, out, m_dwPartEnd[p]);
      return;
    default:
      Raise(EXC_BLOCK_RANGE, __LINE__, MIXED_FILE, nullptr);
  }
}

void BBMgr_MixedStyleMPF::Skip_Rev(u32 d, u32 out[MAX_SOCKET_NUM], u32 last) {
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    s64 x = d, top = last;
    for (;;) {
      u32 c = 0;
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        const s64 e = m_bb_list[s][i].dwBlock;
        if (x <= e && e <= top) ++c;
      }
      if (!c) break;
      top = x - 1;
      x -= c;
    }
    out[s] = (u32)x;
    if ((x < 0 || x >= (s64)m_dev_blocks) && (active & (1u << s))) {
      Raise(EXC_BLOCK_RANGE, __LINE__, MIXED_FILE, nullptr);
      return;
    }
  }
}

void BBMgr_MixedStyleMPF::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                      ImagePageInfo& req) {
  u32 b = block_num;
  if (Swapping(b)) {
    mode = DATA_MODE_SINGLE;
    const u64 offset = b == 0 ? ((u64)page + (u64)m_dwBBMapBlock * m_pages_per_block) * m_page_sz_bytes
                              : (u64)page * m_page_sz_bytes;
    b = b == 0 ? m_dwBBMapBlock : 0;
    u8* dst = m_pTablePage[0];
    // Block 0's turn programs the map block: the image must hold all of it.
    if (block_num == 0 && page == 0 && m_api_p) {
      const u64 last = ((u64)(m_dwBBMapBlock + 1) * m_pages_per_block - 1) * m_page_sz_bytes;
      if (m_api_p->ImageBufGet(last, &dst, m_page_sz_bytes) < m_page_sz_bytes) {
        char msg[128];
        std::snprintf(msg, sizeof msg, "The image must reach the BB map partition: BB map block #%d lies past its end",
                      (int)m_dwBBMapBlock);
        PostLine(msg);
        Raise(EXC_CONFIG, __LINE__, MIXED_FILE, msg);
        return;
      }
    }
    // The host copies into the buffer the pointer names.
    if (!m_api_p || m_api_p->ImageBufGet(offset, &dst, m_page_sz_bytes) < m_page_sz_bytes || !dst) {
      Raise(EXC_BLOCK_RANGE, __LINE__, MIXED_FILE, nullptr);
      return;
    }
    m_pSwapPage = dst;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pSwapPage;
  } else {
    BadBlockMgr::PageDataGet(b, page, mode, page_p, req);
  }
  const u32 p = FindPartition(b);
  if (p == kNone) return;
  const u32 d = b - m_dwPartDataStart[p] + m_dwPartStart[p];
  const u32 style = m_dwPartStyle[p];
  if (style == 0 || style == 3) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      for (u32 i = 0; i < m_bb_listed[s]; ++i)
        if (m_bb_list[s][i].dwBlock == d) {
          mode = DATA_MODE_PER_SOCKET;
          page_p[s] = nullptr;
        }
  }
  if ((style != 2 && style != 3) || (u64)page * m_mainarea_sz_bytes * 4 > m_dev_blocks) return;
  mode = DATA_MODE_PER_SOCKET;
  const u32 words = m_page_bytes / kCodeword;
  // The swap page lies in socket 0's buffer: socket 0 is built last.
  for (int s = MAX_SOCKET_NUM - 1; s >= 0; --s) {
    if (!page_p[s]) continue;
    u8* t = m_pTablePage[s];
    if (page_p[s] != t) std::memmove(t, page_p[s], m_page_bytes);
    BBMgr_SwapEndian(t, m_page_bytes, nullptr, 0);
    std::memcpy(t + 514, d == m_dev_blocks - 1 ? kSigPrimary : kSigMirror, 4);
    for (u32 c = 0; c < words; ++c) {
      u8* w = t + c * kCodeword;
      std::memset(w, 0xFF, 512);
      if (c == 1) w[512] = 0x01;
      const u64 base = (u64)page * m_mainarea_sz_bytes * 4 + (u64)c * 2048;
      if (base <= m_dev_blocks)
        for (u32 i = 0; i < m_bb_listed[s]; ++i) {
          const u64 e = m_bb_list[s][i].dwBlock;
          if (e >= base && e < base + 2048) w[(e - base) >> 2] &= kClearMask[(e - base) % 4];
        }
      Parity(w, w + 518);
    }
    BBMgr_SwapEndian(t, m_page_bytes, nullptr, 0);
    page_p[s] = t;
  }
}

void BBMgr_MixedStyleMPF::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  DATA_MODE_E mode;
  u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  BadBlockMgr::PageDataGet(block_num, page, mode, pages, req);
  page_p = pages[0];
}

int BBMgr_MixedStyleMPF::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 i = 0; i < kSlots; ++i) {
      if (!IsPartitionUsed(i)) continue;
      u32 n = 0;
      for (u32 k = 0; k < m_bb_listed[s]; ++k) {
        const u32 b = m_bb_list[s][k].dwBlock;
        if (b >= m_dwPartStart[i] && b <= m_dwPartEnd[i]) ++n;
      }
      if (n <= m_dwPartMaxBB[i]) continue;
      char line[120];
      std::snprintf(line, sizeof line, "There are too many bad blocks(%d) in partition#%d on DUT%d, only #%d BB allowed\n",
                    (int)n, (int)i, s, (int)m_dwPartMaxBB[i]);
      PostLine(line);
      if (m_api_p && !m_api_p->SocketFailReport(AlgorithmTypes::BADBLOCKINFO, 1u << s, 0, 1)) return 1;
    }
  }
  return 0;
}

bool BBMgr_MixedStyleMPF::BBMDisturbBlankCheck() {
  if (m_iDisturb < 0) {
    m_iDisturb = 0;
    for (u32 i = 0; i < kSlots; ++i)
      if (IsPartitionUsed(i) && (m_dwPartStyle[i] == 0 || m_dwPartStyle[i] == 3)) m_iDisturb = 1;
  }
  return m_iDisturb == 1;
}

BBMARK_STYLE_E BBMgr_MixedStyleMPF::BB_QueryStyle() { return MapPartition() == kNone ? BBMARK_DEFAULT : BBMARK_TABLE; }

int BBMgr_MixedStyleMPF::BB_InitialHandleBBMark() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_iTablePageRead[s] = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_MixedStyleMPF::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || (u32)index >= m_BBTablepages || !m_BBTablepagesPerBlock) return 0;
  const u32 mp = MapPartition();
  if (mp == kNone) return 0;
  page = (int)((u32)index % m_BBTablepagesPerBlock);
  const u32 copy = (u32)index / m_BBTablepagesPerBlock;
  block = (int)(m_dwPartStyle[mp] == 3 ? m_dwPartStart[mp] + copy : m_dwPartEnd[mp] - m_dwPartLength[mp] + 1 + copy);
  dbgprintf("BBMgr_MixedStyleMPF::BB_TableQueryPage check blk#%d, page#%d(0 based)\n", block, page);
  return 1;
}

int BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) {
  if (index < 0 || (u32)index >= m_BBTablepages) return 0;
  const u16 active = ::ActiveDUTMaskGet();
  const u32 page = (u32)index % m_BBTablepagesPerBlock;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !page_bufs[s] || !m_pTablePage[s]) continue;
    u8* t = m_pTablePage[s];
    std::memset(t, 0xFF, m_page_bytes);
    // Page words to bytes: high-order byte first on a 16-bit bus.
    const u32 words = m_page_size + m_spare_sz_words;
    for (u32 i = 0; i < words; ++i) {
      if (m_dev_word_size == 2) {
        t[2 * i] = (u8)(page_bufs[s][i] >> 8);
        t[2 * i + 1] = (u8)page_bufs[s][i];
      } else {
        t[i] = (u8)page_bufs[s][i];
      }
    }
    BBMgr_SwapEndian(t, m_page_bytes, nullptr, 0);
    if (m_page_bytes < kCodeword) continue;
    if (std::memcmp(t + 514, kSigPrimary, 4) != 0 && std::memcmp(t + 514, kSigMirror, 4) != 0) {
      dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
      continue;
    }
    u8 code[10];
    Parity(t, code);
    if (std::memcmp(code, t + 518, 10) != 0) {
      dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
      continue;
    }
    const u64 base = (u64)page * m_mainarea_sz_bytes * 4;
    for (u32 j = 0; j < 512; ++j) {
      for (u32 q = 0; q < 4; ++q) {
        if (((t[j] >> (2 * q)) & 3) == 3) continue;
        const u64 b = base + 4 * j + q;
        if (b < m_dev_blocks) m_BadBlockInfo_p[b] |= (u8)(1u << s);
      }
    }
    if ((s32)page > m_iTablePageRead[s]) m_iTablePageRead[s] = (s32)page;
  }
  return 1;
}

bool BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(u8* scan) {
  if (!scan || !m_BadBlockInfo_p) return false;
  const u16 active = ::ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_iTablePageRead[s] < (s32)m_BBTablepagesPerBlock - 1) return false;
  std::memcpy(scan, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}
