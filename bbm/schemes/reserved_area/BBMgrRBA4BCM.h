// Reserved block area of 32 blocks per 1024 with the RBA remap table and a
// GF(2^13) BCH code per sector.
#pragma once
#include "BadBlockMgr.h"
#include "PreProgBlocks.h"
#include "BchCodes.h"

class BBMgrRBA4BCM : public BadBlockMgr {
 public:
  struct BadBlkInfo {
    u32 dwSignature;
    u32 dwBadBlkCnt;
    u32 dwReDirectBlkIdx;
    u8* pPairs;
  };

  BBMgrRBA4BCM(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrRBA4BCM>(params); }
  static void CalculateECC(const u8* data, u8* ecc, int n, int k, int t, int len, int nout) {
    ecc::BBMgrRBA4BCM::CalculateECC(data, ecc, n, k, t, len, nout);
  }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_usUBABlkAmount + 2; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The two table blocks, also past a short image.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    const u32 blocks[2] = {m_dwBBTBlock, m_dwBBTDupBlock};
    return preprog::Block(*this, blocks, 2, index, translated_block_nums);
  }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgrRBA4BCM() override;

  // True when a socket report of an unserved bad block was answered false.
  int MapBlocks();
  void BMPBufferGenerate();
  void SetSpareAreaValues(u8* main, u8* spare);

  u32 m_usRBAStart;
  u32 m_usRBABlkAmount;
  u32 m_usUBAStart;
  u32 m_usUBABlkAmount;
  u8* m_pBBTPage[MAX_SOCKET_NUM];
  BadBlkInfo m_stBadBlkInfo[MAX_SOCKET_NUM];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwBBTBlock;
  u32 m_dwBBTDupBlock;
};
