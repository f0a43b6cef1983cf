// MediaTek file-transfer layout: up to sixteen partitions at fixed blocks, code
// partitions laid out by skipping from block 0, then one file-system area of
// 256-block regions, each led by a pattern block. Per socket the boot page, the
// partition list page, the mapping-table pages and the pattern pages are
// rewritten with that socket's blocks and a regenerated MTK spare area.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "Hamming.h"

#define MTK_PARTITIONS 16

class BBMgr_MTK : public BBMgr_Qualcomm {
 public:
  BBMgr_MTK(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MTK>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MTK() override;

  // Builds the maps; true when a socket-fail report was answered false.
  int MapBlocks();
  // MTK spare layout of a page buffer whose main area changed.
  void SetSpareAreaValues(u8* page, bool fs_page, u32 value);
  static u32 SwapEndian(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
  static u16 SwapEndian(u16 v) { return (u16)((v >> 8) | (v << 8)); }
  static void GetECCVal(const u8* data, u8* out) { ecc::BBMgr_MTK::GetECCVal(data, out); }

  u32 m_PartStart[MTK_PARTITIONS];     // 0xFFFFFFFF = not used
  u32 m_PartSize[MTK_PARTITIONS];
  u32 m_PartCodeFlag[MTK_PARTITIONS];
  u32 m_PartMFlag[MTK_PARTITIONS];     // code: 1 = mapping table, "ENFB"; file system: logical blocks
  u32* m_dwBlockMap[MAX_SOCKET_NUM];   // host memory, m_dev_blocks entries
  u8* m_pPageBuf[MAX_SOCKET_NUM];      // one whole page each
  u32 m_Codepart_num;
  u32 m_FS_Start;
  u32 m_region_num;
  u32 m_logical_blk_num;
  u32* m_BadBlksInRegion[MAX_SOCKET_NUM];
  u8 m_bFSArea;
  u32 m_failed;  // sockets failed by the file-system check
};
