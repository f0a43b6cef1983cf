#include "BBMgr_SAMSUNG_Pocketmory.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define PM_FILE "BBMgr_SAM_PocketMory"

BB_SCHEME_UNIT(BBMgr_SAMSUNG_Pocketmory, "Samsung PocketMory Filesystem", 0x6f, "..\\BBMgr_SAM_PocketMory");

namespace {
const char* const kField[4] = {"Start", "End", "Length", "Option"};
}

BBMgr_SAMSUNG_Pocketmory::BBMgr_SAMSUNG_Pocketmory(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_dwPad(),
      m_pdwBlockMap(),
      m_pPageBuf(),
      m_pBlankPage(nullptr),
      m_dwStart(),
      m_dwEnd(),
      m_dwLength(),
      m_dwOption(),
      m_pVFLCxt(),
      m_dwBankPhyStart(),
      m_dwBankLogStart(),
      m_dwTotBankNum(1) {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: ctor\n");
}

BBMgr_SAMSUNG_Pocketmory::~BBMgr_SAMSUNG_Pocketmory() {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: dtor\n");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_api_p && m_pdwBlockMap[s]) m_api_p->MemFree(m_pdwBlockMap[s]);
    for (u32 b = 0; b < kBanks; ++b)
      if (m_api_p && m_pVFLCxt[s][b]) m_api_p->MemFree(m_pVFLCxt[s][b]);
    delete[] m_pPageBuf[s];
  }
  delete[] m_pBlankPage;
}

int BBMgr_SAMSUNG_Pocketmory::CheckInitialBad(u32 block, int s) { return bbcommon::IsListed(*this, s, block) ? 0 : 1; }

bool BBMgr_SAMSUNG_Pocketmory::LayoutFits() {
  const u64 bank = m_dev_blocks / m_dwTotBankNum;
  const char* what = nullptr;
  for (u32 n = 1; n <= kParts && !what; ++n)
    if ((u64)S(n) + L(n) > m_dev_blocks) what = "Partition Start Address exceeds device size.";
  // What the VFL context holds: four candidates of two blocks, 800 reserved
  // blocks, 2048 groups of eight blocks.
  if (!what && (u64)S(6) > S(5) + 8ull) what = "VFL context partition exceeds 8 blocks.";
  if (!what && (u64)S(7) > S(6) + (u64)kListEntries) what = "VFS reserved area exceeds 800 blocks.";
  if (!what && bank > 8ull * 8 * kBitmapBytes) what = "Bank exceeds the VFL context bitmap.";
  if (what) Raise(EXC_CONFIG, __LINE__, PM_FILE, what);
  return !what;
}

void BBMgr_SAMSUNG_Pocketmory::Initialize() {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: Initialize\n");
  BadBlockMgr::Initialize();
  const u32 N = m_dev_blocks;
  u32* const fields[4] = {m_dwStart, m_dwEnd, m_dwLength, m_dwOption};
  for (u32 n = 1; n <= kParts; ++n) {
    for (u32 f = 0; f < 4; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "PocketMory %u %s", (unsigned)n, kField[f]);
      u32 v = 0;
      SFValueGetPrivate(name, &v, __LINE__, PM_FILE);
      fields[f][n - 1] = v;
    }
    if (E(n) > N && E(n) != 0xFFFFFFFFu) {
      Raise(EXC_CONFIG, __LINE__, PM_FILE, "Partition End Address exceeds device size.");
      return;
    }
  }
  // The VFL context fills the main area of its page.
  if (m_mainarea_sz_bytes < kCxtBytes || m_pages_per_block == 0) {
    Raise(EXC_CONFIG, __LINE__, PM_FILE, "Page too small for the VFL context.");
    return;
  }
  const u32 o1 = m_dwOption[0];
  m_dwTotBankNum = ((o1 & 0x0F000000u) ? 2 : 1) * ((o1 & 0xF0000000u) ? 2 : 1);
  dbgprintf("m_dwTotBankNum = %d\n", (int)m_dwTotBankNum);
  const u32 B = m_dwTotBankNum;
  if (!LayoutFits()) return;
  for (u32 b = 0; b < B; ++b) {
    m_dwBankPhyStart[b] = b * (N / B);
    m_dwBankLogStart[b] = b * (E(7) + 1);
  }

  auto deselect = [&](u32 block) {
    if (block < N) m_api_p->BlockEnableSet(1, block, false);
  };
  for (u32 n = kParts; n >= 1; --n) {
    for (u32 b = 0; b < B; ++b) {
      const u32 lb = m_dwBankLogStart[b];
      s64 pad;
      if (n == 1)
        pad = S(1);
      else if (n < 7)
        pad = (s64)S(n) - ((s64)S(n - 1) + L(n - 1));
      else
        pad = (s64)E(7) - ((s64)S(7) + L(7)) + 1;
      if (pad < 0) pad = 0;  // overlapping settings leave no pad
      m_dwPad[n - 1] = (u32)pad;
      dbgprintf("dwBankCnt = %d, dwStart = %d, m_dwPad[%d] = %d\n", (int)b, (int)lb, (int)(n - 1), (int)pad);
      if (n < 7) {
        for (s64 k = 1; k <= pad && k <= (s64)S(n); ++k) deselect((u32)(lb + S(n) - k));
      } else {
        // The pad follows the used blocks: S(7) + L(7) .. E(7).
        for (u64 blk = (u64)lb + S(7) + L(7), end = blk + (u64)pad; blk < end && blk < N; ++blk) deselect((u32)blk);
      }
      if (lb + S(5) < N) m_api_p->BlockEnableSet(1, lb + S(5), true);
    }
    // Every bank's system block, which partition 1's pad may have deselected.
    for (u32 b = 0; b < B; ++b) m_api_p->BlockEnableSet(1, m_dwBankLogStart[b], true);
  }
  m_api_p->BlockEnableUpdate();

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pdwBlockMap[s]) m_pdwBlockMap[s] = static_cast<u32*>(m_api_p->MemAlloc(4 * N));
    if (!m_pPageBuf[s]) m_pPageBuf[s] = new (std::nothrow) u8[m_page_bytes];
    bool ok = m_pdwBlockMap[s] && m_pPageBuf[s];
    for (u32 b = 0; b < B && ok; ++b) {
      if (!m_pVFLCxt[s][b]) {
        m_pVFLCxt[s][b] = static_cast<u8*>(m_api_p->MemAlloc(kCxtBytes));
        if (m_pVFLCxt[s][b]) std::memset(m_pVFLCxt[s][b], 0xFF, kCxtBytes);
      }
      ok = m_pVFLCxt[s][b] != nullptr;
    }
    if (!ok) {
      Raise(EXC_CONFIG, __LINE__, PM_FILE, "Not Enough Available Memory.");
      return;
    }
    for (u32 b = 0; b < N; ++b) m_pdwBlockMap[s][b] = 0xFFFFFFFFu;
    std::memset(m_pPageBuf[s], 0xFF, m_page_bytes);
  }
  if (!m_pBlankPage) m_pBlankPage = new (std::nothrow) u8[m_page_bytes];
  if (!m_pBlankPage) {
    Raise(EXC_CONFIG, __LINE__, PM_FILE, "Not Enough Available Memory.");
    return;
  }
  std::memset(m_pBlankPage, 0xFF, m_page_bytes);
}

int BBMgr_SAMSUNG_Pocketmory::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return 1;
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      if (CheckInitialBad(m_dwBankPhyStart[b], s)) continue;
      char line[96];
      std::snprintf(line, sizeof line, "System block is bad, %d bad block in socket %d \n", (int)m_dwBankPhyStart[b],
                    SocketNumChange(s + 1));
      if (!bbcommon::FailSocket(*this, line, s, 0, 1)) result = 1;
    }
  if (!result) MapBlocks();
  return result;
}

void BBMgr_SAMSUNG_Pocketmory::MakeVFLCxtLs() {
  const u32 w = PlaneFactor();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 b = 0; b < m_dwTotBankNum; ++b) {
      u8* c = m_pVFLCxt[s][b];
      const u32 pb = m_dwBankPhyStart[b];
      auto bad = [&](u32 x) { return !CheckInitialBad(pb + x, s); };
      le32_put(c + 0, b);
      for (u32 i = 0; i < 65; ++i) le16_put(c + 4 + 2 * i, i < 10 ? (u16)(S(7) / w + i) : 0xFFFF);
      le16_put(c + 134, 0);
      le32_put(c + 136, 0xFFFFFFFFu);
      le32_put(c + 140, 3);
      for (u32 at : {144u, 146u, 148u, 150u}) le16_put(c + at, 0);
      std::memset(c + kListAt, 0, 2 * kListEntries);
      std::memset(c + kBitmapAt, 0xFF, kBitmapBytes);
      std::memset(c + kStatusAt, 0xFF, 4);
      u32 count = 0, r = 0;
      for (u32 x = S(6); x < S(7); ++x) {
        const bool is_bad = bad(x);
        if (is_bad) ++count;
        if (x - S(6) < kListEntries) le16_put(c + kListAt + 2 * (x - S(6)), is_bad ? 0xFFFF : 0);
      }
      auto listed = [&](u32 x) {
        ++count;
        if (r < kListEntries) le16_put(c + kListAt + 2 * r, (u16)x);
        ++r;
        const u32 g = x / 8;
        if (g / 8 < kBitmapBytes) c[kBitmapAt + g / 8] &= (u8)~(1u << (7 - g % 8));
      };
      for (u32 x = S(4); x < S(5); ++x)
        if (bad(x)) listed(x);
      // Candidate i is block S(5) + w x i, the block the map moves the context to.
      for (u32 x = S(5); x < S(6); x += w) {
        const bool is_bad = bad(x);
        if (is_bad) ++count;
        if ((x - S(5)) / w < 4) c[kStatusAt + (x - S(5)) / w] = is_bad ? 1 : 0;
      }
      for (u32 x = S(7); x < BankBlocks(); ++x)
        if (bad(x)) listed(x);
      le16_put(c + 144, (u16)count);
      le16_put(c + 150, (u16)(w == 1 ? count : (count + 1) / 2));
    }
}

void BBMgr_SAMSUNG_Pocketmory::MapBlocks() {
  MakeVFLCxtLs();
  const u32 N = m_dev_blocks;
  const u32 B = m_dwTotBankNum;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_pdwBlockMap[s];
    auto set = [&](u32 logical, u32 physical) {
      if (logical < N) map[logical] = physical;
    };
    for (u32 b = 0; b < B; ++b)
      for (u32 k = 0; k < N / B; ++k) set(m_dwBankLogStart[b] + k, m_dwBankPhyStart[b] + k);
    const int shown = SocketNumChange(s + 1);
    char line[80];
    u32 toc = 0;
    for (u32 x = S(2); x <= E(2) && x < N; ++x) toc += CheckInitialBad(x, s) ? 0 : 1;
    if ((s64)E(2) - S(2) - L(2) + 1 < (s64)toc) {
      std::snprintf(line, sizeof line, "Not enough blocks in TOC on DUT%d \n", shown);
      bbcommon::FailSocket(*this, line, s, 0, 1);
    }
    for (u32 b = 0; b < B; ++b) {
      const u32 pb = m_dwBankPhyStart[b];
      u32 vfs = 0;
      for (u32 x = S(4); x <= E(4) && x < BankBlocks(); ++x) vfs += CheckInitialBad(pb + x, s) ? 0 : 1;
      for (u32 x = S(7); x <= E(7) && x < BankBlocks(); ++x) vfs += CheckInitialBad(pb + x, s) ? 0 : 1;
      if ((s64)E(6) - S(6) < (s64)vfs) {
        std::snprintf(line, sizeof line, "Not enough blocks in VFS reserved area on DUT%d \n", shown);
        bbcommon::FailSocket(*this, line, s, 0, 1);
      }
    }
    for (u32 b = 0; b < B; ++b) {
      const u32 pb = m_dwBankPhyStart[b];
      u32 t = S(2);
      while (t < E(2) && !CheckInitialBad(pb + t, s)) ++t;
      set(m_dwBankLogStart[b] + S(2), pb + t);
    }
    // Each bank in its own blocks: bank-relative q stays inside partition n.
    auto inside = [&](u32 n, u64 q) { return q <= E(n) && q < BankBlocks(); };
    for (u32 b = 0; b < B; ++b) {
      const u32 pb = m_dwBankPhyStart[b], lb = m_dwBankLogStart[b];
      u32 w = S(3);
      for (u64 p = S(3); p <= (u64)S(3) + L(3) && inside(3, p + 1); p += 2)
        if (CheckInitialBad(pb + (u32)p, s) && CheckInitialBad(pb + (u32)p + 1, s)) {
          set(lb + w, pb + (u32)p);
          set(lb + w + 1, pb + (u32)p + 1);
          w += 2;
        }
    }
    bool unlisted = false;
    auto replace = [&](u32 part) {
      for (u64 p = S(part); p <= (u64)S(part) + L(part); p += 2)
        for (u32 b = 0; b < B; ++b)
          for (u64 q : {p, p + 1}) {
            if (!inside(part, q)) continue;
            u32 phys = m_dwBankPhyStart[b] + (u32)q;
            if (!CheckInitialBad(phys, s)) {
              // The list holds bank-relative numbers: look the block up as such.
              const u8* list = m_pVFLCxt[s][b] + kListAt;
              u32 k = 0;
              while (k < kListEntries && le16_get(list + 2 * k) != q) ++k;
              if (k < kListEntries)
                phys = m_dwBankPhyStart[b] + S(6) + k;
              else
                unlisted = true;
            }
            set(m_dwBankLogStart[b] + (u32)q, phys);
          }
    };
    replace(4);
    const u32 plane = PlaneFactor();
    for (u32 b = 0; b < B; ++b) {
      u8* c = m_pVFLCxt[s][b];
      for (u32 i = 0; i < 4; ++i)
        if (c[kStatusAt + i] == 0) {
          le32_put(c + 140, (i + 3) % 4);
          set(m_dwBankLogStart[b] + S(5), m_dwBankPhyStart[b] + S(5) + plane * i);
          break;
        }
    }
    replace(7);
    // A bad block the replacement list has no room for would be programmed.
    if (unlisted) {
      std::snprintf(line, sizeof line, "Not enough blocks in VFS reserved area on DUT%d \n", shown);
      bbcommon::FailSocket(*this, line, s, 0, 1);
    }
  }
}

void BBMgr_SAMSUNG_Pocketmory::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    translated_block_nums[s] = block_num < m_dev_blocks ? m_pdwBlockMap[s][block_num] : 0xFFFFFFFFu;
}

void BBMgr_SAMSUNG_Pocketmory::MakeSpareData(const u8* data, u8* spare, int type) {
  const u32 main = m_page_size * m_dev_word_size;
  const u32 spare_bytes = m_spare_sz_bytes;
  if (spare_bytes < 4) return;
  spare[0] = 0xFF, spare[1] = 0x00, spare[2] = 0xFF, spare[3] = 0xFF;
  u32 units, first, code_at;
  if (main == 2048 && spare_bytes >= 64) {
    units = 4, first = 16, code_at = 48;
  } else if (main == 4096 && spare_bytes >= 104) {
    units = 8, first = 24, code_at = 88;
  } else {
    return;
  }
  std::memset(spare + 4, 0xFF, first - 4);
  spare[8] = type == 0 ? 0xFF : 0x00;
  for (u32 u = 0; u < units; ++u) {
    enc_reg(512, data + 512 * u, spare + first + 8 * u);
    spare[first + 8 * u + 7] = 0x00;
  }
  u8 unit[512];
  std::memset(unit, 0xFF, sizeof unit);
  std::memcpy(unit, spare + 4, code_at - 4);
  enc_reg(512, unit, spare + code_at);
  spare[code_at + 7] = 0x00;
  std::memcpy(spare + code_at + 8, spare + code_at, 8);
}

void BBMgr_SAMSUNG_Pocketmory::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                           ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  const u32 main = m_mainarea_sz_bytes;
  for (u32 b = 0; b < m_dwTotBankNum; ++b) {
    if (block_num == m_dwBankLogStart[b] && page == kSystemPage) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = m_pPageBuf[s];
        std::memset(buf, 0xFF, m_page_bytes);
        std::memcpy(buf, m_pVFLCxt[s][b] + kStatusAt, 4);
        MakeSpareData(buf, buf + main, 0);
        page_p[s] = buf;
      }
    } else if (block_num == m_dwBankLogStart[b] + S(5) && page == 0) {
      mode = DATA_MODE_PER_SOCKET;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        u8* buf = m_pPageBuf[s];
        std::memset(buf, 0xFF, m_page_bytes);
        std::memset(buf, 0x00, main);
        std::memcpy(buf, m_pVFLCxt[s][b], kCxtBytes);
        MakeSpareData(buf, buf + main, 1);
        page_p[s] = buf;
      }
    }
  }
  if (mode == DATA_MODE_SINGLE && page_p[0] && std::memcmp(page_p[0], m_pBlankPage, m_page_bytes) == 0)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = nullptr;
}
