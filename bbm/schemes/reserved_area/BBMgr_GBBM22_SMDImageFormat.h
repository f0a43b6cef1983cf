// Samsung GBBM 2.2 for SMD images: six special blocks in the RBA (RSV#1, RSV#2,
// UPCB#1, UPCB#2, LPCB, LPCB#2) with PCB pages, multi-sector replacement maps, the
// "XSRPARTI" partition page and an EPIA page; page buffers in the host work space.
#pragma once
#include "BadBlockMgr.h"
#include "PreProgBlocks.h"
#include "Hamming.h"

class BBMgr_GBBM22_SMDImageFormat : public BadBlockMgr {
 public:
  static const u32 kSpecialBlocks = 6;
  static const u32 kKinds = 7;
  static const u32 kPartitionsMax = 31;
  static const u32 kMapEntriesMax = 254;
  static const u32 kEpiaBytes = 504;

  BBMgr_GBBM22_SMDImageFormat(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) {
    return ConstructIn<BBMgr_GBBM22_SMDImageFormat>(params);
  }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override { return m_usUBABlkAmount + kSpecialBlocks; }
  u32 NumBlocksReadGet() override { return m_usUBABlkAmount; }
  // The special blocks, also past a short image.
  int GetNumBlocksPreProg() override { return (int)kSpecialBlocks; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Run(*this, m_usUBABlkAmount, kSpecialBlocks, index, translated_block_nums);
  }
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_GBBM22_SMDImageFormat() override;
  virtual int PCBBufferGenerate();
  virtual int CalculateReplacementBlks();

  void InitializePartInfo();
  void SetSpareAreaValues(u8* page, u8* spare, u8 kind);
  virtual void SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind);

  u8 m_ucBusWidth;
  u32 m_usRBAStartNo;
  u32 m_usRBABlkAmount;
  u32 m_usUBAStartNo;
  u32 m_usUBABlkAmount;
  u32 m_UnlockedAreaStartBlk;
  u32 m_first_RSV_blk[MAX_SOCKET_NUM];
  u32 m_second_RSV_blk[MAX_SOCKET_NUM];
  u32 m_first_LPCB_blk[MAX_SOCKET_NUM];
  u32 m_second_LPCB_blk[MAX_SOCKET_NUM];
  u32 m_first_UPCB_blk[MAX_SOCKET_NUM];
  u32 m_second_UPCB_blk[MAX_SOCKET_NUM];
  u32 m_dwEPIAID;
  u32 m_dwEPIASize;
  u8* m_EPIAInf;  // 504 bytes
  u32 m_PageBufSize;
  u8* m_pULockPCHBuf[MAX_SOCKET_NUM];
  u8* m_pXSRPartiBuf[MAX_SOCKET_NUM];
  u8* m_pLockPCHDBuf[MAX_SOCKET_NUM];
  u8* m_pUnlockedMapBuf[MAX_SOCKET_NUM];
  u8* m_pLockedMapBuf[MAX_SOCKET_NUM];
  u8* m_pBlankBuf;
  u8* m_pComposeBuf[MAX_SOCKET_NUM];
  u8* m_pULockPCH2Buf[MAX_SOCKET_NUM];
  u8* m_pEPIABuf[MAX_SOCKET_NUM];
  u32* m_PartValues;  // ID, Attribute, Start, Length arrays of 31 each
  u32 m_NumOfPartEntry;
  u32* m_pPartTable;  // 31 entries of four words

 protected:
  virtual const char* FileName() const { return "BBMgr_GBBM22_SMDImageFormat"; }
  const char* m_dtor_line;
  // Partitions, RBA size and base Initialize, then the page buffers and the
  // partition table.
  void InitializeBuffers();
  // The special blocks' places until the first bad-block scan.
  void NominalSpecialBlocks();
  // Hooks of the family members built on this scheme.
  virtual void ReadPartitions() { InitializePartInfo(); }
  virtual void AllocatePages();
  virtual void ReadEpia();
  virtual void BuildPartTable();
  virtual u32 PartiCount() const { return m_NumOfPartEntry; }
  virtual u32 MapLimit() const { return kMapEntriesMax; }
  virtual u32 MapSectors() const { return m_mainarea_sz_bytes / 512; }
  // Listed bad blocks b with lo <= b < hi: the entries of one map.
  u32 MapEntries(int s, u32 lo, u32 hi) const;
  virtual u32 KindCount() const { return kKinds; }
  virtual void BuildSocketPages(int s);
  // How a listed block is replaced: 0 from the top down, 1 from the bottom up,
  // 2 by itself, 3 not at all.
  virtual u32 ReplacementRule(u32 block) const {
    return block < m_UnlockedAreaStartBlk ? 0 : block < m_usRBAStartNo ? 1 : 2;
  }
  virtual void LargeSpecialPages(u32 d, u32 page, u8* page_p[MAX_SOCKET_NUM]);
  u8* KindBuf(u32 kind, int s) const;
  void Fail(const char* message) const;
  u8* NewPage();
  void FinishPage(u8* page, u8 kind);
  void BuildPcb(u8* page, const char* signature, u32 block) const;
  void BuildMap(u8* page, int s, u32 lo, u32 hi) const;
  void BuildParti(u8* page) const;
  void BuildEpia(u8* page) const;
  // Sector pair `pair` (0: sectors 0-1, 1: sectors 2-3) of an assembled page from
  // sector `sector` of a generated buffer, with its code in the two spare pieces.
  void PutPair(u8* dst, u32 pair, const u8* src, u32 sector) const;
};
