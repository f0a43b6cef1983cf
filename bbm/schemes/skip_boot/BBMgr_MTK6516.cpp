#include "BBMgr_MTK6516.h"

#include <cstring>

#include "BBSchemeCommon.h"
#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define FILE_NAME "BBMgr_MTK_Android_NAND_6516"

BB_SCHEME_UNIT(BBMgr_MTK6516, "MTK Android Nand Writer 6516", 0xee, "..\\BBMgr_MTK_Android_NAND_6516");

const u8 BBMgr_MTK6516::MARK[41] = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";

namespace {
const u32 kMarkPosDefault = 24;
const u32 kMarkPosSetting = 0x0FFFFFFF;
const u32 kTranslateLine = 365;
}  // namespace

BBMgr_MTK6516::BBMgr_MTK6516(BB_SCHEME_CTOR_ARGS)
    : BBMgr_Skip(BB_SCHEME_CTOR_PASS),
      m_wExtraBlock(0),
      m_bSetBBTable(false),
      m_dwMarkPos(kMarkPosDefault),
      m_pListPage(),
      m_pMarkPage(nullptr),
      m_pBlankPage(nullptr) {}

BBMgr_MTK6516::~BBMgr_MTK6516() {
  if (m_api_p) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (m_pListPage[s]) m_api_p->MemFree(m_pListPage[s]);
    if (m_pMarkPage) m_api_p->MemFree(m_pMarkPage);
    if (m_pBlankPage) m_api_p->MemFree(m_pBlankPage);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_pListPage[s] = nullptr;
  m_pMarkPage = m_pBlankPage = nullptr;
  dbgprintf("BBMgr_MTK6516: dtor\n");
}

void BBMgr_MTK6516::Initialize() {
  BadBlockMgr::Initialize();
  u32 v;
  if (m_api_p->SFValueGet("BB: mark position", &v)) m_dwMarkPos = v == kMarkPosSetting ? kMarkPosDefault : v;
  if ((u64)2 * (m_mainarea_sz_bytes / 2 + (u64)m_dwMarkPos) >= m_page_sz_bytes || m_page_sz_bytes < sizeof MARK) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "BB: mark position out of range.");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pListPage[s]) m_pListPage[s] = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
    if (!m_pListPage[s]) {
      Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
      return;
    }
    std::memset(m_pListPage[s], 0, m_page_sz_bytes);
  }
  if (!m_pMarkPage) m_pMarkPage = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
  if (!m_pBlankPage) m_pBlankPage = static_cast<u8*>(m_api_p->MemAlloc(m_page_sz_bytes));
  if (!m_pMarkPage || !m_pBlankPage) {
    Raise(EXC_CONFIG, __LINE__, FILE_NAME, "Not Enough Available Memory.");
    return;
  }
  std::memset(m_pBlankPage, 0xFF, m_page_sz_bytes);
  std::memset(m_pMarkPage, 0xFF, m_page_sz_bytes);
  std::memcpy(m_pMarkPage, MARK, sizeof MARK);
  m_pMarkPage[MarkByteOffset()] = 0x00;

  const u32 count = NumBlocksProgGet();
  m_wExtraBlock = (u16)(count - 1);
  // An image reaching the extra block must leave it erased: its data would never be written.
  bbcommon::RefuseImageDataIn(*this, m_wExtraBlock, __LINE__, FILE_NAME);
  m_api_p->BlockEnableSet(1, count - 1, true);
  m_api_p->BlockEnableUpdate();
  dbgprintf("BBMgr_MTK6516::Initialize\n");
}

u32 BBMgr_MTK6516::GetPreProgBlock(u32, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(m_wExtraBlock, translated_block_nums);
  return m_wExtraBlock;
}

u32 BBMgr_MTK6516::NumBlocksProgGet() { return bbcommon::SkipBlockCount(*this) + 1; }

void BBMgr_MTK6516::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  BlockNumTranslate(block_num, translated_block_nums, 0);
}

void BBMgr_MTK6516::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 first_block) {
  if (block_num == m_wExtraBlock) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = m_dev_blocks - 1;
    return;
  }
  bbcommon::SkipTranslate(*this, block_num, translated_block_nums, first_block, bbcommon::CHECK_ALL_SOCKETS,
                          kTranslateLine, FILE_NAME);
}

void BBMgr_MTK6516::SwapBuff(u8* buffer, u32 count) {
  for (u32 i = 0; i + 1 < count; i += 2) {
    const u8 t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}

void BBMgr_MTK6516::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                ImagePageInfo& req) {
  const u32 ppb = m_pages_per_block;
  const bool list_page = page + 1 == ppb && m_bSetBBTable;
  // The extra block's own pages do not depend on the image, which may end before it.
  if (block_num != m_wExtraBlock || (page + 1 == ppb && !m_bSetBBTable) || !m_pMarkPage) {
    BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
    mode = DATA_MODE_SINGLE;
    return;
  }
  if (page >= ppb) {
    Raise(EXC_BLOCK_RANGE, __LINE__, FILE_NAME, nullptr);
    return;
  }
  if (list_page) {
    mode = DATA_MODE_PER_SOCKET;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      u8* p = m_pListPage[s];
      std::memset(p, 0, m_page_sz_bytes);
      for (u32 i = 0; i < m_bb_listed[s] && 4 * i + 4 <= m_page_sz_bytes; ++i) be32_put(p + 4 * i, m_bb_list[s][i].dwBlock);
      page_p[s] = p;
    }
    return;
  }
  mode = DATA_MODE_SINGLE;
  const bool mark = page == 0 || page == 1 || page + 4 == ppb || page + 2 == ppb;
  u8* p = mark ? m_pMarkPage : m_pBlankPage;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) page_p[s] = p;
}

int BBMgr_MTK6516::BadBlocksReadNotify() {
  m_bSetBBTable = false;
  const int r = BadBlockMgr::BadBlocksReadNotify();
  dbgprintf("MARK = %s\n", reinterpret_cast<const char*>(MARK));
  // The extra block's place must be good, the last image block must not land on
  // it, and the list page must hold the whole list.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (bbcommon::IsListed(*this, s, m_dev_blocks - 1) ||
        (m_wExtraBlock > 0 && bbcommon::SkipWalk(*this, s, m_wExtraBlock - 1u, 0) >= m_dev_blocks - 1) ||
        m_bb_listed[s] > m_page_sz_bytes / 4)
      bbcommon::FailSocket(*this, nullptr, s, m_bb_listed[s], 0x4444);
  m_bSetBBTable = true;
  dbgprintf("m_bSetBBTable = %d\n", 1);
  return r;
}
