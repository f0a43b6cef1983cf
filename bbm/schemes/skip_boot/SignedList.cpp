#include "SignedList.h"

#include <cstring>
#include <new>

#include "BBSchemeCommon.h"

namespace signedlist {

namespace {
const u32 kHeadBytes = 20;
}

void Allocate(const BadBlockMgr& m, u8* pages[MAX_SOCKET_NUM], u32 bytes, const char* file) {
  if (bytes < kHeadBytes) {
    bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Page too small for the bad block list.");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (pages[s]) continue;
    pages[s] = new (std::nothrow) u8[bytes];
    if (!pages[s]) {
      bbcommon::Raise(m, EXC_CONFIG, __LINE__, file, "Not Enough Available Memory.");
      return;
    }
    std::memset(pages[s], 0xFF, bytes);
  }
}

u32 ImageBlocks(const BadBlockMgr& m, u32 offset) {
  const u64 used = (u64)offset + m.m_blk_bad_max;
  const u32 c = used < m.m_dev_blocks ? (u32)(m.m_dev_blocks - used) : 0;
  return m.m_img_blocks < c ? m.m_img_blocks : c;
}

void Head(u8* page, u32 bytes, const u8 signature[13]) {
  std::memset(page, 0xFF, bytes);
  std::memcpy(page, signature, 13);
  page[13] = 0;
}

void List(const BadBlockMgr& m, int s, u8* page, u32 bytes, u32 at) {
  for (u32 i = 0; i < m.m_bb_listed[s] && at + 2 <= bytes; ++i, at += 2) {
    const u32 b = m.m_bb_list[s][i].dwBlock;
    page[at] = (u8)b;
    page[at + 1] = (u8)(b >> 8);
  }
}

}  // namespace signedlist

const char* SignedListMgr::m_spec_func_offset = "device blocks offset";

SignedListMgr::SignedListMgr(BB_SCHEME_CTOR_ARGS, const char* file)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS), m_pListPage(), m_dwDevBlocksOffset(0), m_file(file), m_dwShortMask(0) {}

SignedListMgr::~SignedListMgr() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    delete[] m_pListPage[s];
    m_pListPage[s] = nullptr;
  }
}

void SignedListMgr::Initialize() {
  BadBlockMgr::Initialize();
  signedlist::Allocate(*this, m_pListPage, ListPageBytes(), m_file);
  m_dwDevBlocksOffset = 0;
  m_api_p->SFValueGet(m_spec_func_offset, &m_dwDevBlocksOffset);
  if ((u64)m_dwDevBlocksOffset + m_blk_bad_max >= m_dev_blocks)
    Raise(EXC_CONFIG, __LINE__, m_file, "device blocks offset leaves no block for the image.");
  // An image reaching the list block must leave it erased: its data would never be written.
  if (m_dwDevBlocksOffset == 0) bbcommon::RefuseImageDataIn(*this, NumBlocksProgGet() - 1, __LINE__, m_file);
}

int SignedListMgr::JudgeSockets(u32 max_listed) {
  m_dwShortMask = 0;
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  const u32 blocks = NumBlocksReadGet();
  if (blocks > 0) m_dwShortMask = bbcommon::FailShortSockets(*this, blocks + m_dwDevBlocksOffset, m_dev_blocks);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!(m_dwShortMask & (1u << s)) && m_bb_listed[s] > max_listed) {
      bbcommon::FailSocket(*this, nullptr, s, m_bb_listed[s], 0x4444);
      m_dwShortMask |= 1u << s;
    }
  return 0;
}

u32 SignedListMgr::GetPreProgBlock(u32, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  const u32 list = NumBlocksProgGet() - 1;
  BlockNumTranslate(list, translated_block_nums);
  return list;
}

u32 SignedListMgr::NumBlocksReadGet() { return signedlist::ImageBlocks(*this, m_dwDevBlocksOffset); }

u32 SignedListMgr::NumBlocksProgGet() { return NumBlocksReadGet() + (m_dwDevBlocksOffset == 0 ? 1 : 0); }

void SignedListMgr::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  // A socket failed for its last block keeps its result without a raise.
  const u32 b = m_dwDevBlocksOffset == 0 && block_num + 1 == NumBlocksProgGet() ? 0 : block_num + m_dwDevBlocksOffset + 1;
  bbcommon::SkipTranslate(*this, b, translated_block_nums, 0, bbcommon::CHECK_ALL_SOCKETS, __LINE__, m_file,
                          m_dwShortMask);
}

void SignedListMgr::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req) {
  const u32 count = NumBlocksProgGet();
  if (count < block_num || m_pages_per_block < page) {
    Raise(EXC_BLOCK_RANGE, __LINE__, m_file, nullptr);
    return;
  }
  if (m_dwDevBlocksOffset == 0 && block_num + 1 == count && page < m_pages_per_block) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = m_pListPage[s];
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
}
