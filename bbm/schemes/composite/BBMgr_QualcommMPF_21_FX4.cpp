#include "BBMgr_QualcommMPF_21_FX4.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "dbgport.h"

#define THIS_FILE "BBMgr_QualcommMPF_21_FX4"

BB_SCHEME_UNIT(BBMgr_QualcommMPF_21_FX4, "Qualcomm V2.1 FlashFXPro 4", 0x117, "..\\BBMgr_QualcommMPF_21_FX4");

namespace {
const u32 kQmp21Id = 0x73;
}

BBMgr_QualcommMPF_21_FX4::BBMgr_QualcommMPF_21_FX4(BB_SCHEME_CTOR_ARGS)
    : BBCompositeFX(BB_SCHEME_CTOR_PASS, THIS_FILE, "QualcommMPF V2.1 not contructed"),
      m_FXstartBlock(0),
      m_data_offset(0),
      m_data_offset_blocks(0) {}

BBMgr_QualcommMPF_21_FX4::~BBMgr_QualcommMPF_21_FX4() {
  dbgprintf("BBMgr_QualcommMPF_21_FX4: dtor\n");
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

  InitializeInner(kQmp21Id, m_dev_blocks - m_FXstartBlock,
                  m_img_blocks > m_FXstartBlock ? m_img_blocks - m_FXstartBlock : 0, m_FXstartBlock);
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
    const u32 first_map = FirstMapBlock(m_FXstartBlock);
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
  if (block_num < FirstMapBlock(m_FXstartBlock) || page != 0) {
    if (BadBlockMgr* front = Front()) front->PageDataGet(block_num, page, mode, page_p, req);
    return;
  }
  BadBlockMgr* fx = Fx();
  if (!fx) return;
  fx->PageDataGet(block_num - m_FXstartBlock, 0, mode, page_p, req);
  bbcomposite::StampSignature(*this, mode, page_p);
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

int BBMgr_QualcommMPF_21_FX4::QueryExpOnChipECCState(int block) {
  (void)block;
  return 0;
}
