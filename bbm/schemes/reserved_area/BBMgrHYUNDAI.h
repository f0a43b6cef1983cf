// Reserved block area of 20 blocks per 1024 below two table blocks at the
// device's top: a 16-bit little-endian remap table with a Hamming code.
#pragma once
#include "BadBlockMgr.h"
#include "PreProgBlocks.h"
#include "Hamming.h"

class BBMgrHYUNDAI : public BadBlockMgr {
 public:
  struct BadBlkInfo {
    u16 dwSignature;
    u16 dwBadBlkCnt;  // byte-swapped: reaches the page least significant byte first
    u8* pPairs;
  };

  BBMgrHYUNDAI(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrHYUNDAI>(params); }
  static void Calculate_ECC(const u8* data, u8* out) { ecc::BBMgrHYUNDAI::Calculate_ECC(data, out); }
  static u16 SwapEndian(u16 v) { return (u16)((v >> 8) | (v << 8)); }
  static u32 SwapEndian1(u32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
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
  ~BBMgrHYUNDAI() override;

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
