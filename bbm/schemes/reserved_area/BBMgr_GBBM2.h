// Samsung GBBM 2.0: bad blocks of the user area are replaced by good blocks of the
// reserved block area (RBA) at the end of the device; the replacement record goes
// into three special RBA blocks (UPCB#1, UPCB#2, LPCB) as PCB and map pages.
#pragma once
#include "BadBlockMgr.h"
#include "PreProgBlocks.h"
#include "Hamming.h"

class BBMgr_GBBM2 : public BadBlockMgr {
 public:
  // Page kinds of the generated pages.
  enum : u8 { KIND_UPCB = 0, KIND_SECOND = 1, KIND_LPCB = 2, KIND_UNLOCKED_MAP = 3, KIND_LOCKED_MAP = 4 };
  static const u32 kSpecialBlocks = 3;
  static const u32 kMapEntriesMax = 127;

  BBMgr_GBBM2(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_GBBM2>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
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
  ~BBMgr_GBBM2() override;
  virtual int PCBBufferGenerate();
  virtual int CalculateReplacementBlks();

  // Spare area of a generated page by page size (small pages, then large ones).
  void SetSpareAreaValues(u8* page, u8* spare, u8 kind);
  void SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind);

  u8 m_ucBusWidth;
  u32 m_usRBAStartNo;
  u32 m_usRBABlkAmount;
  u32 m_usUBAStartNo;
  u32 m_usUBABlkAmount;
  u32 m_UnlockedAreaStartBlk;
  u32 m_first_LPCB_blk[MAX_SOCKET_NUM];
  u32 m_first_UPCB_blk[MAX_SOCKET_NUM];
  u32 m_second_UPCB_blk[MAX_SOCKET_NUM];
  u32 m_PageBufSize;
  u8* m_pULockPCHBuf[MAX_SOCKET_NUM];
  u8* m_pLockPCHDBuf[MAX_SOCKET_NUM];
  u8* m_pUnlockedMapBuf[MAX_SOCKET_NUM];
  u8* m_pLockedMapBuf[MAX_SOCKET_NUM];
  u8* m_pBlankBuf;
  u8* m_pComposeBuf[MAX_SOCKET_NUM];

 protected:
  const char* m_dtor_line;
  // Hooks of the family members built on this scheme.
  virtual const char* FileName() const { return "BBMgr_GBBM2"; }
  // Settings read between the UBA line and the geometry checks.
  virtual void ReadOsSettings();
  virtual void ReadLateSettings() {}
  virtual void AllocateExtra() {}
  virtual void BeforeGenerate() {}
  // Fills one socket's buffers after the 127-entry check passed.
  virtual void BuildSocketPages(int s);
  virtual u8 LockedMapVersion() const { return 0x01; }
  // Small-page spare (512 main words).
  virtual void SmallSpare(u8* page, u8* spare, u8 kind);
  // The 8-bit small-page spare bytes of a special page.
  void SmallSpareBytes(u8* page, u8* spare, u8 kind);
  // Special-block page of the socket on 512-word pages; `image` is the image page
  // of the LPCB's logical block when that page is needed (else null).
  virtual u8* SmallSpecialPage(int s, u32 special, u32 page, u8* image);
  // Special-block pages on large pages, per socket into page_p.
  virtual void LargeSpecialPages(u32 block_num, u32 special, u32 page, u8* page_p[MAX_SOCKET_NUM],
                                 ImagePageInfo& req);
  // Whether the generated pages need the large-page assembly (2048 data, 64 spare bytes).
  bool LargeLayout() const { return m_mainarea_sz_bytes == 2048 && m_spare_sz_bytes >= 64; }

  u8* NewPage(u8 fill);
  void FreePage(u8*& p);
  void Fail(const char* message) const;
  // The 16-bit byte exchange of a generated page, when the image data needs it.
  bool ExchangeApplies() const;
  void Exchange(u8* p, u32 bytes) const;
  void FinishPage(u8* page, u8 kind);
  void BuildPcb(u8* page, const char* signature, u32 block) const;
  // Map page of the socket's bad blocks in [lo, hi).
  void BuildMap(u8* page, int s, u32 lo, u32 hi, u8 version) const;
  // Copies a 512-byte sector and a 16-byte spare piece into the assembly.
  void PutSector(u8* dst, u32 sector, const u8* src) const;
  void PutPiece(u8* dst, u32 piece, const u8* src) const;
  // Sectors 0, 1 and pieces 0, 1 from one page; the map header into sectors 2, 3.
  void ComposePcb(u8* dst, const u8* pcb) const;
  void ComposeMap(u8* dst, const u8* map) const;
  // Raises for a page size without special-block pages; true when the size has them.
  bool SpecialPageSizeCheck() const;
  // The range check, then the pages of user blocks from the base; true for a
  // special-block page, the block's index among the special blocks in `special`.
  bool SpecialBlockPage(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM], ImagePageInfo& req,
                        u32& special);
};
