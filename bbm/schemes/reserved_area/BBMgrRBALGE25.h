// RBA remap table: replacements from the top of the reserved block area, a
// per-socket block map, and the table page on page 0 of two table blocks with
// a BCH code per 512-byte sector.
#pragma once
#include "BadBlockMgr.h"
#include "BchCodes.h"

class BBMgrRBALGE25 : public BadBlockMgr {
 public:
  struct BadBlkInfo {
    u32 dwSignature;
    u32 dwBadBlkCnt;
    u32 dwReDirectBlkIdx;
    u8* pPairs;
  };

  BBMgrRBALGE25(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrRBALGE25>(params); }
  static void nand_calculate_ecc_BRCM_bch(const u8* data, u8* ecc, int m, int n, int k, int t, int len, int nout) {
    ecc::BBMgrRBALGE25::nand_calculate_ecc_BRCM_bch(data, ecc, m, n, k, t, len, nout);
  }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgrRBALGE25() override;

  void MapBlocks();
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
  u8* m_PBankpage;

 protected:
  // Initialize with the scheme's fixed areas; raises name `file`.
  void InitializeAreas(u32 bbt_block, u32 rba_start, const char* file);
};
