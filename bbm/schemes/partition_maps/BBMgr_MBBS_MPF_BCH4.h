// Multi bad-block scheme partitions with a boot area in groups of blocks, skipping
// partitions behind it, and two copies of a two-bit bad-block table (BCH4 codes)
// in page 0 of the last two logical blocks, read back at power-up.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "BchCodes.h"
#include "QmpPartitions.h"

class BBMgr_MBBS_MPF_BCH4 : public BBMgr_Qualcomm {
 public:
  static const u32 kMain = 2048;
  static const char m_sTableMagic[2][5];
  static const u8 m_saBBMark[4];

  BBMgr_MBBS_MPF_BCH4(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_MBBS_MPF_BCH4>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return true; }
  // The two table blocks, programmed ahead: also where the image ends before them.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  int BB_TableGetNumPages() override { return (int)m_dwTableBlocks; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_MBBS_MPF_BCH4() override;
  using BBMgr_Skip::BlockNumTranslate;

  void MapBlocks();
  void MapBlocks_Branch1(int s, u32 first, u32 last);
  void MapBlocks_Branch2(int s, u32 first);
  void MapBlocks_BBT(int s, u32 count);
  void CreateBBT();
  void ConvertLogicPageToPhysicalPage(u8* phys, const u8* logic) const;
  void ConvertPhysicalPageToLogicPage(u8* logic, const u8* phys) const;
  static void BCH_4bits_m13(const u8* data, u8* ecc, int len, int ecc_len) { ::BCH_4bits_m13(data, ecc, len, ecc_len); }
  bool IsPartitionUsed(u32 index) const { return index < qmp::kSlots && m_dwPartStart[index] != qmp::kEmpty; }
  // Builds the physical table page of copy j (0: last block, 1: the one before) for socket index s.
  u8* TablePage(int s, u32 j);

  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwBBSPartition;
  u8* m_pBadFlags[MAX_SOCKET_NUM];
  u8* m_pGoodRequired;
  u32 m_dwTableLocation;
  u32 m_dwTableBlocks;
  u32 m_dwBootGroup;
  u32 m_dwInitVersion;
  u8 m_bResetVersion;
  u8* m_pTablePage[MAX_SOCKET_NUM];
  u8* m_pPhysPage[MAX_SOCKET_NUM];
  u8 m_BBTExist;
  u32 m_dwPad[qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];

 private:
  void SwapPairs(u8* page) const;
  u8* HostBytes(u32 n);
};
