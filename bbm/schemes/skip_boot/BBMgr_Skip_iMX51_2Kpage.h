// Plain skip placement over the whole device for i.MX51 2K-page targets; the SMP
// partitions (in bytes) choose the programmed blocks, and the two top logical
// blocks carry each socket's main and mirror flash bad-block table pages.
#pragma once
#include "BBMgr_Skip.h"
#include "PreProgBlocks.h"
#include "BchCodes.h"

class BBMgr_Skip_iMX51_2Kpage : public BBMgr_Skip {
 public:
  static const u32 kMaxPartitions = 16;
  static const u32 kSocketBytes = 4224;

  BBMgr_Skip_iMX51_2Kpage(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_iMX51_2Kpage>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  // The two table blocks may lie past the image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Top(*this, 2, index, translated_block_nums);
  }
  ~BBMgr_Skip_iMX51_2Kpage() override;

  static void ParseBlockNum(u32 block, u32& byte, u8& mask) {
    static const u8 kMasks[4] = {0xFC, 0xF3, 0xCF, 0x3F};
    byte = block / 4;
    mask = kMasks[block % 4];
  }
  static void ECC_Skip_iMX51_8BYTE(const u8* data, u8* ecc) { ecc::BBMgr_Skip_iMX51_2Kpage::ECC_Skip_iMX51_8BYTE(data, ecc); }
  u8* MirrorPage(int s) const { return m_pBBTPages + s * kSocketBytes; }
  u8* MainPage(int s) const { return m_pBBTPages + s * kSocketBytes + kSocketBytes / 2; }

  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;
  u32 m_dwBlockBytes;
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwSktBlock[MAX_SOCKET_NUM];
  u8* m_pBBTPages;
  u32 m_dwPartStart[kMaxPartitions];
  u32 m_dwPartEnd[kMaxPartitions];
  u32 m_dwPartLength[kMaxPartitions];
  u32 m_dwPartSize[kMaxPartitions];
  u32 m_dwPartNum;
  const char* m_szPartNumName;
  const char* m_szPartLengthName[kMaxPartitions];
  const char* m_szPartStartName[kMaxPartitions];
  const char* m_szPartEndName[kMaxPartitions];
};
