// RBA remap table in block 0: little-endian table on page 0 of block 0 in
// 528-byte sector chunks, each with a Reed-Solomon code.
#pragma once
#include "BadBlockMgr.h"
#include "RsCodes.h"

class BBMgrRBALGE14 : public BadBlockMgr {
 public:
  struct BadBlkInfo {
    u32 dwSignature;
    u32 dwBadBlkCnt;
    u32 dwReDirectBlkIdx;
    u8* pPairs;
  };

  BBMgrRBALGE14(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrRBALGE14>(params); }
  static void Calculate_ECC(const u8* sector, u8* spare) { ecc::BBMgrRBALGE14::Calculate_ECC(sector, spare); }
  static u32 SwapEndian(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_usUBABlkAmount + 1; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgrRBALGE14() override;

  void MapBlocks();
  void BMPBufferGenerate();
  // Lays `bytes` table bytes into the chunks' data parts and codes every chunk.
  void SetSpareAreaValues(u8* page, const u8* table, u32 bytes);

  u32 m_usRBAStart;
  u32 m_usRBABlkAmount;
  u32 m_usUBAStart;
  u32 m_usUBABlkAmount;
  u8* m_pBBTPage[MAX_SOCKET_NUM];
  BadBlkInfo m_stBadBlkInfo[MAX_SOCKET_NUM];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwBBTBlock;
  u32 m_dwBBTDupBlock;
  u8* m_PBankpage;
};
