// QMP partitions for a boot code that finds its data through two block heads
// (KFS0, KFS1, three copies each), with primary and mirror bad-block tables on
// the two highest good blocks, ST-style spare codes, and a table read-back.
#pragma once
#include "BBMgr_Qualcomm.h"
#include "Crc.h"
#include "Hamming.h"
#include "QmpPartitions.h"

class BBMgr_BBM_ZIMG : public BBMgr_Qualcomm {
 public:
  static const u32 BLOCKHEADTOTAL = 3;
  static const u32 kHeadBytes = 0x20000;
  static const u32 kMapBytes = 2048;

  BBMgr_BBM_ZIMG(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_BBM_ZIMG>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  // The four blocks a table may take without failing its socket: D - 1 down to D - 4.
  static const int kTablePages = 4;
  int BB_TableGetNumPages() override { return kTablePages; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_BBM_ZIMG() override;

  void MapBlocks();
  int mapBBT();
  u32 GETBBTBLOCK(int s, u32 block);
  int GenerateBlockHead();
  void SetSpareECC(u8* page);
  void SetSpareBBTSignature(u8* page, u32 block);
  bool IsPartitionUsed(u32 slot) const { return slot < qmp::kSlots && m_dwPartStart[slot] != qmp::kEmpty; }
  void Flexmemcpy(u8* dst, const u16* src, u32 words, u32 width);
  static void SwapEndianBuff(u8* buf, u32 bytes);

  static void stm_ecc_gen(const u8* data, u8* out, u32 size) {
    ecc::BBMgr_BBM_ZIMG::stm_ecc_gen(data, out, (ecc::BBMgr_BBM_ZIMG::ecc_size)size);
  }
  static int stm_afm_lp1617(const u8* data) { return ecc::BBMgr_BBM_ZIMG::stm_afm_lp1617(data); }
  static u32 crc32word(const void* data, u32 length) { return ecc::BBMgr_BBM_ZIMG::crc32word(data, length); }

  u32 m_dwPartStart[qmp::kSlots];
  u32 m_dwPartEnd[qmp::kSlots];
  u32 m_dwPartLength[qmp::kSlots];
  u32 m_dwPartSize[qmp::kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][qmp::kSlots];
  u8* m_pBBTMap[MAX_SOCKET_NUM];
  u8* m_pBuildPage[MAX_SOCKET_NUM];
  u8* m_pKFS0Head[MAX_SOCKET_NUM];
  u8* m_pKFS1Head[MAX_SOCKET_NUM];
  u32 m_dwPad[qmp::kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_SwVersion;
  u32 m_TotalBlocks;
  u32 m_BlockHeadStartPartition;
  u8* m_pTablePage[MAX_SOCKET_NUM];
  s32 m_iBBTFoundPage;
  u8* m_BadBlockInfo_p;
  u32 m_dwBBTFoundBlock[MAX_SOCKET_NUM];

 private:
  qmp::Layout Slots() {
    return qmp::Layout{m_dwPartStart, m_dwPartEnd, m_dwPartLength, m_dwPartSize, m_dwPad, qmp::kSlots};
  }
  // Start of the head partition (number m_BlockHeadStartPartition) and the next.
  u32 HeadStart(u32 which) const { return m_dwPartStart[m_BlockHeadStartPartition - 1 + which]; }
  void BuildHead(int s, u32 which);
  u8* Alloc(u32 bytes, int fill);
};
