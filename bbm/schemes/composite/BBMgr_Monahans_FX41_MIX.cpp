#include "BBMgr_Monahans_FX41_MIX.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_FX41_MIX"

BB_SCHEME_UNIT(BBMgr_Monahans_FX41_MIX, "Monahans_FX41_MIX", 0xec, "..\\BBMgr_Monahans_FX41_MIX");

namespace {
const u32 kMonahansId = 0x6c;
}

BBMgr_Monahans_FX41_MIX::BBMgr_Monahans_FX41_MIX(BB_SCHEME_CTOR_ARGS)
    : BBCompositeFX(BB_SCHEME_CTOR_PASS, THIS_FILE, "Monahans not contructed"),
      m_mon_blocks(6),
      m_mon_reserved_blocks(5) {}

BBMgr_Monahans_FX41_MIX::~BBMgr_Monahans_FX41_MIX() {
  dbgprintf("BBMgr_Monahans_FX41_MIX: dtor\n");
}

void BBMgr_Monahans_FX41_MIX::Initialize() {
  dbgprintf("BBMgr_Monahans_FX41_MIX::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != 2048) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Only 2048 page devices supportted by this BBM now");
    return;
  }
  u32 v = 0;
  m_mon_blocks = m_api_p->SFValueGet("MONFX41_MIX: Monahans blocks", &v) ? v : 6;
  m_mon_reserved_blocks = m_api_p->SFValueGet("MON: Number of Reserved blocks", &v) ? v : m_mon_blocks - 1;
  char line[200];
  std::snprintf(line, sizeof line,
                "Monahans Managed Area takes #%d blocks(in the front of the chip) and reserved #%d blocks for "
                "BB(at the end of the chip)\n",
                (int)m_mon_blocks, (int)m_mon_reserved_blocks);
  PostLine(line);
  // The FlashFX area is what the front area and the reserve leave.
  const u64 taken = (u64)m_mon_reserved_blocks + m_mon_blocks;
  if (taken > m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "the value of 'MON: Number of Reserved blocks' is over range!");
    return;
  }

  InitializeInner(kMonahansId, m_dev_blocks - (u32)taken,
                  m_img_blocks > taken ? m_img_blocks - (u32)taken : 0, m_mon_blocks);
}

u32 BBMgr_Monahans_FX41_MIX::NumBlocksProgGet() {
  u32 n = m_fx_bbm_p ? m_fx_bbm_p->NumBlocksProgGet() + m_mon_blocks : m_mon_blocks;
  if (m_dev_blocks < n) n = m_dev_blocks;
  if (m_img_blocks < n) n = m_img_blocks;
  return n;
}

void BBMgr_Monahans_FX41_MIX::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  const u32 front_end = m_mon_blocks;
  if (block_num < front_end) {
    if (BadBlockMgr* front = Front()) front->BlockNumTranslate(block_num, translated_block_nums);
    return;
  }
  if ((u64)block_num + m_mon_reserved_blocks < m_dev_blocks) {
    BadBlockMgr* fx = Fx();
    if (!fx) return;
    fx->BlockNumTranslate(block_num - front_end, translated_block_nums);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] += front_end;
    if (block_num >= FirstMapBlock(m_mon_blocks))
      dbgprintf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", (int)block_num,
                (int)translated_block_nums[0]);
    return;
  }
  Raise(EXC_CONFIG, __LINE__, THIS_FILE, "BlockNumTranslate() blk over range!");
}

void BBMgr_Monahans_FX41_MIX::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                          ImagePageInfo& req) {
  if (block_num >= NumBlocksProgGet() || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  const u32 first_map = FirstMapBlock(m_mon_blocks);
  if (block_num < first_map || page != 0) {
    if (BadBlockMgr* front = Front()) front->PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  if ((u64)block_num + m_mon_reserved_blocks >= m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "PageDataGet() block_num over range!");
    return;
  }
  BadBlockMgr* fx = Fx();
  if (!fx) return;
  fx->PageDataGet(block_num - m_mon_blocks, 0, mode, page_p, req);
  bbcomposite::StampSignature(*this, mode, page_p);
}

int BBMgr_Monahans_FX41_MIX::ReportBadBlock(u16 socket_mask, u32 block) {
  int result = BadBlockMgr::ReportBadBlock(socket_mask, block);
  BadBlockMgr* front = Front();
  if (!front) return result;
  result = front->ReportBadBlock(socket_mask, block);
  if (block >= m_mon_blocks && (u64)block + m_mon_reserved_blocks < m_dev_blocks) {
    BadBlockMgr* fx = Fx();
    if (fx) result = fx->ReportBadBlock(socket_mask, block - m_mon_blocks);
  }
  return result;
}

int BBMgr_Monahans_FX41_MIX::QueryExpOnChipECCState(int block) {
  return block >= 0 && (u32)block < m_mon_blocks ? 0 : 0x0F;
}
