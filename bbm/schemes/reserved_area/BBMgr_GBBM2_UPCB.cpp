#include "BBMgr_GBBM2_UPCB.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

BB_SCHEME_UNIT(BBMgr_GBBM2_UPCB, "Samsung GBBM2_UPCB", 0x1c, "..\\BBMgr_GBBM2_UPCB");

BBMgr_GBBM2_UPCB::BBMgr_GBBM2_UPCB(BB_SCHEME_CTOR_ARGS)
    : BBMgr_GBBM2(BB_SCHEME_CTOR_PASS), m_LPCB_Location(0), m_pExtraBuf(nullptr), m_extra_for_read(false) {
  m_dtor_line = "BBMgr_GBBM2_UPCB: dtor\n";
}

BBMgr_GBBM2_UPCB::~BBMgr_GBBM2_UPCB() { FreePage(m_pExtraBuf); }

void BBMgr_GBBM2_UPCB::ReadLateSettings() {
  SFValueGetPrivate("LPCB location in image file", &m_LPCB_Location, __LINE__, FileName());
  char line[96];
  switch (m_LPCB_Location) {
    case 0:
      PostLine("m_LPCB_Location=0, Next block after UPCB#2");
      break;
    case 1:
      PostLine("m_LPCB_Location=1, Last block of device image");
      // The LPCB page comes from the image's last device block, past the program blocks.
      ImageSpanDeclare((u64)(m_dev_blocks - 1) * m_pages_per_block * m_page_sz_bytes, m_page_sz_bytes, true);
      break;
    case 2:
      PostLine("m_LPCB_Location=2, Last block of device image (DLL handle)");
      m_LPCB_Location = 0;
      break;
    default:
      std::snprintf(line, sizeof line, "Error: m_LPCB_Location = %d is larger than 2", (int)m_LPCB_Location);
      PostLine(line);
      m_LPCB_Location = 0;
      break;
  }
}

u32 BBMgr_GBBM2_UPCB::NumBlocksReadGet() { return m_usUBABlkAmount + kSpecialBlocks; }

// The 8-bit small-page layout on either bus width.
void BBMgr_GBBM2_UPCB::SmallSpare(u8* page, u8* spare, u8 kind) { SmallSpareBytes(page, spare, kind); }

void BBMgr_GBBM2_UPCB::PageDataGetExtra(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                        ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  const u64 size = m_page_sz_bytes;
  const u64 offset = ((u64)block_num * m_pages_per_block + page) * size;
  if (offset >= (u64)m_img_blocks * m_pages_per_block * size || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
    return;
  }
  const u64 window = req.WindowOffset();
  u8* p = nullptr;
  if (req.beg_data_p && req.end_data_p >= req.beg_data_p && offset >= window &&
      offset - window + size - 1 <= (u64)(req.end_data_p - req.beg_data_p)) {
    p = req.beg_data_p + (size_t)(offset - window);
  } else {
    // A read stored into a copy would be lost.
    if (m_extra_for_read) {
      Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
      return;
    }
    if (!m_pExtraBuf) m_pExtraBuf = NewPage(0xFF);
    u8* buf = m_pExtraBuf;
    if (m_api_p->ImageBufGet(offset, &buf, m_page_sz_bytes) != m_page_sz_bytes) {
      Raise(EXC_BLOCK_RANGE, __LINE__, FileName(), nullptr);
      return;
    }
    p = m_pExtraBuf;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = p;
}

u8* BBMgr_GBBM2_UPCB::LpcbImagePage(u32 page, ImagePageInfo& req, bool for_read) {
  u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  DATA_MODE_E m;
  if (m_LPCB_Location == 1) {
    m_extra_for_read = for_read;
    PageDataGetExtra(m_dev_blocks - 1, page, m, pages, req);
    m_extra_for_read = false;
  } else {
    BadBlockMgr::PageDataGet(m_usUBABlkAmount + 2, page, m, pages, req);
  }
  return pages[0];
}

void BBMgr_GBBM2_UPCB::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  if (m_LPCB_Location == 1 && block_num == m_usUBABlkAmount + 2) {
    page_p = LpcbImagePage(page, req, true);
    return;
  }
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

void BBMgr_GBBM2_UPCB::LargeSpecialPages(u32 block_num, u32 special, u32 page, u8* page_p[MAX_SOCKET_NUM],
                                         ImagePageInfo& req) {
  if (m_page_size == 256) {
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Under development.");
    return;
  }
  if (m_page_size != 1024 && m_page_size != 2048) {
    dbgprintf("m_page_size = %d\n", (int)m_page_size);
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Not defined spare area.");
    return;
  }
  // The assembly needs 2048 data and 64 spare bytes.
  if (!LargeLayout()) {
    Raise(EXC_INTERNAL, __LINE__, FileName(), "Under development.");
    return;
  }
  u8* image = nullptr;
  if (page == 0) {
    if (special == 2) {
      image = LpcbImagePage(0, req, false);
    } else {
      u8* base[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
      DATA_MODE_E m;
      BadBlockMgr::PageDataGet(block_num, 0, m, base, req);
      image = base[0];
    }
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* dst = m_pComposeBuf[s];
    if (page >= 2) {
      page_p[s] = m_pBlankBuf;
      continue;
    }
    if (page == 0) {
      std::memcpy(dst, image, m_PageBufSize);
      ComposePcb(dst, special == 2 ? m_pLockPCHDBuf[s] : m_pULockPCHBuf[s]);
      if (special == 1) {
        // UPCB#2 names UPCB#1.
        const u32 b = m_first_UPCB_blk[s];
        const bool x = ExchangeApplies();
        for (u32 k = 0; k < 2; ++k) {
          dst[512 * k + 10] = x ? (u8)(b >> 8) : (u8)b;
          dst[512 * k + 11] = x ? (u8)b : (u8)(b >> 8);
        }
      }
    } else {
      ComposeMap(dst, special == 2 ? m_pLockedMapBuf[s] : m_pUnlockedMapBuf[s]);
    }
    page_p[s] = dst;
  }
}
