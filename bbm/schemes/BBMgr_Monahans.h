// Monahans relocation table: reserved pool at the top, NR table on the last page of block 0.
#pragma once
#include "BadBlockMgr.h"
#include "BitCodes.h"

class BBMgr_Monahans : public BadBlockMgr {
 public:
  BBMgr_Monahans(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans>(params); }
  static void ECC_Monahans_6BYTE(const u8* data, u8* out, u8 mode) { ::ECC_Monahans_6BYTE(data, out, mode); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Monahans() override;

  // Each socket's list entry equal to the block gives its replacement.
  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 unused);

  u32 m_dwReservedNum;
  u32 m_dwReservedNext;
  u8 m_bEccUpdate;
  u8 m_bForceFillFF;
  u32* m_pdwReplBlk[MAX_SOCKET_NUM];
  u8* m_pBBTablePage[MAX_SOCKET_NUM];

 private:
  void SpareCode(u8* page) const;
};
