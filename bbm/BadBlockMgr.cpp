// Base behaviour shared by every bad-block scheme.
#include "BadBlockMgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "BBListJudge.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define BBM_FILE "BadBlockMgr"

const char* BadBlockMgr::m_spec_func_RBA_start = "RBA area: Start block";
const char* BadBlockMgr::m_spec_func_RBA_size = "RBA area: Number of blocks";
const char* BadBlockMgr::m_spec_func_UBA_start = "UBA area: Start block";
const char* BadBlockMgr::m_spec_func_BB_type = "Bad block handling type";
const char* BadBlockMgr::m_spec_func_spare_area_type = "Spare area";
const char* BadBlockMgr::m_spec_func_needed_good_blk_start = "Required good block area: Start block";
const char* BadBlockMgr::m_spec_func_needed_good_blk_size = "Required good block area: Number of blocks";

namespace {
const u32 kLogLineMax = 85;

// Appends formatted text at the end of a buffer, never past its size.
void AppendF(char* buf, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendF(char* buf, size_t size, const char* format, ...) {
  size_t len = std::strlen(buf);
  if (len + 1 >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf + len, size - len, format, args);
  va_end(args);
}
}  // namespace

BadBlockMgr::BadBlockMgr(BB_SCHEME_CTOR_ARGS)
    : m_dev_blocks(dev_blocks),
      m_img_blocks(img_blocks),
      m_die_avail_start(die_avail_start),
      m_die_data_start(die_data_start),
      m_dev_avail_bytes(dev_avail_bytes),
      m_die_avail_end(die_avail_end),
      m_die_data_end(die_data_end),
      m_pages_per_block(pages_per_block),
      m_page_size(page_main_words),
      m_mainarea_sz_words(page_main_words),
      m_spare_sz_words(page_spare_words),
      m_page_sz_words(page_main_words + page_spare_words),
      m_mainarea_sz_bytes(page_main_words * bus_width / 8),
      m_spare_sz_bytes(page_spare_words * bus_width / 8),
      m_page_bytes((bus_width / 8) * (page_main_words + page_spare_words)),
      m_page_sz_bytes((bus_width / 8) * (page_main_words + page_spare_words)),
      m_dev_word_size(bus_width / 8),
      m_bus_width(bus_width),
      m_prog_spare(0),
      m_blk_bad_max(max_bad_blocks),
      m_req_good_start(0),
      m_req_good_blocks(0),
      m_init_done(0),
      m_api_p(api_p),
      m_bb_list(),
      m_bb_table(nullptr),
      m_bb_listed(),
      m_bb_found(),
      m_bb_mark_offset(bb_mark_offset),
      m_post_count(0),
      m_image_spans(),
      m_image_span_count(0) {}

void BadBlockMgr::ImageSpanDeclare(u64 first, u64 bytes, bool placed) {
  for (u32 i = 0; i < m_image_span_count; ++i) {
    const ImageSpan& sp = m_image_spans[i];
    if (sp.first == first && sp.bytes == bytes && sp.placed == placed) return;
  }
  if (m_image_span_count >= kImageSpans) {
    Raise(EXC_ASSERT, __LINE__, BBM_FILE, "assert failed: m_image_span_count < kImageSpans");
    return;
  }
  m_image_spans[m_image_span_count++] = ImageSpan{first, bytes, placed};
}

int BadBlockMgr::ImageSpanAt(u64 at) const {
  for (u32 i = m_image_span_count; i-- > 0;) {
    const ImageSpan& sp = m_image_spans[i];
    if (at >= sp.first && at - sp.first < sp.bytes) return sp.placed ? 1 : 0;
  }
  return -1;
}

BadBlockMgr::~BadBlockMgr() {
  dbgprintf("BadBlockMgr: dtor\n");
  FreeLists();
  if (LM_Phapi::m_BBMgr_p == this) LM_Phapi::m_BBMgr_p = nullptr;  // no dangling current scheme
}

void BadBlockMgr::FreeLists() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_bb_list[s];
    m_bb_list[s] = nullptr;
  }
  delete[] m_bb_table;
  m_bb_table = nullptr;
}

void BadBlockMgr::Raise(u32 code, u32 line, const char* file, const char* message) const {
  if (m_api_p) m_api_p->ExceptionThrow(code, line, file, message);
  ExcErrorMsg(code, (unsigned short)line, file, message);
}

void BadBlockMgr::PostLine(const char* text) const {
  if (m_api_p) m_api_p->Post2EvtLog(text);
}

// ---- Pool placement -------------------------------------------------------

void* BadBlockMgr::operator new(size_t size, ALIGNED_BUF_E) {
  void* p = LM_Phapi::AlignedBufGet((unsigned int)size);
  if (!p) throw std::bad_alloc();  // only without a host, whose raise would not return
  return p;
}

void BadBlockMgr::operator delete(void* p, ALIGNED_BUF_E) {
  if (p) LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::operator delete(void* p) {
  if (p) LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::DeleteObj() {
  this->~BadBlockMgr();
  LM_Phapi::AlignedBufFree(this);
}

// ---- Initialize and the lists ---------------------------------------------

void BadBlockMgr::Initialize() {
  u32 value = 0;
  m_image_span_count = 0;
  m_req_good_start = 0;
  m_req_good_blocks = 0;
  if (m_api_p && m_api_p->SFValueGet(m_spec_func_needed_good_blk_start, &value)) m_req_good_start = value;
  value = 0;
  if (m_api_p && m_api_p->SFValueGet(m_spec_func_needed_good_blk_size, &value)) m_req_good_blocks = value;
  if ((u64)m_req_good_start + m_req_good_blocks > m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, BBM_FILE, "NeededGoodBlock area exceeds device size.");
    return;
  }
  m_prog_spare = 1;

  value = 0;
  if (m_api_p && m_api_p->SFValueGet(m_spec_func_spare_area_type, &value)) {
    static const char* const kSpareWords[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31"};
    char line[64];
    std::snprintf(line, sizeof line, "Spare Area settings = %s", value < 6 ? kSpareWords[value] : "unkonw option");
    PostLine(line);
    dbgprintf("Please note spare area will normally programmed even set as DISABLED unless BBM has other handling\n");
  }
  dbgprintf("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");

  // One set of lists: a repeated Initialize replaces the earlier set.
  FreeLists();
  m_init_done = 0;
  const u32 entries = m_blk_bad_max + 1;
  bool ok = entries != 0;
  for (int s = 0; s < MAX_SOCKET_NUM && ok; ++s) {
    m_bb_list[s] = new (std::nothrow) BadBlkTable[entries];
    ok = m_bb_list[s] != nullptr;
  }
  if (ok) {
    m_bb_table = new (std::nothrow) u32[entries];
    ok = m_bb_table != nullptr;
  }
  if (!ok) {
    FreeLists();
    Raise(EXC_CONFIG, __LINE__, BBM_FILE, "No enough memory for bad block lists");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_bb_list[s], 0, entries * sizeof(BadBlkTable));
    m_bb_listed[s] = 0;
    m_bb_found[s] = 0;
  }
  std::memset(m_bb_table, 0, entries * sizeof(u32));

  m_post_count = 0;
  m_init_done = 1;
  LM_PhapiEnsureInit();
  LM_Phapi::RegisterAPI(this);
}

void BadBlockMgr::NewDevicesNotify() {
  if (!m_init_done) {
    Raise(EXC_ASSERT, __LINE__, BBM_FILE, "not intialized");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_bb_list[s], 0, (m_blk_bad_max + 1) * sizeof(BadBlkTable));
    m_bb_listed[s] = 0;
    m_bb_found[s] = 0;
  }
}

int BadBlockMgr::ReportBadBlock(u16 socket_mask, u32 block) {
  if (!m_init_done) {
    Raise(EXC_ASSERT, __LINE__, BBM_FILE, "not intialized");
    return 0;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(socket_mask & (1u << s))) continue;
    if (m_bb_listed[s] <= m_blk_bad_max) {
      m_bb_list[s][m_bb_listed[s]].dwBlock = block;
      ++m_bb_listed[s];
    }
    ++m_bb_found[s];
  }
  return 0;
}

u32 BadBlockMgr::GetBadBlockTable(u32 nDUT, u32** pBBTable) {
  if (pBBTable == nullptr) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, BBM_FILE, "assert failed: pBBTable != NULL");
    return 0;
  }
  if (nDUT >= MAX_SOCKET_NUM) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, BBM_FILE, "assert failed: nDUT < MAX_SOCKET_NUM");
    return 0;
  }
  if (!m_bb_table) {
    *pBBTable = nullptr;
    return 0;
  }
  std::memset(m_bb_table, 0, (m_blk_bad_max + 1) * sizeof(u32));
  for (u32 i = 0; i < m_bb_listed[nDUT]; ++i) m_bb_table[i] = m_bb_list[nDUT][i].dwBlock;
  *pBBTable = m_bb_table;
  return m_bb_listed[nDUT];
}

int BadBlockMgr::BadBlocksReadNotify() { return bblist::JudgeLists(*this, true); }

void BadBlockMgr::PostBadBlockInfo() {
  ++m_post_count;
  u32 longest = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_bb_listed[s] > longest) longest = m_bb_listed[s];
  const u32 buf_len = longest * 8 + 60;
  std::vector<char> text(buf_len);
  char* msg = text.data();
  const u16 active = ActiveDUTMaskGet();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(msg, 0, buf_len);
    std::snprintf(msg, buf_len, "Skt%d bad blocks= ", SocketNumChange(s + 1));
    if (!(active & (1u << s))) {
      AppendF(msg, buf_len, "<disabled> ");
    } else {
      AppendF(msg, buf_len, "<%2d>", (int)m_bb_found[s]);
      if (m_bb_found[s] > m_bb_listed[s]) AppendF(msg, buf_len, " found(only %2d listed)", (int)m_bb_listed[s]);
    }
    for (u32 i = 0; i < m_bb_listed[s]; ++i) {
      if (!(std::strlen(msg) + 6 < buf_len)) {
        ExcErrorMsg(EXC_ASSERT, __LINE__, BBM_FILE, "assert failed: strlen(msg)+6 < buf_len");
        return;
      }
      AppendF(msg, buf_len, " %d,", (int)m_bb_list[s][i].dwBlock);
    }
    if (buf_len <= kLogLineMax)
      PostLine(msg);
    else
      MgrLogMsg(msg, (int)buf_len);
  }
}

void BadBlockMgr::MgrLogMsg(const char* text, int length) {
  if (!text) return;
  u32 n = 0;
  if (length > 0)
    while (n < (u32)length && text[n] != '\0') ++n;
  char piece[kLogLineMax + 1];
  if (length <= 0 || n == 0) {
    PostLine(text);
    return;
  }
  if (n <= kLogLineMax) {
    std::memcpy(piece, text, n);
    piece[n] = '\0';
    PostLine(piece);
    return;
  }
  u32 p = 0;
  while (p < n) {
    u32 len;
    if (n - p <= kLogLineMax) {
      len = n - p;
    } else {
      len = 1;
      for (u32 i = p + kLogLineMax - 1; i >= p + 1; --i) {
        if (text[i] == ',') {
          len = i - p + 1;
          break;
        }
      }
    }
    std::memcpy(piece, text + p, len);
    piece[len] = '\0';
    PostLine(piece);
    p += len;
  }
}

// ---- Sizes, page data and translation ---------------------------------------

u32 BadBlockMgr::UserDataSizeCheck(u32 max_bytes) {
  // Decimal text; saturates so an image beyond 32 bits never looks small.
  u64 size64 = 0;
  const char* text = m_api_p ? m_api_p->ParamTextGet(18) : nullptr;
  if (text) {
    while (*text == ' ') ++text;
    for (; *text >= '0' && *text <= '9'; ++text) {
      size64 = size64 * 10 + (u64)(*text - '0');
      if (size64 > 0xFFFFFFFFull) size64 = 0x100000000ull;
    }
  }
  const u32 image = size64 > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)size64;

  const char* what = nullptr;
  u32 provided = 0, limit = 0;
  if (m_dev_avail_bytes == 0) {
    if (image > max_bytes) what = "User data image size exceeds maximum available size", provided = image, limit = max_bytes;
  } else if (image > m_dev_avail_bytes) {
    what = "Whole user data image size exceeds whole maximum available size on the devic";
    provided = image, limit = m_dev_avail_bytes;
  } else {
    const u32 d = m_die_data_end - m_die_data_start;
    const u32 a = m_die_avail_end - m_die_avail_start;
    if (d > a)
      what = "User data image size for the Die exceeds maximum available size on the Die", provided = d, limit = a;
    else if (a > max_bytes)
      what = "User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme",
      provided = a, limit = max_bytes;
  }
  if (what) {
    char msg[192];
    std::snprintf(msg, sizeof msg, "%s (%d bytes provided, %d bytes max)", what, (int)provided, (int)limit);
    Raise(EXC_DATA_SIZE, __LINE__, BBM_FILE, msg);
  }
  return image;
}

u32 BadBlockMgr::NumWordsProgPerPageGet(u32, u32) {
  return m_prog_spare ? m_page_size + m_spare_sz_words : m_page_size;
}

u32 BadBlockMgr::NumWordsReadPerPageGet(u32 block, u32 page) { return NumWordsProgPerPageGet(block, page); }

void BadBlockMgr::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                              ImagePageInfo& req) {
  mode = DATA_MODE_SINGLE;
  const u64 page_bytes = m_page_sz_bytes;
  const u64 offset = ((u64)block_num * m_pages_per_block + page) * page_bytes;
  const u64 image_bytes = (u64)m_img_blocks * m_pages_per_block * page_bytes;
  if (offset >= image_bytes || (block_num >= NumBlocksProgGet() && block_num >= NumBlocksReadGet()) ||
      page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, BBM_FILE, nullptr);
    return;
  }
  // The page must lie wholly inside the window, on both sides.
  const u64 window = req.WindowOffset();
  if (offset < window || !req.beg_data_p || !req.end_data_p || req.end_data_p < req.beg_data_p ||
      offset - window + page_bytes - 1 > (u64)(req.end_data_p - req.beg_data_p)) {
    Raise(EXC_BLOCK_RANGE, __LINE__, BBM_FILE, nullptr);
    return;
  }
  u8* p = req.beg_data_p + (size_t)(offset - window);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = p;
}

void BadBlockMgr::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  DATA_MODE_E mode;
  u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
  BadBlockMgr::PageDataGet(block_num, page, mode, pages, req);
  page_p = pages[0];
}

void BadBlockMgr::BlockNumTranslate_Skip(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  u16 active = 0;
  bool active_read = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 lower = first_block;
    u32 candidate = block_num;
    u32 count;
    do {
      count = 0;
      for (u32 i = 0; i < m_bb_listed[s]; ++i) {
        const u32 b = m_bb_list[s][i].dwBlock;
        if (lower <= b && b <= candidate) ++count;
      }
      lower = candidate + 1;
      candidate += count;
    } while (count != 0);
    translated_block_nums[s] = candidate;
    if (candidate >= m_dev_blocks) {
      if (!active_read) {
        active = ActiveDUTMaskGet();
        active_read = true;
      }
      if (active & (1u << s)) {
        Raise(EXC_BLOCK_RANGE, __LINE__, BBM_FILE, nullptr);
        return;
      }
    }
  }
}

// ---- Buffer helpers -----------------------------------------------------------

void BadBlockMgr::BBMgr_SwapEndian(u8* src, u32 bytes, u8* dst, u8 unit_bits) {
  if (!dst) dst = src;
  if (!src) {
    Raise(EXC_CONFIG, __LINE__, BBM_FILE, "wrong parameters 1\n");
    return;
  }
  if (unit_bits == 0) unit_bits = (u8)(m_dev_word_size * 8);
  if (bytes == 0) bytes = m_page_sz_bytes;
  switch (unit_bits) {
    case 8:
      if (dst != src) std::memmove(dst, src, bytes);
      return;
    case 16:
      if (bytes % 2) {
        Raise(EXC_CONFIG, __LINE__, BBM_FILE, "wrong parameters A\n");
        return;
      }
      for (u32 i = 0; i < bytes; i += 2) {
        const u8 a = src[i], b = src[i + 1];
        dst[i] = b;
        dst[i + 1] = a;
      }
      return;
    case 32:
      if (bytes % 4) {
        Raise(EXC_CONFIG, __LINE__, BBM_FILE, "wrong parameters A\n");
        return;
      }
      for (u32 i = 0; i < bytes; i += 4) {
        const u8 a = src[i], b = src[i + 1], c = src[i + 2], d = src[i + 3];
        dst[i] = d;
        dst[i + 1] = c;
        dst[i + 2] = b;
        dst[i + 3] = a;
      }
      return;
    default:
      Raise(EXC_CONFIG, __LINE__, BBM_FILE, "wrong parameters 2\n");
      return;
  }
}

void BadBlockMgr::BBTable_Flexmemcpy(u8* dst, u8* src, u32 words, u8 unit_bits) {
  if (unit_bits == 0) unit_bits = (u8)(m_dev_word_size * 8);
  if (words == 0) words = m_page_size + m_spare_sz_words;
  // The source holds 16-bit words as the engine stored them; the destination gets
  // the bytes as the target's memory holds them (high byte first), on any host.
  if (unit_bits == 16 || unit_bits == 8) {
    std::vector<u8> copy(src, src + (size_t)words * 2);  // source and destination may overlap
    for (u32 i = 0; i < words; ++i) {
      u16 w;
      std::memcpy(&w, copy.data() + 2 * (size_t)i, 2);
      if (unit_bits == 16)
        be16_put(dst + 2 * (size_t)i, w);
      else
        dst[i] = (u8)w;
    }
  } else {
    Raise(EXC_CONFIG, __LINE__, BBM_FILE, "BBTable_Flexmemcpy Error\n");
  }
}

bool BadBlockMgr::SFValueGetPrivate(const char* name, u32* value, u32 line, const char* file) {
  if (m_api_p && m_api_p->SFValueGet(name, value)) return true;
  char msg[160];
  std::snprintf(msg, sizeof msg, "Missing parameter: %s", name ? name : "");
  Raise(EXC_CONFIG, line, file, msg);
  return false;
}
