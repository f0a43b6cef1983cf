// Pantech OKNFS: three fixed partitions laid out by skipping bad blocks, and the
// OKNFS system block (parameters, bad-block records, Reed-Solomon codes) in block 0.
#pragma once
#include "BadBlockMgr.h"
#include "RsCodes.h"

class BBMgr_PantechH9_Skip : public BadBlockMgr {
 public:
  static const u32 kParamBytes = 16384;
  static const u32 kImagePageBytes = 2112;
  static const u32 kImageBytes = 8 * kImagePageBytes;
  static const u32 kNoBlock = 0xFFFFFFFFu;

  BBMgr_PantechH9_Skip(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_PantechH9_Skip>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_PantechH9_Skip() override;

  void BMPBufferGenerate();
  void init_system_block(int s);
  void fill_h9_system_parameters(int s);
  void MapBlocks(int s);
  void gen_nand_system_block_image(int s);
  void add_bad_block(u32 partition, u32 block);
  static u32 getLogicalPartion(u32 block) { return block >= 1024 ? 2 : block >= 384 ? 1 : 0; }
  static u32 SwapEndian(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
  static void shm_gen_ecc520(const u8* source, u8* target) { ecc::BBMgr_PantechH9_Skip::shm_gen_ecc520(source, target); }

  u32 m_dwPartLimit[3];
  u32 m_dwBootSize;
  u32 m_dwData1Size;
  u32 m_dwData2Size;
  u32* m_pdwBlockMap[MAX_SOCKET_NUM];
  u8* m_pSysParam[MAX_SOCKET_NUM];
  u8* m_pSysImage[MAX_SOCKET_NUM];
  u8* m_pCurSysParam;
};
