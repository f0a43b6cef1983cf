#include "BBMgr_QualcommMPF_21_FX4.h"

#include <cstdio>

#include "BBCompositeFX.h"
#include "BBSchemeRegistry.h"
#include "LM_Phapi.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_QualcommMPF_21_FX4"

BB_SCHEME_UNIT(BBMgr_QualcommMPF_21_FX4, "Qualcomm V2.1 FlashFXPro 4", 0x117, "..\\BBMgr_QualcommMPF_21_FX4");

namespace {
const u32 kQmp21Id = 0x73;
}

BBMgr_QualcommMPF_21_FX4::BBMgr_QualcommMPF_21_FX4(BB_SCHEME_CTOR_ARGS)
    : BadBlockMgr(BB_SCHEME_CTOR_PASS),
      m_front_bbm_p(nullptr),
      m_fx_bbm_p(nullptr),
      m_FXstartBlock(0),
      m_data_offset(0),
      m_data_offset_blocks(0) {}

BBMgr_QualcommMPF_21_FX4::~BBMgr_QualcommMPF_21_FX4() {
  dbgprintf("BBMgr_QualcommMPF_21_FX4: dtor\n");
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

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Construct(BB_SCHEME_PARAMS* params, u32 id) {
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

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Front() {
  if (!m_front_bbm_p) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "QualcommMPF V2.1 not contructed");
  return m_front_bbm_p;
}

BadBlockMgr* BBMgr_QualcommMPF_21_FX4::Fx() {
  if (!m_fx_bbm_p) Raise(EXC_CONFIG, __LINE__, THIS_FILE, "FX41 not contructed");
  return m_fx_bbm_p;
}

u32 BBMgr_QualcommMPF_21_FX4::FirstMapBlock() {
  BadBlockMgr* fx = Fx();
  return fx ? fx->NumBlocksProgGet() + m_FXstartBlock - 2 : 0;
}

void BBMgr_QualcommMPF_21_FX4::Initialize() {
  dbgprintf("BBMgr_QualcommMPF_21_FX4::Initialize () m_dev_word_size = #%dByte\n", (int)m_dev_word_size);
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != 2048) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Only 2048 page devices supportted by this BBM now");
    return;
  }
  u32 partitions = 0;
  if (!SFValueGetPrivate("QMP Max Partitions", &partitions, __LINE__, THIS_FILE)) return;
  // The FlashFX area is the last partition: there must be one.
  if (partitions == 0) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Image Error: Number of Partitions set to 0.");
    return;
  }
  char name[64];
  std::snprintf(name, sizeof name, "QMP Partition %d Start", (int)(partitions - 1));
  if (!SFValueGetPrivate(name, &m_FXstartBlock, __LINE__, THIS_FILE)) return;
  if (!SFValueGetPrivate("QMP Data Offset", &m_data_offset, __LINE__, THIS_FILE)) return;
  const u64 block_bytes = (u64)(m_page_size + m_spare_sz_words) * m_pages_per_block;
  m_data_offset_blocks = block_bytes ? (u32)(m_data_offset / block_bytes) : 0;

  char line[64];
  std::snprintf(line, sizeof line, "m_FXstartBlock= #%d \n", (int)m_FXstartBlock);
  PostLine(line);
  dbgprintf("m_dev_blocks= %d\n", (int)m_dev_blocks);
  if (m_FXstartBlock > m_dev_blocks) {
    Raise(EXC_CONFIG, __LINE__, THIS_FILE, "Partition End Address exceeds device size.");
    return;
  }

  BB_SCHEME_PARAMS params = bbcomposite::OwnParams(*this);
  if (!m_front_bbm_p) m_front_bbm_p = Construct(&params, kQmp21Id);
  if (!m_fx_bbm_p) {
    params.dev_blocks = m_dev_blocks - m_FXstartBlock;
    params.img_blocks = m_img_blocks > m_FXstartBlock ? m_img_blocks - m_FXstartBlock : 0;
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

u32 BBMgr_QualcommMPF_21_FX4::NumBlocksProgGet() {
  u32 n = m_fx_bbm_p ? m_fx_bbm_p->NumBlocksProgGet() + m_FXstartBlock : m_FXstartBlock;
  if (m_dev_blocks < n) n = m_dev_blocks;
  if (m_img_blocks < n) n = m_img_blocks;
  return n;
}

void BBMgr_QualcommMPF_21_FX4::BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] = block_num;
  const u32 front_end = m_FXstartBlock;
  if ((u64)block_num < (u64)front_end + m_data_offset_blocks) {
    if (BadBlockMgr* front = Front()) front->BlockNumTranslate(block_num, translated_block_nums);
    return;
  }
  if (block_num < m_dev_blocks) {
    BadBlockMgr* fx = Fx();
    if (!fx) return;
    const u32 first_map = FirstMapBlock();
    // The data-offset shift applies to the data blocks, not to the block-map blocks.
    const u32 b = block_num < first_map ? block_num - m_data_offset_blocks : block_num;
    fx->BlockNumTranslate(b - front_end, translated_block_nums);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) translated_block_nums[s] += front_end;
    if (block_num >= first_map)
      dbgprintf("BlockNumTranslate blk = %d translated_block_nums[0] = %d\n", (int)b, (int)translated_block_nums[0]);
    return;
  }
  Raise(EXC_CONFIG, __LINE__, THIS_FILE, "BlockNumTranslate() blk over range!");
}

void BBMgr_QualcommMPF_21_FX4::PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                                           ImagePageInfo& req) {
  if (block_num >= NumBlocksProgGet() || page >= m_pages_per_block) {
    Raise(EXC_BLOCK_RANGE, __LINE__, THIS_FILE, nullptr);
    return;
  }
  BadBlockMgr::PageDataGet(block_num, page, mode, page_p, req);
  if (block_num < FirstMapBlock() || page != 0) {
    if (BadBlockMgr* front = Front()) front->PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  BadBlockMgr* fx = Fx();
  if (!fx) return;
  fx->PageDataGet(block_num - m_FXstartBlock, 0, mode, page_p, req);
  bbcomposite::StampSignature(*this, mode, page_p);
}

void BBMgr_QualcommMPF_21_FX4::PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) {
  BadBlockMgr::PageDataGetRead(block_num, page, page_p, req);
}

int BBMgr_QualcommMPF_21_FX4::ReportBadBlock(u16 socket_mask, u32 block) {
  BadBlockMgr::ReportBadBlock(socket_mask, block);
  if (block < m_FXstartBlock) {
    BadBlockMgr* front = Front();
    return front ? front->ReportBadBlock(socket_mask, block) : 0;
  }
  if (block < m_dev_blocks) {
    BadBlockMgr* fx = Fx();
    return fx ? fx->ReportBadBlock(socket_mask, block - m_FXstartBlock) : 0;
  }
  return 0;
}

void BBMgr_QualcommMPF_21_FX4::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (BadBlockMgr* front = Front()) front->NewDevicesNotify();
  if (BadBlockMgr* fx = Fx()) fx->NewDevicesNotify();
}

int BBMgr_QualcommMPF_21_FX4::BadBlocksReadNotify() {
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

int BBMgr_QualcommMPF_21_FX4::QueryExpOnChipECCState(int block) {
  (void)block;
  return 0;
}
