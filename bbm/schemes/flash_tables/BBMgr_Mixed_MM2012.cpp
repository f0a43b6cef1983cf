#include "BBMgr_Mixed_MM2012.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define MM2012_FILE "BBMgr_Mixed_MM2012"

BB_SCHEME_UNIT(BBMgr_Mixed_MM2012, "BBM Mixed MM2012", 0x11f, "..\\BBMgr_Mixed_MM2012");

namespace {
const char* const kNoMemory = "No Enough memory allocated\n";

// Header words 8 .. 19 of versions 0, 1 and 2.
const u32 kHeaderTail[3][12] = {
    {0x0104886C, 0x00000700, 0x00800000, 0x00000080, 0x12923252, 0x000A0006, 0x1F20011F, 0x02F25F13, 0x0000C621,
     0x00000759, 0x10912A0A, 0x00090005},
    {0x0104886C, 0x00000700, 0x00800000, 0x00000080, 0x12923252, 0x000A0006, 0x1F300016, 0x03F27F13, 0x0001C621,
     0x000007DF, 0x10912A0A, 0x00090005},
    {0x01080840, 0x00000200, 0x00800000, 0x00000080, 0x12923252, 0x000A0006, 0x1F200119, 0x02F24F22, 0x0000C621,
     0x00000759, 0x0A492189, 0x00070004},
};
}  // namespace

BBMgr_Mixed_MM2012::BBMgr_Mixed_MM2012(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_pLayout(nullptr),
      m_dwReservedBlocks(0),
      m_dwRawStartBlk(0),
      m_startRaw(),
      m_endRaw(),
      m_dwArmDspEnd(),
      m_dwLastBlock(),
      m_dwBlockMap(),
      m_pLeftOut(),
      m_pInfoPage(),
      m_pHeaderPage(),
      m_dwHeaderVersion(0),
      m_dwStartBootAddr(0) {}

BBMgr_Mixed_MM2012::~BBMgr_Mixed_MM2012() {
  dbgprintf("BBMgr_Mixed_MM2012: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_dwBlockMap[s] && m_api_p) m_api_p->MemFree(m_dwBlockMap[s]);
    if (m_pLeftOut[s] && m_api_p) m_api_p->MemFree(m_pLeftOut[s]);
    if (m_pInfoPage[s] && m_api_p) m_api_p->MemFree(m_pInfoPage[s]);
    m_dwBlockMap[s] = nullptr;
    m_pLeftOut[s] = nullptr;
    m_pInfoPage[s] = nullptr;
  }
  for (u8*& h : m_pHeaderPage) {
    if (h && m_api_p) m_api_p->MemFree(h);
    h = nullptr;
  }
  delete m_pLayout;
  m_pLayout = nullptr;
}

u8* BBMgr_Mixed_MM2012::Alloc(u32 bytes) {
  u8* p = m_api_p ? static_cast<u8*>(m_api_p->MemAlloc(bytes)) : nullptr;
  if (!p) Raise(EXC_CONFIG, __LINE__, MM2012_FILE, kNoMemory);
  return p;
}

u32 BBMgr_Mixed_MM2012::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - m_dwReservedBlocks;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

void BBMgr_Mixed_MM2012::Initialize() {
  BadBlockMgr::Initialize();
  const u32 D = m_dev_blocks;
  if (!m_pLayout) m_pLayout = new (std::nothrow) Layout;
  if (!m_pLayout) {
    Raise(EXC_CONFIG, __LINE__, MM2012_FILE, kNoMemory);
    return;
  }
  Layout& L = *m_pLayout;
  std::memset(&L, 0, sizeof L);
  std::vector<u32> attr(kNumbers);
  char name[64];
  for (u32 n = 1; n <= kNumbers; ++n) {
    std::snprintf(name, sizeof name, "MM2012 Partition %u Attribute", (unsigned)n);
    SFValueGetPrivate(name, &attr[n - 1], __LINE__, MM2012_FILE);
  }
  auto get3 = [&](u32 n, Part& p) {
    std::snprintf(name, sizeof name, "MM2012 Partition %u StartBlk", (unsigned)n);
    SFValueGetPrivate(name, &p.start, __LINE__, MM2012_FILE);
    std::snprintf(name, sizeof name, "MM2012 Partition %u StartPage", (unsigned)n);
    SFValueGetPrivate(name, &p.start_page, __LINE__, MM2012_FILE);
    std::snprintf(name, sizeof name, "MM2012 Partition %u SizeByte", (unsigned)n);
    SFValueGetPrivate(name, &p.size, __LINE__, MM2012_FILE);
    p.pages = (p.size + m_mainarea_sz_bytes - 1) / m_mainarea_sz_bytes;
    p.end = p.start + (p.pages + m_pages_per_block - 1) / m_pages_per_block;
  };
  for (u32 n = 1; n <= kNumbers; ++n) {
    const u32 a = attr[n - 1];
    const u32 kind = a >> 24;
    Part p = {};
    const char* over = nullptr;
    if (kind >= 0x20 && kind <= 0x2F) {
      get3(n, p);
      L.boot[kind - 0x20] = p;
      ++L.boot_count;
      if (p.start > D) over = "Partition start block over the device size\n";
    } else if (kind == 0x30) {
      std::snprintf(name, sizeof name, "MM2012 Partition %u StartBlk", (unsigned)n);
      SFValueGetPrivate(name, &m_dwRawStartBlk, __LINE__, MM2012_FILE);
      if (m_dwRawStartBlk > D) over = "Partition RAW start block over the device size\n";
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_startRaw[s] = m_dwRawStartBlk;
        m_endRaw[s] = m_dwRawStartBlk + 2;
      }
    } else if (kind >= 0x40 && kind <= 0x6F) {
      get3(n, p);
      L.rsc[kind - 0x40] = p;
      L.rsc_attr[kind - 0x40] = a & 0xFFFFFF;
      ++L.rsc_count;
      if (p.start > D) over = "Partition RSC start block over the device size\n";
    } else if (kind >= 0x70 && kind <= 0x9F) {
      get3(n, p);
      L.comp[kind - 0x70][0] = p.start;
      L.comp[kind - 0x70][1] = p.start_page;
      L.comp[kind - 0x70][2] = p.size;
      ++L.comp_count;
    } else if (kind >= 0xA0 && kind <= 0xAF) {
      get3(n, p);
      L.arm[kind - 0xA0] = p;
      ++L.arm_count;
      if (p.start > D) over = "Partition start block over the device size\n";
    } else if (kind >= 0xB0 && kind <= 0xBF) {
      get3(n, p);
      L.dsp[kind - 0xB0] = p;
      ++L.dsp_count;
      if (p.start > D) over = "Partition start block over the device size\n";
    }
    if (over) {
      Raise(EXC_CONFIG, __LINE__, MM2012_FILE, over);
      return;
    }
    if (a == 0xFFFFFFFFu) break;
  }
  // Every instance needs its DSP partition; two instances fill the page up to the RAW record.
  if (L.dsp_count < L.arm_count || L.arm_count > 2 || L.boot_count > 16) {
    Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "Partition layout is invalid.");
    return;
  }
  if (m_spare_sz_words * m_dev_word_size != 64) {
    Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "Only Large page devices supportted by this BBM now");
    return;
  }
  u32 v = 0;
  if (!m_api_p->SFValueGet("MON: Number of Reserved blocks", &v)) {
    Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "Missed Special Feature 'MON: Number of Reserved blocks'");
    return;
  }
  if (v > D) {
    Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "the value of 'MON: Number of Reserved blocks' is over range!");
    return;
  }
  if ((u64)v * 4 + 4 >= m_mainarea_sz_bytes) {
    Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "No Enough space for the BB table\n");
    return;
  }
  m_dwReservedBlocks = v;
  dbgprintf("Number of Reserved blocks=#%d\n", (int)v);
  if (m_api_p->SFValueGet("bootHeaderVersion", &v)) m_dwHeaderVersion = v;
  if (m_api_p->SFValueGet("StartBootAddr", &v)) m_dwStartBootAddr = v;
  for (u32 i = 0; i < L.arm_count; ++i) {
    std::snprintf(name, sizeof name, "ARMDSP Checksum %u ", (unsigned)i);
    SFValueGetPrivate(name, &L.checksum[i], __LINE__, MM2012_FILE);
  }
  if (m_api_p->SFValueGet(m_spec_func_spare_area_type, &v) && v) dbgprintf("Need to Update ECC field\n");
  m_api_p->SFValueGet("ECC Byte Swap Enable", &v);
  m_api_p->SFValueGet("MON: Force filling FF to reserved bad block tables", &v);
  m_api_p->SFValueGet("MON: Next Block of Reserved Area", &v);
  for (u32 b = D - m_dwReservedBlocks; b < D; ++b) m_api_p->BlockEnableSet(1, b, false);
  m_api_p->BlockEnableUpdate();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) m_dwBlockMap[s] = reinterpret_cast<u32*>(Alloc(4 * D));
    if (!m_pLeftOut[s]) m_pLeftOut[s] = Alloc(D);
    if (!m_pInfoPage[s]) m_pInfoPage[s] = Alloc(m_page_bytes);
    if (!m_dwBlockMap[s] || !m_pLeftOut[s] || !m_pInfoPage[s]) return;
    for (u32 b = 0; b < D; ++b) m_dwBlockMap[s][b] = b;
    std::memset(m_pLeftOut[s], 0, D);
    std::memset(m_pInfoPage[s], 0xFF, m_page_bytes);
  }
  for (u8*& h : m_pHeaderPage) {
    if (!h) h = Alloc(m_page_sz_bytes);
    if (!h) return;
    std::memset(h, 0xFF, m_page_sz_bytes);
  }
}

void BBMgr_Mixed_MM2012::BlockNumTranslate(u32 block_num, u32 out[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    out[s] = m_dwBlockMap[s] && block_num < m_dev_blocks ? m_dwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_Mixed_MM2012::MapBlocks() {
  const u32 D = m_dev_blocks;
  const Layout& L = *m_pLayout;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    for (u32 b = 0; b < D; ++b) map[b] = b;
    for (u32 i = 0; i < m_bb_listed[s]; ++i)
      if (m_bb_list[s][i].dwBlock < 4) map[m_bb_list[s][i].dwBlock] = 0xFFFFFFFFu;
    m_api_p->BlockEnableSet(1, 0, true);
    // Without an ARM-DSP instance the area ends at the device end.
    m_dwArmDspEnd[s] = L.arm_count ? L.arm[L.arm_count - 1].start + kArmDspWindow : D - 1;
    m_dwLastBlock[s] = D - 1;
    u32 start = m_dwRawStartBlk, end = m_dwRawStartBlk + 2;
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 u = m_bb_list[s][i].dwBlock;
      if (start <= u && u <= end) {
        start = u + 1;
        end = u + 3;
      }
    }
    m_startRaw[s] = start;
    m_endRaw[s] = end;
    if (L.rsc_count && L.rsc[0].start <= end) {
      dbgprintf("m_endRaw[socket]=%d,m_dwRSCStartBlk[0]=%d", (int)end, (int)L.rsc[0].start);
      Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "Too many bad blocks in RAW Persitence Partition\n");
      return;
    }
    for (u32 k = 0; k < 3; ++k)
      if (m_dwRawStartBlk + k < D) map[m_dwRawStartBlk + k] = start + k;
    m_api_p->BlockEnableSet(1, start, true);
    for (u32 i = 0; i < L.rsc_count; ++i) {
      const u32 u = L.rsc[i].start;
      if (u >= D) {
        dbgprintf("Not Flash RSC data!!!!\n");
        continue;
      }
      for (u32 v = u; v < u + kRscWindow && v < D; ++v) map[v] = bbcommon::SkipWalk(*this, s, v, u);
      const u32 e = L.rsc[i].end;
      if (e < D && map[e] >= u + kRscWindow) {
        dbgprintf("m_dwRSCEndBlk[%d] = %d, m_dwBlockMap[socket] = %d\n", (int)i, (int)e, (int)map[e]);
        Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "Too many bad blocks in RSC Partition\n");
        return;
      }
    }
    for (u32 i = 0; i < L.arm_count; ++i) {
      const u32 u = L.arm[i].start;
      if (u >= D) continue;
      for (u32 v = u; v < u + kArmDspWindow && v < D; ++v) map[v] = bbcommon::SkipWalk(*this, s, v, u);
      const u32 e = L.dsp[i].end;
      if (e < D && u + kArmDspWindow <= map[e]) {
        char msg[80];
        std::snprintf(msg, sizeof msg, "Too many bad blocks in ARM DSP instance %d Partition\n", (int)i);
        Raise(EXC_CONFIG, __LINE__, MM2012_FILE, msg);
        return;
      }
    }
    KeepBlocksApart(s);
  }
  m_api_p->BlockEnableUpdate();
}

void BBMgr_Mixed_MM2012::KeepBlocksApart(int s) {
  const u32 D = m_dev_blocks;
  const Layout& L = *m_pLayout;
  const u32* map = m_dwBlockMap[s];
  u8* out = m_pLeftOut[s];
  std::vector<u32> owner(D, 0xFFFFFFFFu);
  std::vector<u8> done(D, 0), bad(D, 0);
  for (u32 i = 0; i < m_bb_listed[s]; ++i)
    if (m_bb_list[s][i].dwBlock < D) bad[m_bb_list[s][i].dwBlock] = 1;
  auto claim = [&](u32 b) {
    if (b >= D || done[b]) return;
    done[b] = 1;
    const u32 p = map[b];
    if (p >= D) return;
    if (owner[p] == 0xFFFFFFFFu && !bad[p])
      owner[p] = b;
    else
      out[b] = 1;
  };
  // Window blocks that stay inside their window first, then the rest in order.
  auto window = [&](u32 u, u32 size) {
    for (u32 v = u; v < u + size && v < D; ++v)
      if (map[v] >= u && map[v] < u + size) claim(v);
  };
  std::memset(out, 0, D);
  for (u32 b = 0; b < 4 && b < D; ++b) claim(b);
  for (u32 k = 0; k < 3 && m_dwRawStartBlk + k < D; ++k) claim(m_dwRawStartBlk + k);
  for (u32 i = 0; i < L.rsc_count; ++i) window(L.rsc[i].start, kRscWindow);
  for (u32 i = 0; i < L.arm_count; ++i) window(L.arm[i].start, kArmDspWindow);
  for (u32 b = 0; b < D; ++b) claim(b);
}

void BBMgr_Mixed_MM2012::BuildHeaders() {
  const Layout& L = *m_pLayout;
  if (m_dwHeaderVersion > 2) {
    Raise(EXC_CONFIG, __LINE__, MM2012_FILE, "Not valid bootloader header version \n");
    return;
  }
  for (u32 i = 0; i < 3 && i < L.boot_count; ++i) {
    u32 w[kHeaderWords] = {};
    w[0] = 0xA1ACED00;
    w[1] = m_dwStartBootAddr;
    w[2] = L.boot[i].pages;
    w[3] = L.boot[i].start;
    w[4] = 1;
    w[5] = 0x40900000;
    w[6] = 0x12345678;
    w[7] = 0xA1ACEDEF;
    for (u32 k = 0; k < 12; ++k) w[8 + k] = kHeaderTail[m_dwHeaderVersion][k];
    u8* h = m_pHeaderPage[i];
    std::memset(h, 0xFF, m_page_sz_bytes);
    for (u32 j = 0; j < kHeaderWords; ++j) le32_put(h + 4 * j, w[j]);
  }
}

void BBMgr_Mixed_MM2012::BuildInfoPages() {
  const Layout& L = *m_pLayout;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pInfoPage[s];
    const u32* map = m_dwBlockMap[s];
    auto phys = [&](u32 b) { return b < m_dev_blocks ? map[b] : b; };
    le32_put(p + 400, m_startRaw[s]);
    le32_put(p + 404, m_endRaw[s]);
    le32_put(p + 408, m_dwArmDspEnd[s]);
    le32_put(p + 412, m_dwLastBlock[s]);
    for (u32 i = 0; i < L.rsc_count; ++i) {
      u8* r = p + 420 + 32 * i;
      const u32 f[8] = {L.rsc_attr[i], L.comp[i][0], L.comp[i][1],  L.comp[i][2],
                        phys(L.rsc[i].start), L.rsc[i].start_page, L.rsc[i].pages, L.rsc[i].size};
      for (u32 k = 0; k < 8; ++k) le32_put(r + 4 * k, f[k]);
      p[416] = (u8)L.rsc_count;
      p[417] = p[418] = p[419] = 0;
    }
    for (u32 i = 0; i < L.arm_count; ++i) {
      const u32 a[4] = {phys(L.arm[i].start), L.arm[i].pages, L.arm[i].size, L.checksum[i]};
      for (u32 k = 0; k < 4; ++k) le32_put(p + 200 * i + 4 * k, a[k]);
      const u32 d[6] = {phys(L.dsp[i].start), 0, L.dsp[i].pages, L.dsp[i].size, 1, 1};
      for (u32 k = 0; k < 6; ++k) le32_put(p + 200 * i + 100 + 4 * k, d[k]);
      if (m_page_bytes >= 2048) {
        const u8 sig[4] = {0x34, 0x12, 0x55, 0xAA};
        std::memcpy(p + 2044, sig, 4);
      }
    }
  }
}

int BBMgr_Mixed_MM2012::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    char line[96];
    if (m_bb_listed[s] > m_dwReservedBlocks) {
      std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                    (int)m_bb_listed[s], SocketNumChange(s + 1), (int)m_dwReservedBlocks);
      PostLine(line);
      if (m_api_p && !m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
      continue;
    }
    bool boot_bad[3] = {false, false, false};
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      const u32 b = m_bb_list[s][i].dwBlock;
      if (b >= 1 && b <= 3) boot_bad[b - 1] = true;
    }
    if (boot_bad[0] && boot_bad[1] && boot_bad[2]) {
      PostLine("All three bootloader block are bad. Bad device \n");
      if (m_api_p && !m_api_p->SocketFailReport(AlgorithmTypes::READ, 1u << s, 0, 1)) result = 1;
      std::memset(m_pInfoPage[s], 0xFF, m_page_bytes);
    }
  }
  if (result) return 1;
  MapBlocks();
  BuildHeaders();
  BuildInfoPages();
  return 0;
}

bool BBMgr_Mixed_MM2012::InWindows(u32 b) const {
  const Layout& L = *m_pLayout;
  if (L.rsc_count && b >= L.rsc[0].start && b <= L.rsc[0].start + kRscWindow) return true;
  for (u32 i = 0; i < L.arm_count; ++i)
    if (b >= L.arm[i].start && b <= L.arm[i].start + kArmDspWindow) return true;
  return false;
}

void BBMgr_Mixed_MM2012::PageDataGet(u32 b, u32 p, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                     ImagePageInfo& req) {
  if (b >= NumBlocksProgGet() || p >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, MM2012_FILE, nullptr);
    return;
  }
  BadBlockMgr::PageDataGet(b, p, mode, page_p, req);
  if (InWindows(b)) {
    LeaveOut(b, mode, page_p);
    return;
  }
  if (b == 0) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = p == m_pages_per_block - 1 ? m_pInfoPage[s] : nullptr;
  } else if (b <= 3) {
    mode = DATA_MODE_PER_SOCKET;
    u8* earlier[MAX_SOCKET_NUM] = {};
    if (p >= 1) {
      DATA_MODE_E m2;
      BadBlockMgr::PageDataGet(b, p - 1, m2, earlier, req);
    }
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (m_dwBlockMap[s][b] == 0xFFFFFFFFu)
        page_p[s] = nullptr;
      else if (p == 0)
        page_p[s] = b - 1 < m_pLayout->boot_count ? m_pHeaderPage[b - 1] : page_p[s];
      else
        page_p[s] = earlier[s];
    }
  }
  if (b == m_dwRawStartBlk && b != 0) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = p == 0 ? m_pInfoPage[s] : nullptr;
  }
  LeaveOut(b, mode, page_p);
}

void BBMgr_Mixed_MM2012::LeaveOut(u32 b, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM]) const {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pLeftOut[s] || !m_pLeftOut[s][b]) continue;
    mode = DATA_MODE_PER_SOCKET;
    page_p[s] = nullptr;
  }
}

void BBMgr_Mixed_MM2012::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  DATA_MODE_E mode;
  u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  BadBlockMgr::PageDataGet(block_num, page, mode, pages, req);
  page_p = pages[0];
}
