// Lexmark reserved block area: a device header on page 0 of block 0 and the
// {bad, replacement} record on page 30 or 63, each with a code word and CRC
// slot; the record is read back from devices that already hold it.
#pragma once
#include "BadBlockMgr.h"
#include "Hamming.h"

class BBMgrLexmarkRBA : public BadBlockMgr {
 public:
  BBMgrLexmarkRBA(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgrLexmarkRBA>(params); }
  static int GenerateECCandCRC_512(const u8* data, u32* ecc, u8* crc) { return ::GenerateECCandCRC_512(data, ecc, crc); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  BBMARK_STYLE_E BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16* page_bufs[MAX_SOCKET_NUM]) override;
  // The record page, then, when a socket's record is blank, the mark pages
  // (0 and 1) of every block.
  int BB_TableGetNumPages() override { return m_bMarkScan ? 1 + 2 * (int)m_dev_blocks : 1; }
  bool BB_GetBadBlockInfo(u8* scan) override;
  u32 ErrorBitsAllowedPerSector(int block) override;
  u32 TotallyErrorBitsAllowedInBlock(int block) override;
  ~BBMgrLexmarkRBA() override;

  // Follows each socket's replacement chain from the logical block.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 unused);

  u32 m_dwReservedNum;
  u32 m_dwReservedNext;
  u32 m_dwDataSwapMode;
  u8* m_pBBTablePage[MAX_SOCKET_NUM];
  u32* m_pdwReplBlk[MAX_SOCKET_NUM];
  u32 m_dwManufactoryID;
  u32 m_dwDeviceID;
  u32 m_dwTableOffset;
  s32 m_dwTableRead[MAX_SOCKET_NUM];
  u8* m_BadBlockInfo_p;
  u8* m_pOutPage[MAX_SOCKET_NUM];
  s32 m_iMaxErrBitsPerBlock;
  s32 m_iNoErrBitsStart;
  s32 m_iNoErrBitsNum;
  // Per socket: its record page read back erased, so its marks are read instead.
  bool m_bBlankRecord[MAX_SOCKET_NUM];
  bool m_bMarkScan;

 private:
  // The record page of block 0 (30 or 63), 0 when the page size has none.
  u32 RecordPage() const;
  void Put32(u8* p, u32 v) const;
  void PutEntry(u8* p, u32 bad, u32 repl) const;
  // The 16-byte code slot of the 512 bytes at `sector`.
  void WriteSlot(const u8* sector, u8* slot) const;
};
