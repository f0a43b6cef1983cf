/*
 * Wires a simulated register file and host into the static state of LM_Phapi, then puts one scheme
 * at a time through construction, power-up and layout walks. Building or adopting sets `scheme`,
 * which PowerUp, Translate and Walk need, so one of those steps comes first. PowerUp leaves its
 * tables and lists in members, and PowerDown hands the same lists back to the scheme. Walk turns
 * the scheme's page pointers into KitPage records through Capture, and Bytes turns such a record
 * back into data.
 */
#include "SchemeKit.h"

#include <gtest/gtest.h>

#include <cstring>

#include "LM_Phapi.h"
#include "fpga/SimAddressMap.h"

namespace {
const u32 kDutCtrlReg = 6;  // FPGA register whose bits 12..15 hold the active DUTs
}

BadBlockMgr::BB_SCHEME_PARAMS SchemeKit::DeviceGeometry() {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = 1024;
  p.img_blocks = 1024;
  p.pages_per_block = 64;
  p.max_bad_blocks = 20;
  p.page_main_words = 1024;
  p.page_spare_words = 32;
  p.bus_width = 16;
  return p;
}

BadBlockMgr::BB_SCHEME_PARAMS SchemeKit::SmallGeometry() {
  BadBlockMgr::BB_SCHEME_PARAMS p = {};
  p.dev_blocks = 64;
  p.img_blocks = 64;
  p.pages_per_block = 4;
  p.max_bad_blocks = 6;
  p.page_main_words = 16;
  p.page_spare_words = 4;
  p.bus_width = 16;
  return p;
}

SchemeKit::SchemeKit(const BadBlockMgr::BB_SCHEME_PARAMS& geometry) : params(geometry) {
  regs.Bind();
  SetActiveDuts(0xF);
  m_pool_before = LM_Phapi::AlignedBufCount();
  // State 1 puts the socket's bit back and any other state removes it: with mask 0xF, disabling
  // the socket whose bit is 4 leaves 0xB.
  host.on_socket_state = [this](u32 socket, u32 state) {
    if (!fail_disables_socket) return;
    const u16 bit = SimHost::DutBitOfSocket(socket);
    SetActiveDuts(state == 1 ? (u16)(m_duts | bit) : (u16)(m_duts & ~bit));
  };
  // A fresh binding for this host.
  LM_Phapi::m_initialized = false;
  // These statics outlive a kit, so both are reset before registering; otherwise state from an
  // earlier host could carry over.
  LM_Phapi::m_BBMgr_p = nullptr;
  LM_Phapi::LMRegisterAPI(&host);
  params.api_p = &host;
}

SchemeKit::~SchemeKit() {
  // An exception leaving a destructor ends the process, so it is swallowed here and the statics
  // below are still reset.
  try {
    Destroy();
  } catch (...) {
  }
  LM_Phapi::m_BBMgr_p = nullptr;
  LM_Phapi::m_flashapi_p = nullptr;
  LM_Phapi::m_initialized = false;
  regs.Unbind();
}

void SchemeKit::SetActiveDuts(u16 mask) {
  m_duts = (u16)(mask & 0xF);
  const u32 addr = simmap::Reg(kDutCtrlReg);
  const u32 v = regs.Peek(addr, 2);
  // Only bits 12..15 change: a register of 0x0123 with mask 0x5 becomes 0x5123.
  regs.Poke(addr, (v & 0x0FFFu) | ((u32)m_duts << 12), 2);
}

u16 SchemeKit::ActiveDuts() const { return m_duts; }

BadBlockMgr::BB_SCHEME_PARAMS* SchemeKit::Params() {
  params.api_p = &host;
  return &params;
}

BadBlockMgr* SchemeKit::Construct(u32 id) {
  // The old scheme goes first, so the pool count taken below is a baseline without its buffers.
  Destroy();
  Set("Bad block handling type", id);
  m_pool_before = LM_Phapi::AlignedBufCount();
  scheme = BadBlockMgr::Construct(Params(), nullptr);
  return scheme;
}

void SchemeKit::RunSetUp() {
  mark_offset = scheme->GetBadBlockMarkOffset();
  scheme->Initialize();
  scheme->NewImageDataNotify();
}

BadBlockMgr* SchemeKit::Build(u32 id) {
  if (Construct(id)) RunSetUp();
  return scheme;
}

BadBlockMgr* SchemeKit::Adopt(BadBlockMgr* s, bool initialize) {
  if (scheme && scheme != s) Destroy();
  scheme = s;
  // An adopted scheme already exists, so the baseline is worked out backwards: the current count
  // less the one pool block a scheme is expected to hold.
  if (scheme) m_pool_before = LM_Phapi::AlignedBufCount() - 1;
  if (scheme && initialize) RunSetUp();
  return scheme;
}

void SchemeKit::Destroy() {
  if (!scheme) return;
  BadBlockMgr* s = scheme;
  // Cleared before DeleteObj, so if that call throws, a second Destroy (from the destructor, say)
  // does not delete the object again.
  scheme = nullptr;
  s->DeleteObj();
  if (LM_Phapi::AlignedBufCount() != m_pool_before)
    ADD_FAILURE() << "pool holds " << LM_Phapi::AlignedBufCount() << " blocks after the scheme, "
                  << m_pool_before << " before it";
}

// ---- Power-up --------------------------------------------------------------

int SchemeKit::PowerUp(const SocketBlocks& bad) {
  BadBlockMgr* s = scheme;
  const u16 active = ActiveDuts();
  // Each byte is a socket mask for one block: {{3, 4}, {}, {0}, {}} gives 0x01 at blocks 3 and 4
  // and 0x04 at block 0. Blocks outside the device and inactive sockets are dropped.
  scan_table.assign(params.dev_blocks, 0);
  for (int k = 0; k < MAX_SOCKET_NUM; ++k) {
    if (!(active & (1u << k))) continue;
    for (u32 b : bad[k])
      if (b < params.dev_blocks) scan_table[b] |= (u8)(1u << k);
  }

  for (int k = 0; k < MAX_SOCKET_NUM; ++k) {
    new_counts[k] = 0;
    new_lists[k] = nullptr;
  }
  mark_page.assign(PageBytes(), 0xFF);
  mark_pages = 0;
  initial_table.clear();
  mark_result = s->GetBlocksToMarkBad(new_counts, new_lists, mark_page.data(), &mark_pages);
  // Answer 2 adds no blocks and leaves initial_table empty. Otherwise the scan is saved before the
  // scheme's own blocks are merged into it.
  if (mark_result != 2) {
    initial_table = scan_table;
    for (int k = 0; k < MAX_SOCKET_NUM; ++k) {
      if (!(active & (1u << k)) || !new_lists[k]) continue;
      for (int i = 0; i < new_counts[k]; ++i)
        if (new_lists[k][i] < params.dev_blocks) scan_table[new_lists[k][i]] |= (u8)(1u << k);
    }
  }

  s->NewDevicesNotify();
  for (u32 b = 0; b < params.dev_blocks; ++b) {
    if (scan_table[b] && s->ReportBadBlock(scan_table[b], b) != 0)
      host.ExceptionThrow(EXC_CONFIG, __LINE__, "stdnand", "Unknown error calling ReportBadBlock");
  }
  s->ReportBackBadBlock(scan_table.data());
  s->PostBadBlockInfo();
  return s->BadBlocksReadNotify();
}

void SchemeKit::PowerDown() {
  std::fill(mark_page.begin(), mark_page.end(), (u8)0xFF);
  if (scheme) scheme->CleanUpGetBlocksToMarkBad(new_counts, new_lists);
}

// ---- Image and walks ---------------------------------------------------------

u32 SchemeKit::PageBytes() const { return (params.bus_width / 8) * (params.page_main_words + params.page_spare_words); }

u64 SchemeKit::ImageBytes() const { return (u64)params.img_blocks * params.pages_per_block * PageBytes(); }

void SchemeKit::MakeImage(const std::function<u8(u64)>& gen) {
  const u64 n = ImageBytes();
  host.image.assign((size_t)n, 0);
  if (gen) {
    for (u64 i = 0; i < n; ++i) host.image[(size_t)i] = gen(i);
    return;
  }
  // With 40-byte pages, page 5 starts 00 00 00 05 and its byte 4 is 4*7 + 5*13 + 1 = 94. Later
  // bytes wrap modulo 256.
  const u32 pb = PageBytes();
  for (u64 i = 0; i < n; ++i) {
    const u64 page = i / pb;
    const u32 at = (u32)(i % pb);
    host.image[(size_t)i] = at < 4 ? (u8)(page >> (8 * (3 - at))) : (u8)(at * 7 + page * 13 + 1);
  }
}

ImagePageInfo SchemeKit::Window(u32 first, u32 blocks) {
  // An image that already exists is kept whatever its size, so call MakeImage again after changing
  // the geometry.
  if (host.image.empty()) MakeImage();
  ImagePageInfo r;
  std::memset(&r, 0, sizeof r);
  const u64 block_bytes = (u64)params.pages_per_block * PageBytes();
  const u64 begin = first * block_bytes;
  u64 end = (u64)(first + blocks) * block_bytes;
  // Only the data end is clipped; num_sectors keeps the requested count. In the small geometry
  // Window(62, 4) starts at 9920 and stops at 10240, and end_data_p addresses the last byte,
  // 10239.
  if (end > host.image.size()) end = host.image.size();
  r.beg_data_p = host.image.data() + begin;
  r.end_data_p = host.image.data() + end - 1;
  r.beg_data_offs = (u32)begin;
  r.beg_data_offs_hi = (u32)(begin >> 32);
  r.beg_sector = first;
  r.num_sectors = blocks;
  r.host_u8b = 1;
  r.host_u16a = 1;
  r.host_u16b = 1;
  r.image_offs64 = ~(u64)0;
  return r;
}

std::array<u32, MAX_SOCKET_NUM> SchemeKit::Translate(u32 block) {
  std::array<u32, MAX_SOCKET_NUM> t = {{KitLayout::kNotWalked, KitLayout::kNotWalked, KitLayout::kNotWalked,
                                        KitLayout::kNotWalked}};
  scheme->BlockNumTranslate(block, t.data());
  return t;
}

KitPage SchemeKit::Capture(const u8* p, u32 words) const {
  KitPage k;
  k.words = words;
  if (!p) return k;
  k.present = true;
  const u32 bytes = words * scheme->m_dev_word_size;
  const u8* img = host.image.data();
  const uptr at = (uptr)p, lo = (uptr)img, hi = lo + host.image.size();
  // A page wholly inside the image is stored as an offset, so layouts from kits with different
  // buffers can compare equal. Anything else is copied, which keeps the bytes if the scheme reuses
  // its buffer.
  if (!host.image.empty() && at >= lo && at + bytes <= hi) {
    k.image_offset = (s64)(p - img);
  } else {
    k.own.assign(p, p + bytes);
  }
  return k;
}

std::vector<u8> SchemeKit::Bytes(const KitPage& page) const {
  if (!page.present) return {};
  if (page.image_offset < 0) return page.own;
  // Image pages are read from the current host.image, and the word size comes from the scheme, so
  // call this before either is replaced.
  const u32 bytes = page.words * scheme->m_dev_word_size;
  const u8* p = host.image.data() + page.image_offset;
  return std::vector<u8>(p, p + bytes);
}

KitLayout SchemeKit::Walk(KitOp op, const ImagePageInfo* request) {
  ImagePageInfo whole;
  if (!request) {
    whole = WholeWindow();
    request = &whole;
  }
  ImagePageInfo req = *request;
  BadBlockMgr* s = scheme;

  KitLayout l;
  l.pages_per_block = params.pages_per_block;
  switch (op) {
    case KitOp::Read:
      l.count = s->NumBlocksReadGet();
      break;
    case KitOp::Verify:
      l.count = host.current_op[0] == 13 ? s->NumBlocksReadGet() : s->NumBlocksProgGet();
      break;
    default:
      l.count = s->NumBlocksProgGet();
      break;
  }
  // The 64-bit sum cannot wrap. A request for blocks 62..65 with a count of 64 ends at 64; if the
  // count is below beg_sector, the loop does not run and `blocks` stays at beg_sector.
  const u64 req_end = (u64)req.beg_sector + req.num_sectors;
  const u32 end = (u32)(req_end < l.count ? req_end : l.count);
  l.blocks = end > req.beg_sector ? end : req.beg_sector;
  const u32 ppb = params.pages_per_block;
  l.mode.assign((size_t)l.blocks * ppb, 0xFF);
  for (auto& sl : l.socket) {
    sl.phys.assign(l.blocks, KitLayout::kNotWalked);
    sl.pages.assign((size_t)l.blocks * ppb, KitPage());
  }

  for (u32 b = req.beg_sector; b < end; ++b) {
    // Skipped blocks keep kNotWalked and mode 0xFF, as do those before beg_sector, so indexes
    // remain logical block numbers.
    if (op != KitOp::Read && !host.BlockSelected(1, b)) continue;
    u32 t[MAX_SOCKET_NUM] = {KitLayout::kNotWalked, KitLayout::kNotWalked, KitLayout::kNotWalked,
                             KitLayout::kNotWalked};
    s->BlockNumTranslate(b, t);
    for (int k = 0; k < MAX_SOCKET_NUM; ++k) l.socket[k].phys[b] = t[k];
    for (u32 p = 0; p < ppb; ++p) {
      const size_t at = (size_t)b * ppb + p;
      if (op == KitOp::Read) {
        const u32 words = s->NumWordsReadPerPageGet(b, p);
        u8* dst = nullptr;
        s->PageDataGetRead(b, p, dst, req);
        l.mode[at] = BadBlockMgr::DATA_MODE_SINGLE;
        // A read yields one pointer, so all four sockets record the same page.
        for (int k = 0; k < MAX_SOCKET_NUM; ++k) l.socket[k].pages[at] = Capture(dst, words);
        continue;
      }
      const u32 words = s->NumWordsProgPerPageGet(b, p);
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_SINGLE;
      u8* pages[MAX_SOCKET_NUM] = {nullptr, nullptr, nullptr, nullptr};
      s->PageDataGet(b, p, mode, pages, req);
      l.mode[at] = (u8)mode;
      // In single mode pages[0] serves all sockets; in other modes each socket has its own
      // pointer, and a null one gives a page that is not present.
      for (int k = 0; k < MAX_SOCKET_NUM; ++k)
        l.socket[k].pages[at] = Capture(mode == BadBlockMgr::DATA_MODE_SINGLE ? pages[0] : pages[k], words);
    }
  }
  return l;
}

// Only HostException is turned into a code; other exceptions pass through to the caller.
u32 SchemeKit::RaiseCode(const std::function<void()>& f, std::string* message) {
  try {
    f();
  } catch (const HostException& e) {
    if (message) *message = e.message;
    return e.code;
  }
  if (message) message->clear();
  return 0;
}
