// Monahans relocation table for devices with on-chip ECC: the table page leaves the on-chip code bytes blank.
#pragma once
#include "BadBlockMgr.h"

class BBMgr_Monahans_InternalECC : public BadBlockMgr {
 public:
  BBMgr_Monahans_InternalECC(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_Monahans_InternalECC>(params); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  int QueryExpOnChipECCState(int block) override;
  ~BBMgr_Monahans_InternalECC() override;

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
