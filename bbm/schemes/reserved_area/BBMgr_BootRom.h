// NR relocation table for a boot ROM: pool from the RBA settings, replacements
// up or down, boot-ROM BCH code in the table page's spare area.
#pragma once
#include "BadBlockMgr.h"
#include "Bch15.h"

class BBMgr_BootRom : public BadBlockMgr {
 public:
  BBMgr_BootRom(BB_SCHEME_CTOR_ARGS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params) { return ConstructIn<BBMgr_BootRom>(params); }
  static void CalBootRomEcc(const u8* data, u8* ecc) { ::CalBootRomEcc(data, ecc); }

  void Initialize() override;
  void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM]) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block_num, u32 page, DATA_MODE_E& mode, u8* page_p[MAX_SOCKET_NUM],
                   ImagePageInfo& req) override;
  void PageDataGetRead(u32 block_num, u32 page, u8*& page_p, ImagePageInfo& req) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_BootRom() override;

  virtual void BlockNumTranslate(u32 block_num, u32 translated_block_nums[MAX_SOCKET_NUM], u32 unused);

  u32 m_dwReservedNum;
  u32 m_dwReservedNext;
  u32 m_dwReservedStart;
  u8 m_bEccUpdate;
  u8 m_bReservedDown;
  u32* m_pdwReplBlk[MAX_SOCKET_NUM];
  u8* m_pBBTablePage[MAX_SOCKET_NUM];
};
