// QMP partitions with the SG two-copy table in the two highest good blocks, each
// table page in two 1024-byte units with a BCH code; a table found on the devices
// at power-up gives the bad blocks.
#pragma once
#include "BBMgr_Skip.h"
#include "PreProgBlocks.h"
#include "BchWide.h"

class BBMgr_Skip_SG_BBT_MPF_V2 : public BBMgr_Skip {
 public:
  static const u32 kSlots = 16;
  static const u32 kUnit = 1024;
  static const u32 kParity = 32;

  BBMgr_Skip_SG_BBT_MPF_V2(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Skip_SG_BBT_MPF_V2>(params); }

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  // The two table blocks may lie past the image: they are programmed ahead of the window.
  int GetNumBlocksPreProg() override { return 2; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Top(*this, 2, index, translated_block_nums);
  }
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  int BB_TableGetNumPages() override { return 4; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  ~BBMgr_Skip_SG_BBT_MPF_V2() override;

  bool IsPartitionUsed(u32 slot) const { return m_dwPartStart[slot] != 0xFFFFFFFFu; }
  void Ecc_bch_1kIn_Out32Byte(u8* data, u8* parity) const {
    ecc::EccHost host;
    host.api = m_api_p;
    host.file = "BBMgr_Skip_SG_BBT_MPF_V2";
    ecc::BBMgr_Skip_SG_BBT_MPF_V2::Ecc_bch_1kIn_Out32Byte(host, data, parity);
  }
  static void bch_encoder(char* out, const char* in, int alternative, int k, int n) {
    ecc::BBMgr_Skip_SG_BBT_MPF_V2::bch_encoder(out, in, alternative, k, n);
  }

  u32 m_dwMainBytes;
  u32 m_dwSpareBytes;
  u32 m_dwPageBytes;
  u32 m_dwBlockBytes;
  u8 m_bHeaderFound1[MAX_SOCKET_NUM];
  u8 m_bHeaderFound2[MAX_SOCKET_NUM];
  u8* m_BadBlockInfo_p;
  s32 m_iBBTQuery;
  u32 m_dwBBTFoundBlock[MAX_SOCKET_NUM];
  char m_szMsg[100];
  u32 m_dwPartStart[kSlots];
  u32 m_dwPartEnd[kSlots];
  u32 m_dwPartLength[kSlots];
  u32 m_dwPartSize[kSlots];
  u32 m_dwPartAttribute[kSlots];
  u32 m_dwPartBadBlocks[MAX_SOCKET_NUM][kSlots];
  u32 m_dwPad[kSlots];
  u32* m_dwBlockMap[MAX_SOCKET_NUM];
  u32 m_dwSktBlock[MAX_SOCKET_NUM];
  u8* m_pWorkSpace;

 private:
  // Main bytes 0-1023, their parity, main bytes 1024-2047, their parity.
  void Rearrange(u8* page) const;
};
