#include "BBMgr_Monahans_FX41_MIX.h"

#include <cstdio>

#include "BBCompositeFX.h"
#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_Monahans_FX41_MIX"

BB_SCHEME_UNIT(BBMgr_Monahans_FX41_MIX, "Monahans_FX41_MIX", 0xec, "..\\BBMgr_Monahans_FX41_MIX");

namespace {
const u32 kMonahansId = 0x6c;
}

BBMgr_Monahans_FX41_MIX::BBMgr_Monahans_FX41_MIX(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_front_bbm_p(nullptr),
      m_fx_bbm_p(nullptr),
      m_mon_blocks(6),
      m_mon_reserved_blocks(5) {}

BBMgr_Monahans_FX41_MIX::~BBMgr_Monahans_FX41_MIX() {
  dbgprintf("BBMgr_Monahans_FX41_MIX: dtor\n");
  // The pool gives blocks back last in, first out.
  if (m_fx_bbm_p) {
    BadBlockMgr* p = m_fx_bbm_p;
    m_fx_bbm_p = nullptr;
    p->DeleteObj();
  }
  if (m_front_bbm_p) {
    BadBlockMgr* p = m_front_bbm_p;
    m_front_bbm_p = nullptr;
    p->DeleteObj();
  }
}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Construct(BB_SCHEME_PARAMS* params, u32 id) {
  char msg[128];
  BB_QUERY_FN query = nullptr;
  if (!GetBBSchemeCallBack(id, &query)) {
    std::snprintf(msg, sizeof msg, "Unsupported  ID=0x%2X", (unsigned)id);
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, msg);
    return nullptr;
  }
  const char* name = nullptr;
  if (!BBSchemeGetName(query, &name)) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Error, BBM not contructed");
    return nullptr;
  }
  std::snprintf(msg, sizeof msg, "Bad blocking scheme = %s", name);
  PostLine(msg);
  BadBlockMgr* scheme = nullptr;
  if (!BBSchemeContruct(query, params, &scheme)) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Error, BBM not contructed");
    return nullptr;
  }
  return scheme;
}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Front() {
  if (!m_front_bbm_p) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Monahans not contructed");
  return m_front_bbm_p;
}

BadBlockMgr* BBMgr_Monahans_FX41_MIX::Fx() {
  if (!m_fx_bbm_p) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "FX41 not contructed");
  return m_fx_bbm_p;
}

u32 BBMgr_Monahans_FX41_MIX::FirstMapBlock() {
  BadBlockMgr* fx = Fx();
  return fx ? fx->NumBlocksProgGet() + m_mon_blocks - 2 : 0;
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

  BB_SCHEME_PARAMS params = bbcomposite::OwnParams(*this);
  if (!m_front_bbm_p) m_front_bbm_p = Construct(&params, kMonahansId);
  if (!m_fx_bbm_p) {
    params.dev_blocks = m_dev_blocks - (u32)taken;
    params.img_blocks = m_img_blocks > taken ? m_img_blocks - (u32)taken : 0;
    m_fx_bbm_p = Construct(&params, bbcomposite::kFlashFXId);
  }
  BadBlockMgr* front = Front();
  if (!front) return;
  front->Initialize();
  front->NewImageDataNotify();
  BadBlockMgr* fx = Fx();
  if (!fx) return;
  fx->Initialize();
  fx->NewImageDataNotify();

  m_api_p->BlockEnableSet(1, FirstMapBlock(), true);
  m_api_p->BlockEnableSet(1, FirstMapBlock() + 1, true);
  m_api_p->BlockEnableUpdate();
  // The inner schemes registered themselves while initialising; the composite is the current scheme.
  LM_Phapi::RegisterAPI(this);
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
    if (block_num >= FirstMapBlock())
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
  const u32 first_map = FirstMapBlock();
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

void BBMgr_Monahans_FX41_MIX::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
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

void BBMgr_Monahans_FX41_MIX::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (BadBlockMgr* front = Front()) front->NewDevicesNotify();
  if (BadBlockMgr* fx = Fx()) fx->NewDevicesNotify();
}

int BBMgr_Monahans_FX41_MIX::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  BadBlockMgr* front = Front();
  if (!front) return 1;
  result = front->BadBlocksReadNotify();
  if (result) return result;
  BadBlockMgr* fx = Fx();
  if (!fx) return 1;
  return fx->BadBlocksReadNotify();
}

int BBMgr_Monahans_FX41_MIX::QueryExpOnChipECCState(int block) {
  return block >= 0 && (u32)block < m_mon_blocks ? 0 : 0x0F;
}
