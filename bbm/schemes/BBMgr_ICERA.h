// ICERA: header copies at the device start (page 0 header, page 1 bad-block
// bitmap), boot-code copies and up to five file-system partitions laid out by
// skipping bad blocks; the bitmaps are read back during the bad-block scan.
#pragma once
#include "BadBlockMgr.h"
#include "BitCodes.h"
#include "Crc.h"

class BBMgr_ICERA : public BadBlockMgr {
 public:
  static const u32 kParts = 5;
  static const u32 kUnit = 528;

  BBMgr_ICERA(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_ICERA>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0; }
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  int BB_TableGetNumPages() override { return (int)m_dwNumHeaderCpy; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_ICERA() override;

  // First partition in use whose data blocks hold the block; -1 for none.
  int FindFSPartition(u32 block);
  bool PartInUse(u32 n) { return m_dwFSPartStart[n] < NumBlocksProgGet() && m_dwFSPartBlocks[n] != 0; }

  static u32 mphalnand_ECCCalculate(const u8* data, u32 length) {
    return ecc::BBMgr_ICERA::mphalnand_ECCCalculate(data, length);
  }
  static int CalculateChecksumI4(const u8* data, int length) { return ecc::BBMgr_ICERA::CalculateChecksumI4(data, length); }

  // A page read by the engine (one bus word per entry) in engine byte order.
  void WordsToPage(u8* dst, const u16* words) const;
  // The unit codes of a page in engine order, into the socket's code buffer.
  u8* AddCodes(int s, const u8* page);

  s32 m_dwTableIndex;
  u8* m_BadBlockInfo_p;
  u32 m_dwNumHeaderCpy;
  u32 m_dwMaxBBallowedWithinHeaderArea;
  u32 m_dwBootCodeBlocks;
  u32 m_dwBootCodeCopies;
  u32 m_dwImageFSStartBlock;
  u32 m_dwFSPartStart[kParts];
  u32 m_dwFSPartBlocks[kParts];
  s32 m_dwFSPartBBMax[kParts];
  u32 m_dwBootSpareBlocks;
  u8* m_pHeaderPage[MAX_SOCKET_NUM];
  u8* m_pBitmapPage[MAX_SOCKET_NUM];
  u8* m_pEccPage[MAX_SOCKET_NUM];
};
