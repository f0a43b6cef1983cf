// Windows CE style BBFI table: one 16-bit entry per device block in the top
// good block; the image shifted by one page so that its first page opens the
// table block.
#pragma once
#include "BadBlockMgr.h"
#include "PreProgBlocks.h"
#include "Hamming.h"

class BBMgr_SamMS : public BadBlockMgr {
 public:
  struct BBFIInfo {
    u32 dwBBFIBlock;
    u32 dwBadCnt;
    u32 dwNextRepl;
    u8* pBBFI;
  };

  BBMgr_SamMS(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_SamMS>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The table block (with the image's first page), also past a short image.
  int GetNumBlocksPreProg() override { return 1; }
  u32 GetPreProgBlock(u32 index, u32 translated_block_nums[MAX_SOCKET_NUM]) override {
    return preprog::Run(*this, TableLogicalBlock(), 1, index, translated_block_nums);
  }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_SamMS() override;

  // Address of block j's entry; 553 "Bad pBFFI" when it lies outside the table.
  u8* GetPointerToBlockInBBFI(u8* table, u32 j);

  BBFIInfo m_stBBFIInfo[MAX_SOCKET_NUM];
  u8* m_pImagePage0;
  u8* m_pImageNext;
  u8* m_pSpareTemplate;
  u32 m_dwBBFISize;
  u32 m_dwSpareBytes;

 private:
  u32 TableLogicalBlock() const { return m_dev_blocks - m_blk_bad_max - 1; }
  // Hamming code of table page q's first 512 main bytes at its spare bytes 8 .. 10.
  void CodeTablePage(u8* table, u32 q);
  // Copies an image page; bytes the host does not deliver read 0xFF.
  void ImagePageCopy(u64 offset, u8*& buf);
};
